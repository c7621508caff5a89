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
#include "settings/settings_window.h"
#include "tests/support/recording_presenter.h"
#include "widgets/form_fonts.h"
#include "widgets/radio_group.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

QString shownText(QString text)
{
    text.replace(u"&&"_s, u"\x01"_s);
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

struct Caption
{
    QString text;
    QRect room;              // where its letters must stay, in the control's own coordinates
    QRect drawnIn;           // the rectangle the control draws it in, aligned there
    Qt::Alignment alignment; // how it is placed there
    std::optional<QPoint> origin = {}; // or the baseline's start, where the control draws it so
};

// The room a button draws its caption in, as the control lays it out for painting.
QRect buttonRoom(QAbstractButton *control)
{
    QStyleOptionButton option;
    option.initFrom(control);
    option.text = control->text();
    QStyle *style = control->style();
    if (qobject_cast<QCheckBox *>(control))
        return style->subElementRect(QStyle::SE_CheckBoxContents, &option, control);
    if (qobject_cast<QRadioButton *>(control))
        return style->subElementRect(QStyle::SE_RadioButtonContents, &option, control);
    // A push button's label, where the style draws it: inside the frame and the style's margins.
    if (auto *push = qobject_cast<QPushButton *>(control); push && push->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    return style->subElementRect(QStyle::SE_PushButtonContents, &option, control);
}

QList<Caption> captionsOf(QWidget *control)
{
    constexpr Qt::Alignment besideBox = Qt::AlignLeft | Qt::AlignVCenter;
    if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        const bool push = qobject_cast<QPushButton *>(control);
        const QRect room = buttonRoom(button);
        return {{shownText(button->text()), room, room,
                 push ? Qt::Alignment(Qt::AlignCenter) : besideBox}};
    }
    if (auto *label = qobject_cast<QLabel *>(control); label && !label->wordWrap())
        // Laid out in its contents, inside the label's own box.
        return {{label->buddy() ? shownText(label->text()) : label->text(), label->rect(),
                 label->contentsRect(), label->alignment()}};
    if (auto *group = qobject_cast<RadioGroup *>(control)) {
        // In the frame's gap (its advance from 8 pixels in), above the first item.
        int itemsTop = group->height();
        for (const QRadioButton *item : group->buttons())
            itemsTop = std::min(itemsTop, item->y());
        const QRect gap(8, 0, group->fontMetrics().horizontalAdvance(group->title()), itemsTop);
        return {{group->title(), gap, gap, besideBox, group->captionOrigin()}};
    }
    if (auto *group = qobject_cast<QGroupBox *>(control)) {
        const int height = group->fontMetrics().height();
        const QRect room(8, 0, std::max(group->width() - 16, 0), height);
        return {{group->title(), room, room, besideBox}};
    }
    if (auto *tabs = qobject_cast<QTabBar *>(control)) {
        QList<Caption> captions;
        for (int i = 0; i < tabs->count(); ++i) {
            QStyleOptionTab option;
            option.initFrom(tabs);
            option.rect = tabs->tabRect(i);
            option.text = tabs->tabText(i);
            const QRect face =
                tabs->style()->subElementRect(QStyle::SE_TabBarTabText, &option, tabs);
            captions.append({shownText(tabs->tabText(i)), face, face, Qt::AlignCenter});
        }
        return captions;
    }
    return {};
}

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

// The captions whose letters reach outside the room their control gives them, of the controls
// shown.
QStringList cutCaptions(const QWidget &window)
{
    QStringList cut;
    const qreal ratio = window.devicePixelRatioF();
    for (QWidget *control : window.findChildren<QWidget *>()) {
        if (!control->isVisibleTo(&window) ||
            (control->objectName().startsWith(u"qt_") && !qobject_cast<QTabBar *>(control)))
            continue;
        for (const Caption &caption : captionsOf(control)) {
            if (caption.text.isEmpty())
                continue;
            const QRect ink = inkOf(*control, caption, ratio);
            const QRect room = inDevicePixels(caption.room, ratio);
            if (!room.contains(ink))
                cut << u"%1 \"%2\" inks columns %3 to %4, rows %5 to %6 of its room's %7 to %8, "
                       "%9 to %10 (device pixels)"_s.arg(control->objectName(), caption.text)
                           .arg(ink.left())
                           .arg(ink.right())
                           .arg(ink.top())
                           .arg(ink.bottom())
                           .arg(room.left())
                           .arg(room.right())
                           .arg(room.top())
                           .arg(room.bottom());
        }
        // A tab bar that scrolls hides some of its pages' captions.
        if (auto *tabs = qobject_cast<QTabBar *>(control);
            tabs && tabs->count() > 0 && tabs->tabRect(tabs->count() - 1).right() >= tabs->width())
            cut << u"%1 needs to scroll its tabs"_s.arg(control->objectName());
    }
    return cut;
}

} // namespace

class CaptionFitUnderWine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void captions_data();
    void captions();

private:
    RecordingPresenter presenter_;
    std::unique_ptr<Application> app_;
};

void CaptionFitUnderWine::initTestCase()
{
    initialiseApplication(*qApp);
    app_ = std::make_unique<Application>(&presenter_);
    app_->createWindows();
    // The fonts really in use: a run on stand-ins proves nothing about a Windows desktop.
    const QFontInfo console(app_->consoleWindow()->font());
    const QFontMetrics metrics(app_->consoleWindow()->font());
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
    QCOMPARE(QFontInfo(app_->aboutDialog()->font()).family(), u"Tahoma"_s);
}

void CaptionFitUnderWine::captions_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("console") << u"console"_s;
    QTest::newRow("settings") << u"settings"_s;
    QTest::newRow("about") << u"about"_s;
}

void CaptionFitUnderWine::captions()
{
    QFETCH(QString, window);
    QWidget *form = window == u"console"    ? static_cast<QWidget *>(app_->consoleWindow())
                    : window == u"settings" ? static_cast<QWidget *>(app_->settingsWindow())
                                            : static_cast<QWidget *>(app_->aboutDialog());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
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
    QStringList cut;
    auto *pages = form->findChild<QTabWidget *>(u"pgc1"_s);
    // Each page in front in turn, laid out as the user sees it.
    for (int page = 0; page < (pages ? pages->count() : 1); ++page) {
        if (pages)
            pages->setCurrentIndex(page);
        QCoreApplication::processEvents();
        cut << cutCaptions(*form);
        if (!renders.isEmpty() && (page == 0 || page == 1)) {
            const QString name =
                u"%1-%2%3.png"_s.arg(window, scale, page == 0 ? QString() : u"-saida1"_s);
            QVERIFY(form->grab().save(QDir(renders).filePath(name)));
        }
    }
    cut.removeDuplicates();
    if (pages)
        pages->setCurrentIndex(0);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u"; "_s)));
    form->hide();
}

QTEST_MAIN(CaptionFitUnderWine)

#include "caption_fit.moc"
