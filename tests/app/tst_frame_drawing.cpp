// The windows' own drawing in any setting: frames, bevels and radio groups in the palette's
// colours (a dark scheme gets no bright white frames and radio indicators that can be seen),
// and edges on whole device pixels, all there at the scale factor the test runs at (CTest runs
// it at 1, 1.5 and 2 through QT_SCALE_FACTOR).
#include "app/application.h"
#include "console/console_window.h"
#include "settings/settings_window.h"
#include "tests/support/recording_presenter.h"
#include "widgets/bevel.h"
#include "widgets/frame_shades.h"
#include "widgets/radio_group.h"
#include "widgets/raised_panel.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A dark scheme as it is often made: faces, texts and bases set, the shade roles left at the
// light scheme's values.
QPalette darkPalette()
{
    QPalette palette = QApplication::palette();
    const QColor face(53, 53, 53);
    for (const auto role : {QPalette::Window, QPalette::Button})
        palette.setColor(role, face);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, Qt::white);
    palette.setColor(QPalette::Base, QColor(42, 42, 42));
    return palette;
}

QImage rendered(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(widget.palette().color(QPalette::Window));
    widget.render(&image);
    return image;
}

bool nearWhite(QRgb pixel)
{
    return QColor(pixel).lightness() > 200;
}

// The device column of the image that is all one colour over the rows, within the columns.
int columnOf(const QImage &image, int fromX, int toX, int fromY, int toY, const QColor &colour)
{
    for (int x = std::max(0, fromX); x <= std::min(image.width() - 1, toX); ++x) {
        bool all = true;
        for (int y = fromY; y <= toY && all; ++y)
            all = image.pixel(x, y) == colour.rgb();
        if (all)
            return x;
    }
    return -1;
}

int rowOf(const QImage &image, int fromY, int toY, int fromX, int toX, const QColor &colour)
{
    for (int y = std::max(0, fromY); y <= std::min(image.height() - 1, toY); ++y) {
        bool all = true;
        for (int x = fromX; x <= toX && all; ++x)
            all = image.pixel(x, y) == colour.rgb();
        if (all)
            return y;
    }
    return -1;
}

// Where the widget lies in a grab of its window, in device pixels.
QRectF deviceRect(const QWidget *widget, qreal scale)
{
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    return QRectF(at.x() * scale, at.y() * scale, widget->width() * scale,
                  widget->height() * scale);
}

} // namespace

class FrameDrawingTest : public QObject
{
    Q_OBJECT

private slots:
    void shades_data();
    void shades();
    void darkPaletteFrames_data();
    void darkPaletteFrames();
    void radioIndicatorStandsOut_data();
    void radioIndicatorStandsOut();
    void groupBoxEdgesAtThisScale();
    void bevelAtThisScale();
};

void FrameDrawingTest::shades_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("ownShades"); // the palette's own Dark and Light are used as they are
    QTest::newRow("the style's light scheme") << QApplication::palette() << true;
    QTest::newRow("a dark scheme from its face") << QPalette(QColor(53, 53, 53)) << true;
    QTest::newRow("a dark scheme without shades") << darkPalette() << false;
    QPalette inverted = QApplication::palette();
    inverted.setColor(QPalette::Light, Qt::black);
    inverted.setColor(QPalette::Dark, Qt::white);
    QTest::newRow("shades on the wrong sides") << inverted << false;
}

void FrameDrawingTest::shades()
{
    QFETCH(QPalette, palette);
    QFETCH(bool, ownShades);
    const FrameShades shades = frameShades(palette, QPalette::Active);
    const int face = palette.color(QPalette::Window).lightness();
    QVERIFY(shades.shadow.lightness() < face);
    QVERIFY(shades.light.lightness() >= face);
    // Close enough to the face to read as its edge, far enough to be seen.
    QVERIFY(face - shades.shadow.lightness() >= 16);
    QVERIFY(shades.light.lightness() - face <= 96);
    QCOMPARE(shades.shadow == palette.color(QPalette::Dark), ownShades);
    QCOMPARE(shades.light == palette.color(QPalette::Light), ownShades);
}

void FrameDrawingTest::darkPaletteFrames_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("bevel") << u"bevel"_s;
    QTest::newRow("raised panel") << u"panel"_s;
    QTest::newRow("radio group") << u"group"_s;
}

void FrameDrawingTest::darkPaletteFrames()
{
    QFETCH(QString, kind);
    std::unique_ptr<QWidget> widget;
    if (kind == u"bevel")
        widget = std::make_unique<Bevel>(Bevel::Edge::Top);
    else if (kind == u"panel")
        widget = std::make_unique<RaisedPanel>();
    else
        widget = std::make_unique<RadioGroup>(u" Estado do relé "_s,
                                              QStringList{u"Desligado"_s, u"Ligado"_s}, 2);
    widget->setPalette(darkPalette());
    widget->resize(200, 41);
    const QImage image = rendered(*widget);
    // Not one bright pixel: the face is dark, and so are its edges.
    int lines = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            QVERIFY2(!nearWhite(pixel) || kind == u"group",
                     qPrintable(u"at %1,%2"_s.arg(x).arg(y)));
            lines += pixel != image.pixel(0, image.height() / 2) ? 1 : 0;
        }
    }
    QVERIFY(lines > 0); // something was drawn
    // The group's caption and items are white text; its frame's left column is not.
    const int column = image.height() / 2;
    QVERIFY(!nearWhite(image.pixel(0, column)) && !nearWhite(image.pixel(1, column)));
    const FrameShades shades = frameShades(darkPalette(), QPalette::Active);
    if (kind == u"bevel") {
        QCOMPARE(image.pixel(100, 0), shades.shadow.rgb());
        QCOMPARE(image.pixel(100, 1), shades.light.rgb());
    }
}

void FrameDrawingTest::radioIndicatorStandsOut_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light") << QApplication::palette();
    QTest::newRow("dark") << darkPalette();
}

void FrameDrawingTest::radioIndicatorStandsOut()
{
    QFETCH(QPalette, palette);
    RadioGroup group(u" Estado do relé "_s, {u"Desligado"_s, u"Ligado"_s}, 2);
    group.setPalette(palette);
    group.resize(490, 41);
    group.setItemIndex(1);
    group.show();
    QVERIFY(QTest::qWaitForWindowExposed(&group));
    const int face = palette.color(QPalette::Window).lightness();
    for (QRadioButton *item : group.buttons()) {
        QStyleOptionButton option;
        option.initFrom(item);
        const QRect indicator =
            item->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, item);
        const QImage image = rendered(*item).copy(indicator);
        // The ring stands out from the face around it.
        int strongest = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                strongest =
                    std::max(strongest, std::abs(image.pixelColor(x, y).lightness() - face));
        }
        QVERIFY2(strongest >= 60,
                 qPrintable(u"%1: at most %2 from the face"_s.arg(item->text()).arg(strongest)));
        // The selected one shows its dot in the text colour at its centre.
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
        const QColor text = palette.color(QPalette::Text);
        if (item->isChecked())
            QVERIFY(std::abs(centre.lightness() - text.lightness()) < 40);
    }
}

void FrameDrawingTest::groupBoxEdgesAtThisScale()
{
    RecordingPresenter presenter;
    Application app(&presenter);
    app.createWindows();
    ConsoleWindow *console = app.consoleWindow();
    console->show();
    QVERIFY(QTest::qWaitForWindowExposed(console));
    const qreal scale = console->devicePixelRatioF();
    QCOMPARE(scale, qApp->devicePixelRatio());
    const QImage grab = console->grab().toImage();

    for (const QString &name : {u"RadioGroup1"_s, u"RadioGroup2"_s}) {
        auto *group = console->findChild<RadioGroup *>(name);
        QVERIFY(group);
        const FrameShades shades = frameShades(group->palette());
        const QRectF at = deviceRect(group, scale);
        // The middle of the frame's height, clear of the caption and the corners.
        const int fromY = int(at.top() + at.height() * 0.5);
        const int toY = int(at.top() + at.height() * 0.8);
        const int left = int(std::floor(at.left()));
        const int shadowX = columnOf(grab, left - 1, left + 2, fromY, toY, shades.shadow);
        QVERIFY2(shadowX >= 0, qPrintable(name + u": no left shadow column at scale "_s +
                                          QString::number(scale)));
        const int width = std::max(1, int(std::floor(scale)));
        QCOMPARE(columnOf(grab, shadowX + width, shadowX + width, fromY, toY, shades.light),
                 shadowX + width);
        // And the right edge: shadow then light, the light one inside the group's pixels.
        const int right = int(std::ceil(at.right())) - 1;
        const int lightX = columnOf(grab, right - 2, right + 1, fromY, toY, shades.light);
        QVERIFY2(lightX >= 0, qPrintable(name + u": no right light column"_s));
        QCOMPARE(columnOf(grab, lightX - width, lightX - width, fromY, toY, shades.shadow),
                 lightX - width);
    }
}

void FrameDrawingTest::bevelAtThisScale()
{
    RecordingPresenter presenter;
    Application app(&presenter);
    app.createWindows();
    ConsoleWindow *console = app.consoleWindow();
    console->show();
    QVERIFY(QTest::qWaitForWindowExposed(console));
    const qreal scale = console->devicePixelRatioF();
    const QImage grab = console->grab().toImage();
    for (const QString &name : {u"bvl1"_s, u"bvl2"_s}) {
        auto *bevel = console->findChild<Bevel *>(name);
        QVERIFY(bevel);
        const FrameShades shades = frameShades(bevel->palette());
        const QRectF at = deviceRect(bevel, scale);
        const int fromX = int(at.left() + 2);
        const int toX = int(at.right() - 3);
        const int top = int(std::floor(at.top()));
        const int shadowY = rowOf(grab, top - 1, top + 2, fromX, toX, shades.shadow);
        QVERIFY2(shadowY >= 0, qPrintable(name + u": no shadow row"_s));
        const int width = std::max(1, int(std::floor(scale)));
        QCOMPARE(rowOf(grab, shadowY + width, shadowY + width, fromX, toX, shades.light),
                 shadowY + width);
    }
}

QTEST_MAIN(FrameDrawingTest)
#include "tst_frame_drawing.moc"
