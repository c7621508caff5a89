// The icon the windows carry: built from pixels the build compiles in from the icon's PNGs (the
// ones the package and the installer ship), which must be those pictures exactly as Qt reads them.
#include "widgets/app_icon.h"
#include "widgets/app_icon_pixels.h"

#include <QImage>
#include <QTest>

using namespace Qt::StringLiterals;

class AppIconTest : public QObject
{
    Q_OBJECT

private slots:
    void builtInPixelsAreThePngs();
    void iconHoldsEverySize();
};

void AppIconTest::builtInPixelsAreThePngs()
{
    QList<int> sizes;
    for (const AppIconPixels::Picture &picture : AppIconPixels::pictures()) {
        sizes.append(picture.size);
        const QString path =
            QStringLiteral(VBT_ICON_FOLDER "/VelmoraBoardTool-%1.png").arg(picture.size);
        const QImage png = QImage(path).convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!png.isNull(), qPrintable(path));
        const QImage built(reinterpret_cast<const uchar *>(picture.pixels), picture.size,
                           picture.size, QImage::Format_ARGB32);
        QVERIFY2(built == png, qPrintable(u"%1 differs from the built-in pixels: see "
                                          "packaging/icons/make_icon_pixels.py"_s.arg(path)));
    }
    QCOMPARE(sizes, (QList<int>{16, 24, 32, 48, 128}));
}

void AppIconTest::iconHoldsEverySize()
{
    const QIcon icon = applicationIcon();
    QCOMPARE(icon.availableSizes(),
             (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {128, 128}}));
    // The green of the piece, not a blank picture.
    const QImage middle = icon.pixmap(QSize(32, 32)).toImage();
    const QColor centre = middle.pixelColor(16, 16);
    QCOMPARE(centre.alpha(), 255);
    QVERIFY(centre.green() > centre.red() && centre.green() > centre.blue());
    // One icon for every window: the same pictures, made once.
    QVERIFY(applicationIcon().cacheKey() == icon.cacheKey());
}

QTEST_MAIN(AppIconTest)
#include "tst_app_icon.moc"
