// Every caption of every control of every window fits its control, drawn by the Windows platform
// with the fonts the Wine prefix has (scripts/check-windows installs Wine's own bitmap "MS Sans
// Serif", "Tahoma" and "Courier", and no TrueType face of the bitmap one's name), at the display
// scale the desktop is set to (Windows' own, LogPixels, or Qt's scale factor). Each caption's
// letters are drawn as the control draws them and their ink is found on the pixels, against the
// room the control draws them in: a push button's label inside its frame and margins, a check
// box's or radio item's contents beside its box, a label's contents, a radio group's caption where
// the group clips it, a page tab's face.
//
// Not a CTest test: it needs Wine's display and the fonts; scripts/check-windows runs it from a
// copy of the installed folder, once per scale, with
//   VBT_RENDERS   a folder (a Windows path) to save a picture of each window into (optional)
//   VBT_SCALE     the scale's name for the pictures' file names ("100", "125", "150-qt")
#include "app/about_dialog.h"
#include "app/application.h"
#include "console/console_window.h"
#include "tests/support/caption_fixture.h"
#include "widgets/form_fonts.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;
using CaptionFixture::Caption;

namespace {

// Where the caption's letters are inked, in device pixels of the control's window, when drawn as
// the control draws it (the same font, alignment and scale, through the same rasteriser) but
// without the clip: measured on the pixels, because at a scale other than 100 % Qt's metrics of a
// face and the glyphs it rasterises can disagree by a pixel or more.
QRect inkOf(const QWidget &control, const Caption &caption, qreal ratio)
{
    // The image covers the control and a margin around it, its origin the control's.
    constexpr int margin = 40;
    const QSize logical = control.size() + QSize(2 * margin, 2 * margin);
    QImage image(logical * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.translate(margin, margin);
        painter.setFont(control.font());
        painter.setPen(Qt::black);
        if (caption.origin)
            painter.drawText(*caption.origin, caption.text);
        else
            painter.drawText(caption.drawnIn,
                             int(caption.alignment) | Qt::TextSingleLine | Qt::TextDontClip,
                             caption.text);
    }
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Half covered or more: what reads as part of a letter.
            if (qAlpha(line[x]) >= 128)
                ink |= QRect(x, y, 1, 1);
        }
    }
    const QPointF shift = QPointF(-margin, -margin) * ratio;
    return ink.translated(shift.toPoint());
}

// The device pixels the room touches: at a fractional scale its edges fall inside a pixel, which
// the control's painting still reaches.
QRect inDevicePixels(const QRect &room, qreal ratio)
{
    return QRectF(QPointF(room.topLeft()) * ratio, QSizeF(room.size()) * ratio).toAlignedRect();
}

// Where the caption's letters are inked against the device pixels its room touches.
CaptionFixture::Reach inkAgainstRoom(const QWidget &control, const Caption &caption)
{
    const qreal ratio = control.devicePixelRatioF();
    return {inkOf(control, caption, ratio), inDevicePixels(caption.room, ratio)};
}

} // namespace

class CaptionFitUnderWine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void captions_data() { CaptionFixture::ProgramWindows::addRows(); }
    void captions();

private:
    std::unique_ptr<CaptionFixture::ProgramWindows> windows_;
};

void CaptionFitUnderWine::initTestCase()
{
    windows_ = std::make_unique<CaptionFixture::ProgramWindows>();
    const Application &app = windows_->application();
    // The fonts really in use: a run on stand-ins proves nothing about a Windows desktop.
    const QFontInfo console(app.consoleWindow()->font());
    const QFontMetrics metrics(app.consoleWindow()->font());
    qInfo("scale %.2f; the console draws in %s, %d pixels high, \"Receber\" %d pixels across",
          QGuiApplication::primaryScreen()->devicePixelRatio(), qPrintable(console.family()),
          metrics.height(), metrics.horizontalAdvance(u"Receber"_s));
    // Windows' "MS Sans Serif" is the bitmap face (a prefix with fonts-wine's TrueType face of that
    // name would pass where Windows does not); at any scale but 100 % a scalable stand-in of it.
    if (qFuzzyCompare(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.0)) {
        QCOMPARE(console.family(), u"MS Sans Serif"_s);
        QVERIFY2(!QFontDatabase::isSmoothlyScalable(console.family()),
                 "\"MS Sans Serif\" is a scalable face here, not Windows' bitmap one");
    } else {
        QVERIFY2(FormFonts::scalableStandIns(u"MS Sans Serif"_s).contains(console.family()),
                 qPrintable(console.family()));
        QVERIFY(QFontDatabase::isSmoothlyScalable(console.family()));
    }
    QCOMPARE(QFontInfo(app.aboutDialog()->font()).family(), u"Tahoma"_s);
}

void CaptionFitUnderWine::captions()
{
    QFETCH(QString, window);
    QWidget *form = windows_->show(window);
    QVERIFY2(form, "the window does not come up");
    // Where it opens: its title bar on the screen's work area, whatever the scale (a window
    // taller than the work area keeps its top there).
    const QRect frame = form->frameGeometry();
    const QRect workArea = form->screen()->availableGeometry();
    qInfo("%s opens at %d,%d %dx%d on a work area of %dx%d", qPrintable(window), frame.x(),
          frame.y(), frame.width(), frame.height(), workArea.width(), workArea.height());
    QVERIFY2(frame.top() >= workArea.top() && frame.left() >= workArea.left() &&
                 frame.top() + 20 <= workArea.bottom() && frame.right() <= workArea.right() + 1,
             "the title bar is not on the work area");
    const QString renders = qEnvironmentVariable("VBT_RENDERS");
    const QString scale = qEnvironmentVariable("VBT_SCALE", u"100"_s);
    const QStringList cut = CaptionFixture::ProgramWindows::onEachPage(*form, [&](int page) {
        QStringList found = CaptionFixture::cutCaptions(*form, inkAgainstRoom, u"device pixels"_s);
        if (!renders.isEmpty() && (page == 0 || page == 1)) {
            const QString name =
                u"%1-%2%3.png"_s.arg(window, scale, page == 0 ? QString() : u"-saida1"_s);
            if (!form->grab().save(QDir(renders).filePath(name)))
                found << u"cannot save the picture %1"_s.arg(name);
        }
        return found;
    });
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u"; "_s)));
    form->hide();
}

QTEST_MAIN(CaptionFitUnderWine)

#include "caption_fit.moc"
