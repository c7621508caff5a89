// The program's windows and their captions as both caption checks walk them.
#include "tests/support/caption_fixture.h"

#include "app/about_dialog.h"
#include "app/application.h"
#include "console/console_window.h"
#include "settings/settings_window.h"
#include "widgets/radio_group.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace CaptionFixture {

namespace {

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
    // A style may keep an extra border around an auto-default button, so without that flag this
    // rectangle could be larger than the one painted in.
    return style->subElementRect(QStyle::SE_PushButtonContents, &option, control);
}

QList<Caption> tabCaptions(QTabBar *tabs)
{
    QList<Caption> captions;
    for (int i = 0; i < tabs->count(); ++i) {
        QStyleOptionTab option;
        option.initFrom(tabs);
        // initFrom() has set the rectangle of the whole bar; each tab must be measured in its own.
        option.rect = tabs->tabRect(i);
        option.text = tabs->tabText(i);
        const QRect face = tabs->style()->subElementRect(QStyle::SE_TabBarTabText, &option, tabs);
        captions.append({shownText(tabs->tabText(i)), face, face, Qt::AlignCenter});
    }
    return captions;
}

// What the walk visits: the controls the window shows now, Qt's own parts left out but for a tab
// bar, whose tabs are the pages' captions.
bool visited(const QWidget &window, const QWidget &control)
{
    // Visibility is judged relative to the window, so controls on a tab page that is not current
    // are passed over here. onEachPage() brings each page forward in turn to reach them.
    if (!control.isVisibleTo(&window))
        return false;
    return !control.objectName().startsWith(u"qt_") || qobject_cast<const QTabBar *>(&control);
}

// The rows of a test of every window, and the window each names.
struct NamedWindow
{
    const char16_t *name;
    // A function rather than a pointer to the window, because the table is a compile-time constant
    // and the windows exist only once an Application has created them.
    QWidget *(*of)(const Application &app);
};
constexpr NamedWindow namedWindows[] = {
    {u"console", [](const Application &app) -> QWidget * { return app.consoleWindow(); }},
    {u"settings", [](const Application &app) -> QWidget * { return app.settingsWindow(); }},
    {u"about", [](const Application &app) -> QWidget * { return app.aboutDialog(); }},
};

QString span(int first, int last)
{
    return u"%1 to %2"_s.arg(first).arg(last);
}

} // namespace

QString shownText(QString text)
{
    // A doubled ampersand is parked as \x01 while the single ones, which mark shortcuts, are
    // removed. "Save && E&xit" becomes "Save \x01 E&xit", then "Save \x01 Exit", and ends as "Save
    // & Exit".
    text.replace(u"&&"_s, u"\x01"_s);
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// The first matching type decides how the room is found. A control of no listed type gives an
// empty list, which the walk takes as nothing to check.
QList<Caption> captionsOf(QWidget *control)
{
    constexpr Qt::Alignment besideBox = Qt::AlignLeft | Qt::AlignVCenter;
    if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        const bool push = qobject_cast<QPushButton *>(control);
        const QRect room = buttonRoom(button);
        return {{shownText(button->text()), room, room,
                 push ? Qt::Alignment(Qt::AlignCenter) : besideBox}};
    }
    // A word-wrapped label matches no branch and is not checked. An ampersand marks a shortcut
    // only in a label with a buddy: "A&B" is measured as "AB" with one and as "A&B" without.
    if (auto *label = qobject_cast<QLabel *>(control); label && !label->wordWrap())
        // Laid out in its contents, inside the label's own box (whose margins hold the accents
        // a face inks above its ascent).
        return {{label->buddy() ? shownText(label->text()) : label->text(), label->rect(),
                 label->contentsRect(), label->alignment()}};
    if (auto *group = qobject_cast<RadioGroup *>(control)) {
        // In the frame's gap (its advance from 8 pixels in), above the first item, and no
        // further than the group, which clips it.
        int itemsTop = group->height();
        // The highest item bounds the caption from below: items at y 18 and 40 give 18. A group
        // with no items keeps its full height.
        for (const QRadioButton *item : group->buttons())
            itemsTop = std::min(itemsTop, item->y());
        // The room is clipped to the group, but the gap is passed on whole. For a title 200 pixels
        // wide in a group 150 wide, the gap spans columns 8 to 207 and the room 8 to 149.
        const QRect gap(8, 0, group->fontMetrics().horizontalAdvance(group->title()), itemsTop);
        return {{group->title(), gap & group->rect(), gap, besideBox, group->captionOrigin()}};
    }
    if (auto *group = qobject_cast<QGroupBox *>(control)) {
        const int height = group->fontMetrics().height();
        // Eight pixels are left free at each side, so a group 120 wide gives columns 8 to 111.
        // Below 16 pixels the width stays at 0 instead of going negative.
        const QRect room(8, 0, std::max(group->width() - 16, 0), height);
        return {{group->title(), room, room, besideBox}};
    }
    if (auto *tabs = qobject_cast<QTabBar *>(control))
        return tabCaptions(tabs);
    return {};
}

QString cutMessage(const QWidget &window, const QWidget &control, const QString &text,
                   const Reach &reach, const QString &unit)
{
    const QRect &letters = reach.letters;
    const QRect &room = reach.room;
    const QString where = u"%1: %2 \"%3\""_s.arg(window.objectName(), control.objectName(), text);
    // A caption that painted nothing has no extent to compare, so it gets its own message.
    if (letters.isEmpty())
        return u"%1 shows no letters (%2)"_s.arg(where, unit);
    QStringList reached;
    QStringList given;
    // QRect edges are inclusive, so letters ending on the room's last column still fit. Only the
    // direction that overflows is reported.
    if (letters.left() < room.left() || letters.right() > room.right()) {
        reached << u"columns "_s + span(letters.left(), letters.right());
        given << span(room.left(), room.right());
    }
    if (letters.top() < room.top() || letters.bottom() > room.bottom()) {
        reached << u"rows "_s + span(letters.top(), letters.bottom());
        given << span(room.top(), room.bottom());
    }
    // Letters in columns 5 to 64 of a room 8 to 60 read "reaches columns 5 to 64 of its room's 8
    // to 60". When rows overflow as well, both lists hold columns first, then rows, so the ranges
    // pair up by position.
    return u"%1 reaches %2 of its room's %3 (%4)"_s.arg(where, reached.join(u", "_s),
                                                        given.join(u", "_s), unit);
}

// Walks the descendants at every depth, but only in the window's current state, so the window
// should be shown and laid out first. The caller's measure decides both the letters and the room
// compared; unit only labels the messages.
QStringList cutCaptions(const QWidget &window, const Measure &measure, const QString &unit)
{
    QStringList cut;
    for (QWidget *control : window.findChildren<QWidget *>()) {
        if (!visited(window, *control))
            continue;
        for (const Caption &caption : captionsOf(control)) {
            // Without this, a control with no text would be reported as showing no letters.
            if (caption.text.isEmpty())
                continue;
            const Reach reach = measure(*control, caption);
            // No rectangle contains a null one, so a measure that found no letters and returned a
            // null rectangle is reported too.
            if (!reach.room.contains(reach.letters))
                cut << cutMessage(window, *control, caption.text, reach, unit);
        }
        // A tab bar that scrolls hides some of its pages' captions.
        if (auto *tabs = qobject_cast<QTabBar *>(control);
            tabs && tabs->count() > 0 && tabs->tabRect(tabs->count() - 1).right() >= tabs->width())
            cut << u"%1: %2 needs to scroll its tabs"_s.arg(window.objectName(),
                                                            control->objectName());
    }
    return cut;
}

ProgramWindows::ProgramWindows()
{
    // qApp must already exist, so the test creates its QApplication before this object. The
    // application-wide setup is done before any window is built.
    initialiseApplication(*qApp);
    app_ = std::make_unique<Application>(&presenter_);
    app_->createWindows();
}

ProgramWindows::~ProgramWindows() = default;

void ProgramWindows::addRows()
{
    // The column holds the same name as the row, which a test can hand to show() to get its
    // window.
    QTest::addColumn<QString>("window");
    for (const NamedWindow &window : namedWindows)
        QTest::newRow(qPrintable(QString::fromUtf16(window.name)))
            << QString::fromUtf16(window.name);
}

QWidget *ProgramWindows::show(const QString &name) const
{
    const auto named =
        std::find_if(std::begin(namedWindows), std::end(namedWindows),
                     [&name](const NamedWindow &window) { return name == window.name; });
    // Null stands for an unknown name as well as for a window not exposed in time, so callers must
    // check the result before using it.
    if (named == std::end(namedWindows))
        return nullptr;
    QWidget *window = named->of(*app_);
    window->show();
    return QTest::qWaitForWindowExposed(window) ? window : nullptr;
}

QStringList ProgramWindows::onEachPage(QWidget &window,
                                       const std::function<QStringList(int page)> &check)
{
    QStringList found;
    auto *pages = window.findChild<QTabWidget *>(u"pgc1"_s);
    // A window without the tab widget is checked once, as page 0.
    for (int page = 0; page < (pages ? pages->count() : 1); ++page) {
        if (pages)
            pages->setCurrentIndex(page);
        // Lets pending layout and paint events run, so that the check sees the page just selected
        // in its final geometry.
        QCoreApplication::processEvents();
        found << check(page);
    }
    // The window is left on its first page, whichever page was current before the call.
    if (pages)
        pages->setCurrentIndex(0);
    // Controls outside the tab pages are seen again on each page, so the same cut caption would
    // otherwise be listed once per page. Only identical messages merge, and the first keeps its
    // place.
    found.removeDuplicates();
    return found;
}

} // namespace CaptionFixture
