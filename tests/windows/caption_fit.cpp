// Every caption of every control of every window fits its control, drawn by the Windows platform
// with the fonts the Wine prefix has (scripts/check-windows installs Wine's own "MS Sans Serif",
// "Tahoma" and "Courier New"), at the display scale the desktop is set to. Each caption's letters
// are measured with the control's own font metrics against the room the control draws them in:
// a push button's label inside its frame and margins, a check box's or radio item's contents beside
// its box, a label's contents, a radio group's caption inside its frame, a page tab's face.
//
// Not a CTest test: it needs Wine's display and the fonts; scripts/check-windows runs it from a
// copy of the installed folder, once per scale, with
//   VBT_RENDERS   a folder (a Windows path) to save a picture of each window into (optional)
//   VBT_SCALE     the scale's name for the pictures' file names ("100", "125", "150")
#include "app/about_dialog.h"
#include "app/application.h"
#include "console/console_window.h"
#include "settings/settings_window.h"
#include "tests/support/recording_presenter.h"
#include "widgets/radio_group.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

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
    QRect room; // where the control draws it, in its own coordinates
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
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        return {{shownText(button->text()), buttonRoom(button)}};
    if (auto *label = qobject_cast<QLabel *>(control); label && !label->wordWrap())
        return {{label->buddy() ? shownText(label->text()) : label->text(), label->contentsRect()}};
    if (auto *group = qobject_cast<QGroupBox *>(control)) {
        // The caption starts 8 pixels in and must end before the frame's right edge does.
        const int height = group->fontMetrics().height();
        return {{group->title(), QRect(8, 0, std::max(group->width() - 16, 0), height)}};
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
            captions.append({shownText(tabs->tabText(i)), face});
        }
        return captions;
    }
    return {};
}

// Where the caption's letters are inked when drawn centred in the room (vertically; a caption
// that is too wide is caught by its advance alone): a descender or an accent outside the room is
// cut off.
QRect inkIn(const QFontMetrics &metrics, const QRect &room, const QString &text)
{
    const int baseline = room.top() + (room.height() - metrics.height()) / 2 + metrics.ascent();
    return metrics.tightBoundingRect(text).translated(room.left(), baseline);
}

// The captions wider or taller than the room their control gives them, of the controls shown.
QStringList cutCaptions(const QWidget &window)
{
    QStringList cut;
    for (QWidget *control : window.findChildren<QWidget *>()) {
        if (!control->isVisibleTo(&window) ||
            (control->objectName().startsWith(u"qt_") && !qobject_cast<QTabBar *>(control)))
            continue;
        const QFontMetrics metrics = control->fontMetrics();
        for (const Caption &caption : captionsOf(control)) {
            if (caption.text.isEmpty())
                continue;
            const int width = metrics.horizontalAdvance(caption.text);
            const QRect ink = inkIn(metrics, caption.room, caption.text);
            if (width > caption.room.width() || ink.top() < caption.room.top() ||
                ink.bottom() > caption.room.bottom())
                cut << u"%1 \"%2\" needs %3 of %4 pixels across, inks rows %5 to %6 of %7 to %8"_s
                           .arg(control->objectName(), caption.text)
                           .arg(width)
                           .arg(caption.room.width())
                           .arg(ink.top())
                           .arg(ink.bottom())
                           .arg(caption.room.top())
                           .arg(caption.room.bottom());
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
    QCOMPARE(console.family(), u"MS Sans Serif"_s);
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
