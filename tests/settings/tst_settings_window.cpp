// The settings window end to end: real widgets on the offscreen desktop, a pseudo-terminal board.
#include "protocol/network_settings_protocol.h"
#include "serial/com_ports.h"
#include "serial/serial_link.h"
#include "settings/settings_layout.h"
#include "tests/support/settings_fixture.h"
#include "widgets/error_box.h"
#include "widgets/form_fonts.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds, used as the limit of the waits below. A wait ends as soon as its condition holds,
// so the size of this value costs time only when something fails.
constexpr int Patience = 10000;

// Compared with the presenter's recorded box, character for character, so it has to follow the
// window's own message whenever that is reworded.
const QString OpenFailedText = u"Não foi possível abrir a porta serial."_s;

namespace Protocol = NetworkSettingsProtocol;

// The fields' texts at start: each setting's factory value.
QStringList initialFields()
{
    // Table order gives MaskEdit1 first, the same order in which the fixture's fieldTexts() reads
    // the six fields. The two lists are compared as wholes, so a seventh setting in the table
    // needs a seventh field there.
    QStringList texts;
    for (const Protocol::Setting &setting : Protocol::settings())
        texts.append(setting.defaultText);
    return texts;
}

// The code must be one of the settings table's: the lookup gives a null pointer for others, such
// as VR, and it is dereferenced here unchecked. The result refers to the layout's own row and is
// no copy, which lets openSet() tell rows apart by address.
const SettingsLayout::SettingRow &rowOf(const QString &code)
{
    return *SettingsLayout::settingRow(code);
}

// Layout names are bytes, while object names are QString. Converting here lets the expected lists
// be compared with what enabledControls() returns.
QString nameOf(const SettingsLayout::Placed &placed)
{
    return QString::fromLatin1(placed.name);
}

// The guarded setting (the MAC address): set only after the unlock gesture.
const SettingsLayout::SettingRow &guardedRow()
{
    // Takes the first guarded setting it meets. The helpers count on there being just one:
    // closedSet() leaves out each guarded row, while openSet() treats this row alone as locked.
    for (const Protocol::Setting &setting : Protocol::settings()) {
        if (setting.guarded)
            return rowOf(setting.code);
    }
    // Ends the whole test program, as no reference could be returned and the expected sets below
    // would have no meaning.
    qFatal("the settings table has no guarded setting");
}

// Works on its own copy. enabledControls() returns its names sorted, so an expected list in any
// other order would differ although it holds the same names.
QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// Enabled in the port-closed state (the start): everything but the port's own controls and the
// guarded setting.
QStringList closedSet()
{
    // The port list, the check box and the log are missing on purpose: enabledControls() reports
    // just the names made of Button, Label, MaskEdit or Edit and a number, so ComboBox1, CheckBox1
    // and Memo1 never appear in it.
    QStringList names = {u"Label1"_s, u"Button1"_s, u"Label2"_s, u"Edit1"_s, u"Button20"_s};
    for (const Protocol::Setting &setting : Protocol::settings()) {
        if (!setting.guarded)
            names << nameOf(rowOf(setting.code).label) << nameOf(rowOf(setting.code).field);
    }
    return sorted(names);
}

// Open: every button but "Abrir" and the guarded setting's "Enviar" (and it too once unlocked,
// with the guarded label and field).
QStringList openSet(bool macUnlocked = false)
{
    // Built from the closed set, so a control that stays enabled in both states is written down
    // once. The additions come in any order, because the list is sorted at the end.
    QStringList names = closedSet();
    names.removeOne(u"Button1"_s);
    names << u"Button2"_s << u"Button3"_s;
    for (const SettingsLayout::SettingRow &row : SettingsLayout::settingRows()) {
        names << nameOf(row.queryButton);
        // Compares addresses, which works because guardedRow() refers to an element of this same
        // list. The guarded row's query button has already been added above: reading the value
        // needs no unlocking.
        if (&row != &guardedRow())
            names << nameOf(row.setButton);
    }
    for (const SettingsLayout::CommandButton &command : SettingsLayout::commandButtons())
        names << nameOf(command.button);
    // Adds the three controls that the gesture switches. Together with the query button above, the
    // guarded row is then enabled as a whole, like the other rows.
    if (macUnlocked)
        names << nameOf(guardedRow().label) << nameOf(guardedRow().field)
              << nameOf(guardedRow().setButton);
    return sorted(names);
}

// Both keys have to be held. A further key does no harm, as the row with Alt in macGesture_data()
// shows.
const Qt::KeyboardModifiers UnlockPair = Qt::ControlModifier | Qt::ShiftModifier;

// Double-clicks the port panel itself, or the given target near its top left corner. The target
// lets a test show that the same keys over a child control of the panel do not count.
void gesture(SettingsWindow &form, Qt::KeyboardModifiers modifiers, QWidget *target = nullptr)
{
    // A point of the panel's bare surface, clear of its label, list and buttons.
    if (!target)
        QTest::mouseDClick(controlOf(form, "Panel1"), Qt::LeftButton, modifiers, QPoint(180, 40));
    else
        QTest::mouseDClick(target, Qt::LeftButton, modifiers, QPoint(3, 3));
}

} // namespace

// Each test makes its own window, and those that need a port make a PtyBoard first, under the COM
// number they will open. Locals are destroyed in reverse order, so the window and its link go
// before the board they are attached to.
class TestSettingsWindow : public QObject
{
    Q_OBJECT

private slots:
    void layoutFollowsTheTables_data();
    void layoutFollowsTheTables();
    void windowFontsAndTabOrder();
    void portListHoldsTheFixedEntries();
    void openAndCloseApplyTheEnableSets();
    void failedOpenShowsTheErrorBoxOnly_data();
    void failedOpenShowsTheErrorBoxOnly();
    void entryPastTheNinthOpensItsPort_data();
    void entryPastTheNinthOpensItsPort();
    void receivedLinesAreLoggedAndHandled_data();
    void receivedLinesAreLoggedAndHandled();
    void commandsOnTheWire_data();
    void commandsOnTheWire();
    void everySettingOfTheTableHasItsRow_data();
    void everySettingOfTheTableHasItsRow();
    void everyCommandOfTheTableHasItsButton();
    void rawCommandLineIsUpperCase();
    void oversizedRawLineFailsWithNothingSent();
    void lostBoardKeepsThePortOpenState();
    void macGesture_data();
    void macGesture();
    void macGestureTogglesAndRelocksOnReopen();
    void logClearsByButtonAndDoubleClick();
};

// One row for each control, with its state at start, before any port is opened. The name serves
// both as the row's tag and as the object name the test looks up.
void TestSettingsWindow::layoutFollowsTheTables_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");

    // The bounds are relative to the named parent panel, not to the window, since the test
    // compares them with the widget's own pos().
    const auto row = [](const char *name, const char *panel, int x, int y, int w, int h,
                        const QString &text, bool enabled) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(panel)
                            << QRect(x, y, w, h) << text << enabled;
    };
    // The panels stand one under the other; the settings panel is as high as its rows need.
    const int settingsHeight = SettingsLayout::settingsPanelHeight();
    // The heights add up: with a settings panel of 300 pixels, Panel3 would start at 62 + 300 =
    // 362 and the status bar at 362 + 80 = 442. A row added to the layout thus moves the lower
    // expectations without an edit here.
    row("Panel1", "Form3", 0, 0, 344, 62, QString(), true);
    row("Panel2", "Form3", 0, 62, 344, settingsHeight, QString(), true);
    row("Panel3", "Form3", 0, 62 + settingsHeight, 344, 80, QString(), true);
    row("StatusBar1", "Form3", 0, 62 + settingsHeight + 80, 344, 20, QString(), true);
    row("Label1", "Panel1", 7, 7, 76, 13, u"USB/Serial Port:"_s, true);
    row("ComboBox1", "Panel1", 7, 26, 90, 21, u"COM1"_s, true);
    row("Button1", "Panel1", 283, 6, 55, 25, u"Abrir"_s, true);
    // Disabled because no port is open yet; "Enviar" of the command line below is disabled for the
    // same reason.
    row("Button2", "Panel1", 283, 31, 55, 25, u"Fechar"_s, false);
    row("Label2", "Panel2", 8, 6, 90, 13, u"Linha de comando:"_s, true);
    row("Edit1", "Panel2", 8, 25, 189, 21, QString(), true);
    row("CheckBox1", "Panel2", 203, 27, 74, 17, u"Add CR+LF"_s, false);
    row("Button3", "Panel2", 283, 23, 55, 25, u"Enviar"_s, false);
    // Each setting and command where the layout puts it, with the texts of the settings table.
    const auto placed = [](const SettingsLayout::Placed &at, const QString &text, bool enabled) {
        QTest::newRow(at.name.constData())
            << nameOf(at) << u"Panel2"_s << at.bounds << text << enabled;
    };
    // Four rows for each setting. The label and field of the guarded one start disabled because of
    // its lock, while both of its buttons start disabled, like those of the other settings,
    // because the port is closed.
    for (const Protocol::Setting &setting : Protocol::settings()) {
        const SettingsLayout::SettingRow &at = rowOf(setting.code);
        placed(at.label, setting.label, !setting.guarded);
        placed(at.field, setting.defaultText, !setting.guarded);
        placed(at.setButton, u"Enviar"_s, false);
        placed(at.queryButton, u"Receber"_s, false);
    }
    // The caption comes from the protocol table and the place from the layout, matched by code. A
    // command without a button in the layout would give a null pointer here.
    for (const Protocol::Command &command : Protocol::commands())
        placed(SettingsLayout::commandButton(command.code)->button, command.caption, false);
    row("Memo1", "Panel3", 1, 1, 342, 78, QString(), true);
    // The button lies on the log and not beside it: x 264 to 318 and y 49 to 73 fall inside the
    // log's 1 to 342 and 1 to 78. Both have Panel3 as their parent, so their positions share one
    // origin.
    row("Button20", "Panel3", 264, 49, 55, 25, u"Limpar"_s, true);
}

// Looks the control up by name and checks parent, place, size, enabled state and text in turn. The
// window is never shown, so these are the values its construction leaves.
void TestSettingsWindow::layoutFollowsTheTables()
{
    QFETCH(QString, name);
    QFETCH(QString, panel);
    QFETCH(QRect, bounds);
    QFETCH(QString, text);
    QFETCH(bool, enabled);

    SettingsFixture f;
    auto *control = f.form->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), panel);
    QCOMPARE(control->pos(), bounds.topLeft());
    QCOMPARE(control->height(), bounds.height());
    // Labels grow to their text; everything else keeps its width.
    if (auto *box = qobject_cast<QCheckBox *>(control)) {
        // The check box keeps its width, so what must fit is its caption, in the place the style
        // gives it (set narrower where the font is wider).
        QCOMPARE(control->width(), bounds.width());
        // initFrom() copies the widget's state, font metrics and rectangle but knows nothing of a
        // caption, so the text is set by hand before the style is asked for the contents' place.
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect contents =
            box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        QVERIFY(box->fontMetrics().horizontalAdvance(box->text()) <= contents.width());
    } else if (qobject_cast<QLabel *>(control)) {
        // The layout's width is a minimum for a label, and the size hint a second one: together
        // they make sure that a wider font does not cut the text.
        QVERIFY(control->width() >= bounds.width());
        QVERIFY(control->width() >= control->sizeHint().width());
    } else
        QCOMPARE(control->width(), bounds.width());
    QCOMPARE(control->isEnabled(), enabled);

    // Stays empty for the panels and the status bar, which match none of the casts below. Their
    // rows expect an empty string, so the final comparison holds for them too.
    QString shown;
    // QAbstractButton takes in the push buttons and the check box alike.
    if (auto *b = qobject_cast<QAbstractButton *>(control))
        shown = b->text();
    else if (auto *l = qobject_cast<QLabel *>(control))
        shown = l->text();
    else if (auto *e = qobject_cast<QLineEdit *>(control))
        shown = e->text();
    else if (auto *c = qobject_cast<QComboBox *>(control))
        shown = c->currentText();
    else if (auto *m = qobject_cast<QPlainTextEdit *>(control))
        shown = m->toPlainText();
    QCOMPARE(shown, text);
}

void TestSettingsWindow::windowFontsAndTabOrder()
{
    SettingsFixture f;
    QVERIFY(f.show());
    SettingsWindow &form = *f.form;
    QCOMPARE(form.windowTitle(), u"Configurações da Ethernet via USB/Serial"_s);
    // As wide as its panels, as high as they and the status bar below them.
    const QRect statusBar = f.control<QStatusBar>("StatusBar1")->geometry();
    // QRect::right() and bottom() name the last pixel inside, hence the + 1: a bar 344 wide that
    // starts at 0 has its right edge at 343.
    QCOMPARE(form.size(), QSize(statusBar.right() + 1, statusBar.bottom() + 1));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(form.font(), FormFonts::tahoma());
    // "Abrir" has a font of its own, while "Fechar" beside it has the same one as the window.
    QCOMPARE(f.button("Button1")->font(), FormFonts::sansSerif());
    QCOMPARE(f.button("Button2")->font(), FormFonts::tahoma());
    auto *lineEnd = f.control<QCheckBox>("CheckBox1");
    QVERIFY(lineEnd->isChecked());
    QVERIFY(f.control<QStatusBar>("StatusBar1")->currentMessage().isEmpty());

    // The port panel, then the settings panel by the tab places of the layout (the command line,
    // its "Enviar" and its check box among them at theirs), then the log panel.
    QList<std::pair<int, QString>> settingsPanel = {
        {15, u"Edit1"_s}, {21, u"Button3"_s}, {22, u"CheckBox1"_s}};
    // Labels are left out because they take no focus place; the layout gives them a negative tab
    // number.
    for (const SettingsLayout::SettingRow &row : SettingsLayout::settingRows()) {
        for (const SettingsLayout::Placed *at : {&row.field, &row.setButton, &row.queryButton})
            settingsPanel.append({at->tab, nameOf(*at)});
    }
    for (const SettingsLayout::CommandButton &command : SettingsLayout::commandButtons())
        settingsPanel.append({command.button.tab, nameOf(command.button)});
    // Puts the three fixed controls among the table's rows by tab number, so the expected order
    // follows the layout when rows are added. Equal numbers would keep the order in which they
    // were appended.
    std::stable_sort(settingsPanel.begin(), settingsPanel.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList expected = {u"ComboBox1"_s, u"Button1"_s, u"Button2"_s};
    for (const auto &[tab, name] : settingsPanel)
        expected.append(name);
    expected << u"Memo1"_s << u"Button20"_s;
    QStringList chain;
    QWidget *w = f.portList();
    // The focus chain is a ring that also holds widgets of no interest here, such as the inner
    // parts of composite controls. Just the expected names are picked, each at its first
    // appearance. The limit of 500 steps ends the walk if one is missing, and the comparison below
    // then shows which.
    for (int i = 0; i < 500 && chain.size() < expected.size(); ++i, w = w->nextInFocusChain()) {
        if (expected.contains(w->objectName()) && !chain.contains(w->objectName()))
            chain.append(w->objectName());
    }
    QCOMPARE(chain, expected);

    // The check box only shows how the raw line is sent; nobody can change it.
    QTest::mouseClick(lineEnd, Qt::LeftButton);
    QTest::keyClick(lineEnd, Qt::Key_Space);
    QVERIFY(lineEnd->isChecked());
}

void TestSettingsWindow::portListHoldsTheFixedEntries()
{
    // Made before the window, so that the port already leads to the board's device when the list's
    // tool tips are read.
    PtyBoard board(100);
    QVERIFY(board.isValid());
    SettingsFixture f;
    QComboBox *list = f.portList();
    // The entries are fixed and do not depend on the devices present: index n holds COM(n + 1), so
    // COM1 is at 0 and COM256 at 255.
    QCOMPARE(list->count(), 256);
    QCOMPARE(list->itemText(0), u"COM1"_s);
    QCOMPARE(list->itemText(9), u"COM10"_s);
    QCOMPARE(list->itemText(255), u"COM256"_s);
    QCOMPARE(list->currentIndex(), 0);
    QVERIFY(list->isEditable());
    QCOMPARE(list->itemData(0, Qt::ToolTipRole).toString(), u"/dev/ttyS0"_s);
    // Index 32 is COM33 and index 95 is COM96. The last check, on index 99, is for COM100, whose
    // device is the board's terminal.
    QCOMPARE(list->itemData(32, Qt::ToolTipRole).toString(), u"/dev/ttyUSB0"_s);
    QCOMPARE(list->itemData(95, Qt::ToolTipRole).toString(), u"/dev/ttyACM31"_s);
    QCOMPARE(list->itemData(99, Qt::ToolTipRole).toString(), board.devicePath());
}

void TestSettingsWindow::openAndCloseApplyTheEnableSets()
{
    PtyBoard board(101);
    QVERIFY(board.isValid());
    SettingsFixture f;
    QCOMPARE(f.enabledControls(), closedSet());

    f.openPort(101);
    QCOMPARE(f.enabledControls(), openSet());
    // The board's own descriptor and the link's. After "Fechar" the count falls back to 1, which
    // shows that the device was really released and not just the buttons changed.
    QCOMPARE(board.openCount(), 2);

    // The selection may change while open; it only counts at the next "Abrir".
    f.portList()->setCurrentIndex(104);
    f.click("Button2");
    QCOMPARE(f.enabledControls(), closedSet());
    QCOMPARE(board.openCount(), 1);
    QVERIFY(f.presenter.boxes.isEmpty());
    // Opening and closing normally must give neither an error box nor a report to the guard.
    QVERIFY(f.failures.isEmpty());
}

void TestSettingsWindow::failedOpenShowsTheErrorBoxOnly_data()
{
    // The text picks the branch that prepares the situation. The last branch takes whatever the
    // others do not name, so a new situation needs its own branch before it.
    QTest::addColumn<QString>("situation");
    QTest::newRow("no device for the port") << u"none"_s;
    QTest::newRow("port held by another program") << u"held"_s;
    // Its pseudo-terminal went with it: whatever has the number now is another program's.
    QTest::newRow("link of a board simulator that has ended") << u"deadSimulator"_s;
    QTest::newRow("no entry selected") << u"unselected"_s;
    QTest::newRow("a name typed that is no entry") << u"typed"_s;
}

// Prepares a port that cannot be opened, presses "Abrir", and expects one error box and otherwise
// an untouched window: closed controls, an empty log and nothing reported to the guard.
void TestSettingsWindow::failedOpenShowsTheErrorBoxOnly()
{
    QFETCH(QString, situation);
    PtyBoard board(102);
    QVERIFY(board.isValid());
    QStringList otherFailures;
    // Declared after the list it appends to and before the link that uses it, so that at the end
    // of the test the link goes first, then the guard, then the list.
    EventGuard otherGuard([&](const QString &m) { otherFailures.append(m); });
    SerialLink other(otherGuard);
    SettingsFixture f;

    if (situation == u"none"_s) {
        f.portList()->setCurrentIndex(199); // COM200: neither table nor override has it
    } else if (situation == u"held"_s) {
        // A second link in this process takes COM102 before the window tries it. Index 101 is that
        // same port.
        other.open(102);
        f.portList()->setCurrentIndex(101);
    } else if (situation == u"deadSimulator"_s) {
        // Runs a program that ends at once, to get the number of a process known to be gone.
        QProcess ended;
        ended.start(u"true"_s);
        QVERIFY(ended.waitForStarted(Patience));
        // Read before waitForFinished(), because QProcess gives 0 as the process id once the
        // program has ended.
        const qint64 endedPid = ended.processId();
        QVERIFY(ended.waitForFinished(Patience));
        // The mark names the board's real terminal as its device. That terminal exists and could
        // be opened, so a window that overlooked the ended process would succeed here, and the
        // open count below would show it.
        QFile mark(ComPorts::overrideFolder() + u"/.COM102.velmora-boardsim"_s);
        QVERIFY(mark.open(QIODevice::WriteOnly));
        mark.write("velmora-boardsim link\npid " + QByteArray::number(endedPid) +
                   "\nstarted 1\ndevice " + QFile::encodeName(board.devicePath()) + '\n');
        // QFile buffers its writes; closing makes sure the whole mark is on disk before the click
        // below makes the window look at the port.
        mark.close();
        f.portList()->setCurrentIndex(101);
    } else if (situation == u"unselected"_s) {
        f.portList()->setCurrentIndex(-1); // port number 0, which has no device
    } else {
        SettingsFixture::typeInto(f.portList(), u"nothing"_s); // port number 0 as well
        QCOMPARE(f.portList()->currentText(), u"nothing"_s);
    }
    f.click("Button1");

    // The whole list is compared, so a second box would fail the test as well as a wrong caption
    // or text.
    QCOMPARE(f.presenter.boxes, (QList<ShownBox>{{ErrorBoxCaption, OpenFailedText}}));
    QCOMPARE(f.enabledControls(), closedSet());
    QVERIFY(f.failures.isEmpty());
    QVERIFY(f.logLines().isEmpty());
    if (situation == u"deadSimulator"_s) {
        QCOMPARE(board.openCount(), 1); // never opened: only the board's own descriptor
        // The test wrote this file itself, so it also takes it away, or COM102 would stay marked
        // after the test.
        QFile::remove(ComPorts::overrideFolder() + u"/.COM102.velmora-boardsim"_s);
    }
}

void TestSettingsWindow::entryPastTheNinthOpensItsPort_data()
{
    QTest::addColumn<bool>("typed");
    QTest::newRow("chosen from the list") << false;
    QTest::newRow("its name typed") << true;
}

// Opens COM110 by index or by typed name, then lets the board send a reply. The enabled controls
// show that some port is open; the reply reaching its field shows that it is the right one.
void TestSettingsWindow::entryPastTheNinthOpensItsPort()
{
    QFETCH(bool, typed);
    PtyBoard board(110);
    QVERIFY(board.isValid());
    SettingsFixture f;
    if (typed) {
        SettingsFixture::typeInto(f.portList(), u"com110"_s);
        // Compared without regard to case, since the name was typed in lower case and what matters
        // is that the entry is found.
        QCOMPARE(f.portList()->currentText().toUpper(), u"COM110"_s);
        f.click("Button1");
    } else {
        f.openPort(110);
    }
    QCOMPARE(f.enabledControls(), openSet());
    QVERIFY(board.write("LI10.0.0.10\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(f.edit("MaskEdit1")->text(), u"10.0.0.10"_s, Patience);
}

// Each row gives the pieces the board writes, the whole log expected after each piece, and the
// fields at the end. The first two lists must be equally long, as the test indexes both with the
// same counter.
void TestSettingsWindow::receivedLinesAreLoggedAndHandled_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QList<QStringList>>("logAfterEach");
    QTest::addColumn<QStringList>("fields");

    const auto fields = [](std::initializer_list<std::pair<int, QString>> changes) {
        QStringList texts = initialFields();
        for (const auto &[number, text] : changes)
            texts[number - 1] = text;
        return texts;
    };

    QTest::newRow("one reply in one piece")
        << QList<QByteArray>{"LI10.1.2.3\r\n"} << QList<QStringList>{{u"[Rx] LI10.1.2.3"_s}}
        << fields({{1, u"10.1.2.3"_s}});
    // The CR in the third piece does not complete the line. The log stays empty for three pieces,
    // with 2, 4 and 7 bytes waiting, until the LF brings the whole reply.
    QTest::newRow("one reply in several pieces")
        << QList<QByteArray>{"LP", "20", "52\r", "\n"}
        << QList<QStringList>{{}, {}, {}, {u"[Rx] LP2052"_s}} << fields({{2, u"2052"_s}});
    QTest::newRow("two replies back to back")
        << QList<QByteArray>{"LI1.1.1.1\r\nSM255.0.0.0\r\n"}
        << QList<QStringList>{{u"[Rx] LI1.1.1.1"_s, u"[Rx] SM255.0.0.0"_s}}
        << fields({{1, u"1.1.1.1"_s}, {3, u"255.0.0.0"_s}});
    QTest::newRow("LF without CR")
        << QList<QByteArray>{"GW10.0.0.1\n"} << QList<QStringList>{{u"[Rx] GW10.0.0.1"_s}}
        << fields({{4, u"10.0.0.1"_s}});
    // What stands between the CR and the LF is dropped: "junk" appears neither in the log nor in
    // the field.
    QTest::newRow("CR in the middle")
        << QList<QByteArray>{"DS8.8.8.8\rjunk\n"} << QList<QStringList>{{u"[Rx] DS8.8.8.8"_s}}
        << fields({{5, u"8.8.8.8"_s}});
    // The first piece ends in the middle of a reply. "SM2" waits as 3 bytes and is joined with
    // "55" from the second piece to give SM255.
    QTest::newRow("tail kept for the next line")
        << QList<QByteArray>{"LI1\r\nSM2", "55\r\n"}
        << QList<QStringList>{{u"[Rx] LI1"_s}, {u"[Rx] LI1"_s, u"[Rx] SM255"_s}}
        << fields({{1, u"1"_s}, {3, u"255"_s}});
    // The lock concerns the user's editing and sending. A value that the board reports is still
    // shown in the disabled field.
    QTest::newRow("MAC address while its editing is locked")
        << QList<QByteArray>{"MC00:11:22:33:44:55\r\n"}
        << QList<QStringList>{{u"[Rx] MC00:11:22:33:44:55"_s}}
        << fields({{6, u"00:11:22:33:44:55"_s}});
    QTest::newRow("code alone empties its field")
        << QList<QByteArray>{"LI\r\n"} << QList<QStringList>{{u"[Rx] LI"_s}}
        << fields({{1, QString()}});
    // A line longer than the device holds is cut there; the rest is logged but answers
    // nothing, though it starts with a code, and the line after it is a reply again.
    const QByteArray nines(LineAssembler::DeviceInputSize - 2, '9');
    // The two letters and the nines fill the device's size exactly, so the cut falls right before
    // "GW5". That rest is logged, but the gateway's field keeps its factory text.
    QTest::newRow("the rest of a cut line")
        << QList<QByteArray>{"LI" + nines + "GW5\r\n"}
        << QList<QStringList>{{u"[Rx] LI"_s + QString::fromLatin1(nines), u"[Rx] GW5"_s}}
        << fields({{1, QString::fromLatin1(nines)}});
    // Both the second full-sized part and "DS1" count as rests, because no LF has come since the
    // first cut. The LF after "DS1" ends that state, so SM255 is handled as a reply.
    QTest::newRow("the rests of a line cut twice, then a reply")
        << QList<QByteArray>{"LI" + nines + "GW" + nines + "DS1\r\nSM255\r\n"}
        << QList<QStringList>{{u"[Rx] LI"_s + QString::fromLatin1(nines),
                               u"[Rx] GW"_s + QString::fromLatin1(nines), u"[Rx] DS1"_s,
                               u"[Rx] SM255"_s}}
        << fields({{1, QString::fromLatin1(nines)}, {3, u"255"_s}});
    // Six lines in one piece. They include a code without a field, a code in lower case, two blank
    // lines, one with LF alone, and a line shorter than a code. Each is logged, the blank ones as
    // the bare prefix, and the fields keep their factory texts.
    QTest::newRow("lines that change no field")
        << QList<QByteArray>{"VR1.2\r\nli9\r\n\r\n\nM\r\nRH\r\n"}
        << QList<QStringList>{{u"[Rx] VR1.2"_s, u"[Rx] li9"_s, u"[Rx] "_s, u"[Rx] "_s, u"[Rx] M"_s,
                               u"[Rx] RH"_s}}
        << initialFields();
}

void TestSettingsWindow::receivedLinesAreLoggedAndHandled()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QList<QStringList>, logAfterEach);
    QFETCH(QStringList, fields);

    PtyBoard board(101);
    QVERIFY(board.isValid());
    SettingsFixture f;
    f.openPort(101);
    QVERIFY(f.link()->isOpen());

    // Everything written so far, not just the last piece, since a line may have begun some pieces
    // earlier.
    QByteArray sent;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        QVERIFY(board.write(pieces.at(i)));
        sent += pieces.at(i);
        // Until its LF a reply only waits in the input; after it, nothing of it stays.
        const qsizetype tail = sent.size() - (sent.lastIndexOf('\n') + 1);
        // Both conditions are needed. While a reply is incomplete the log does not change and
        // would match at once; the pending count tells that the piece has arrived, so the next one
        // is not written too early and joined to it.
        QTRY_VERIFY_WITH_TIMEOUT(
            f.logLines() == logAfterEach.at(i) && f.link()->pendingInput() == tail, Patience);
    }
    // Read without a further wait: by the time a line stands in the log and has left the input,
    // its field must be up to date.
    QCOMPARE(f.fieldTexts(), fields);
    QVERIFY(f.failures.isEmpty());
}

// Each row names the button to press, optionally a field and the text to type into it first, and
// then the log line and the exact bytes expected at the board.
void TestSettingsWindow::commandsOnTheWire_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("log");
    QTest::addColumn<QByteArray>("wire");

    // For buttons pressed with the fields as they are: the empty field name tells the test to type
    // nothing.
    const auto row = [](const char *tag, const char *button, const QString &log,
                        const QByteArray &wire) {
        QTest::newRow(tag) << QString::fromLatin1(button) << QString() << QString() << log << wire;
    };
    for (const Protocol::Setting &setting : Protocol::settings()) {
        const SettingsLayout::SettingRow &at = rowOf(setting.code);
        // Setting a value sends the code directly followed by the field's text, without a
        // separator. As nothing is typed, that text is the factory value.
        const QString set = setting.code + setting.defaultText;
        row(qPrintable(u"set "_s + setting.label), at.setButton.name.constData(), u"[Tx] "_s + set,
            (set + Protocol::LineEnd).toLatin1());
        // A query sends the code alone, whatever its field holds.
        row(qPrintable(u"query "_s + setting.label), at.queryButton.name.constData(),
            u"[Tx] "_s + setting.code, (setting.code + Protocol::LineEnd).toLatin1());
    }
    for (const Protocol::Command &command : Protocol::commands())
        row(qPrintable(command.caption),
            SettingsLayout::commandButton(command.code)->button.name.constData(),
            u"[Tx] "_s + command.code, (command.code + Protocol::LineEnd).toLatin1());
    // With nothing in the field, "Enviar" puts the same bytes on the wire as "Receber" would: the
    // bare code and the line end.
    const SettingsLayout::SettingRow &mask = rowOf(Protocol::SubnetMask);
    QTest::newRow("empty field sends the bare code")
        << nameOf(mask.setButton) << nameOf(mask.field) << QString() << u"[Tx] SM"_s
        << QByteArray("SM\r\n");
    // The spaces at both ends and the lower case must survive, unlike in the raw command line,
    // which turns to upper case. The é goes out as the single byte E9 and not as the two bytes of
    // UTF-8.
    const SettingsLayout::SettingRow &dns = rowOf(Protocol::DnsServer);
    QTest::newRow("value as typed, in the wire's code page")
        << nameOf(dns.setButton) << nameOf(dns.field) << u" dns é "_s << u"[Tx] DS dns é "_s
        << QByteArray("DS dns \xE9 \r\n");
}

void TestSettingsWindow::commandsOnTheWire()
{
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, log);
    QFETCH(QByteArray, wire);

    PtyBoard board(101);
    QVERIFY(board.isValid());
    SettingsFixture f;
    QVERIFY(f.show());
    f.openPort(101);
    // The guarded setting's button is disabled until the gesture, and the gesture has no effect on
    // a closed port, so the unlocking comes after openPort().
    const bool guarded = button == nameOf(guardedRow().setButton);
    if (guarded)
        gesture(*f.form, UnlockPair);
    if (!field.isEmpty())
        SettingsFixture::typeInto(f.edit(qPrintable(field)), text);

    auto *control = f.button(qPrintable(button));
    // A click on a disabled button does nothing, so without this check a locked control would show
    // up later as a puzzling empty log.
    QVERIFY(control && control->isEnabled());
    QTest::mouseClick(control, Qt::LeftButton);
    // The log line is written during the click and can be compared at once; the bytes reach the
    // board through the terminal and have to be waited for.
    QCOMPARE(f.logLines(), QStringList{log});
    QTRY_COMPARE_WITH_TIMEOUT(board.received(), wire, Patience);
    // A send changes neither the fields nor the window's state.
    QCOMPARE(f.enabledControls(), openSet(guarded));
    QVERIFY(f.failures.isEmpty());
}

void TestSettingsWindow::everySettingOfTheTableHasItsRow_data()
{
    QTest::addColumn<QString>("code");
    for (const NetworkSettingsProtocol::Setting &setting : NetworkSettingsProtocol::settings())
        QTest::newRow(qPrintable(setting.code)) << setting.code;
}

// Finds the labels and buttons by what the user sees, text and position, and not by name. A
// setting whose controls are wired to a neighbour's row would fail here although its names are
// right.
void TestSettingsWindow::everySettingOfTheTableHasItsRow()
{
    QFETCH(QString, code);
    const auto *setting = NetworkSettingsProtocol::settingWithCode(code);
    QVERIFY(setting);
    PtyBoard board(101);
    QVERIFY(board.isValid());
    SettingsFixture f;
    QVERIFY(f.show());

    // Its field, with its label and the two buttons beside it on the same row.
    QLineEdit *field = f.edit(SettingsLayout::settingRow(code)->field.name.constData());
    QCOMPARE(field->text(), setting->defaultText);
    // A widget is on the row if its middle lies within the field's height and it has the same
    // parent, without which the coordinates could not be compared. For example, a button at y 68
    // and 25 high has its middle at 80, inside a field that runs from 70 to 90.
    const auto onItsRow = [&](QWidget *w) {
        const int middle = w->geometry().center().y();
        return w->parentWidget() == field->parentWidget() && middle >= field->geometry().top() &&
               middle <= field->geometry().bottom();
    };
    QStringList captions;
    for (auto *b : f.form->findChildren<QPushButton *>()) {
        if (onItsRow(b))
            captions.append(b->text());
    }
    // Just two buttons, and in this order, which is that of the window's children. The search for
    // them further down relies on this.
    QCOMPARE(captions, (QStringList{u"Enviar"_s, u"Receber"_s}));
    QList<QLabel *> labels;
    for (auto *l : f.form->findChildren<QLabel *>()) {
        if (l->text() == setting->label)
            labels.append(l);
    }
    // The label's text must be unique in the window; then it has to stand above its field.
    QCOMPARE(labels.size(), 1);
    QVERIFY(labels[0]->geometry().bottom() <= field->geometry().top());

    f.openPort(101);
    if (setting->guarded) {
        QVERIFY(!field->isEnabled());
        gesture(*f.form, UnlockPair);
    }
    QVERIFY(field->isEnabled());
    QPushButton *setButton = nullptr;
    QPushButton *queryButton = nullptr;
    for (auto *b : f.form->findChildren<QPushButton *>()) {
        // Assigns to one of the two pointers, chosen by the caption. The comparison of the
        // captions above has made sure that both get set.
        if (onItsRow(b))
            (b->text() == u"Enviar"_s ? setButton : queryButton) = b;
    }
    SettingsFixture::typeInto(field, u"X1"_s);
    QTest::mouseClick(setButton, Qt::LeftButton);
    QTest::mouseClick(queryButton, Qt::LeftButton);
    // For LI this is "LIX1\r\nLI\r\n": the typed value with the first button, then the bare code
    // with the second, in the order of the clicks.
    QTRY_COMPARE_WITH_TIMEOUT(board.received(), (code + u"X1\r\n"_s + code + u"\r\n"_s).toLatin1(),
                              Patience);
    // The reply replaces the text that the user typed, so the field ends up showing the board's
    // value and not X1.
    QVERIFY(board.write((code + u"Y2\r\n"_s).toLatin1()));
    QTRY_COMPARE_WITH_TIMEOUT(field->text(), u"Y2"_s, Patience);
    QVERIFY(f.failures.isEmpty());
}

// Presses the commands one after another on one open port, each found by its caption, and compares
// the bytes once at the end. This checks their order as well, since the board collects what it
// receives.
void TestSettingsWindow::everyCommandOfTheTableHasItsButton()
{
    PtyBoard board(101);
    QVERIFY(board.isValid());
    SettingsFixture f;
    QVERIFY(f.show());
    f.openPort(101);
    QByteArray expected;
    for (const NetworkSettingsProtocol::Command &command : NetworkSettingsProtocol::commands()) {
        QList<QPushButton *> buttons;
        for (auto *b : f.form->findChildren<QPushButton *>()) {
            if (b->text() == command.caption)
                buttons.append(b);
        }
        // Checked before buttons[0] is used: an empty list has no first element, and two buttons
        // with one caption could not be told apart by the user.
        QCOMPARE(buttons.size(), 1);
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        expected += (command.code + u"\r\n"_s).toLatin1();
    }
    QTRY_COMPARE_WITH_TIMEOUT(board.received(), expected, Patience);
    QVERIFY(f.failures.isEmpty());
}

void TestSettingsWindow::rawCommandLineIsUpperCase()
{
    PtyBoard board(101);
    QVERIFY(board.isValid());
    SettingsFixture f;
    QVERIFY(f.show());
    f.openPort(101);

    QLineEdit *commandLine = f.edit("Edit1");
    QTest::keyClicks(commandLine, u"lp2051 ab"_s);
    QCOMPARE(commandLine->text(), u"LP2051 AB"_s);
    QGuiApplication::clipboard()->setText(u"çx"_s);
    // Pasted text does not come in key by key, so it is tested apart from typing. It also brings a
    // letter outside ASCII, whose capital Ç must be found.
    QTest::keyClick(commandLine, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(commandLine->text(), u"LP2051 ABÇX"_s);
    f.click("Button3");
    QCOMPARE(f.logLines(), QStringList{u"[Tx] LP2051 ABÇX"_s});
    // Ç is the single byte C7 on the wire. The X after it is no hexadecimal digit, so the escape
    // ends where it should.
    QTRY_COMPARE_WITH_TIMEOUT(board.received(), QByteArray("LP2051 AB\xC7X\r\n"), Patience);
    QCOMPARE(commandLine->text(), u"LP2051 ABÇX"_s); // kept after sending

    // An empty line is sent as CR LF alone.
    SettingsFixture::typeInto(commandLine, QString());
    QVERIFY(commandLine->text().isEmpty());
    f.click("Button3");
    QCOMPARE(f.logLines(), (QStringList{u"[Tx] LP2051 ABÇX"_s, u"[Tx] "_s}));
    // The board's received bytes add up over the test, so the first line stands here again,
    // followed by the lone CR LF.
    QTRY_COMPARE_WITH_TIMEOUT(board.received(), QByteArray("LP2051 AB\xC7X\r\n\r\n"), Patience);
    QVERIFY(f.failures.isEmpty());
}

void TestSettingsWindow::oversizedRawLineFailsWithNothingSent()
{
    PtyBoard board(101);
    QVERIFY(board.isValid());
    SettingsFixture f;
    f.openPort(101);
    const QString line(SerialLink::OutputQueueSize, u'A'); // with CR LF, two bytes too many
    // Pasted in one step, as typing would take a key press for each character. The letter is
    // already a capital, so the field must hold the line unchanged.
    QGuiApplication::clipboard()->setText(line);
    QTest::keyClick(f.edit("Edit1"), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.edit("Edit1")->text(), line);

    f.click("Button3");
    // One report to the guard, with the window left in its open state.
    QCOMPARE(f.failures, QStringList{u"Output buffer is full. Please check comm status."_s});
    QCOMPARE(f.logLines(), QStringList{u"[Tx] "_s + line}); // logged before the send
    QCOMPARE(f.enabledControls(), openSet());

    f.click("Button17");
    // The board has received this command and nothing before it, so no part of the long line was
    // sent, and the failure leaves the link usable.
    QTRY_COMPARE_WITH_TIMEOUT(board.received(), QByteArray("MN\r\n"), Patience);
}

void TestSettingsWindow::lostBoardKeepsThePortOpenState()
{
    PtyBoard board(101);
    QVERIFY(board.isValid());
    SettingsFixture f;
    f.openPort(101);

    // Ends the board's side while the window still holds the port. The loss must be reported once,
    // and the link must give up its descriptor.
    board.closeFarSide();
    QTRY_COMPARE_WITH_TIMEOUT(f.failures.size(), 1, Patience);
    QTRY_COMPARE_WITH_TIMEOUT(board.openCount(), 1, Patience);
    // Runs the event loop many more times, to show that the loss is not reported again on each
    // round.
    for (int i = 0; i < 200; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(f.failures.size(), 1);
    // The window does not close the port by itself: the controls stay as for an open one until the
    // user presses "Fechar".
    QCOMPARE(f.enabledControls(), openSet());

    // The query is logged as usual, since the log line comes before the send, and then fails with
    // one more report.
    f.click("Button5");
    QCOMPARE(f.logLines(), QStringList{u"[Tx] LI"_s});
    QCOMPARE(f.failures.size(), 2);
    QCOMPARE(f.failures.at(1), f.failures.at(0)); // the loss again, not a full buffer

    f.click("Button2");
    QCOMPARE(f.enabledControls(), closedSet());
    // Closing a port whose device is already gone adds no report of its own.
    QCOMPARE(f.failures.size(), 2);
    QVERIFY(f.presenter.boxes.isEmpty());
}

// The gesture must unlock with an open port, both keys held and the panel itself clicked. The rows
// that expect a locked setting each miss one of these.
void TestSettingsWindow::macGesture_data()
{
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<Qt::KeyboardModifiers>("held");
    QTest::addColumn<bool>("onLabel");
    QTest::addColumn<bool>("unlocked");

    QTest::newRow("open, both keys") << true << UnlockPair << false << true;
    QTest::newRow("open, both keys and Alt")
        << true << (UnlockPair | Qt::AltModifier) << false << true;
    // A single key is an enumerator and not yet a set of flags, so it is converted to the column's
    // type; the value streamed into a row must have exactly that type.
    QTest::newRow("open, Ctrl only")
        << true << Qt::KeyboardModifiers(Qt::ControlModifier) << false << false;
    QTest::newRow("open, Shift only")
        << true << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << false;
    QTest::newRow("open, neither") << true << Qt::KeyboardModifiers() << false << false;
    QTest::newRow("open, Ctrl and Alt")
        << true << (Qt::ControlModifier | Qt::AltModifier) << false << false;
    QTest::newRow("open, both keys, on the label") << true << UnlockPair << true << false;
    QTest::newRow("closed, both keys") << false << UnlockPair << false << false;
}

void TestSettingsWindow::macGesture()
{
    QFETCH(bool, portOpen);
    QFETCH(Qt::KeyboardModifiers, held);
    QFETCH(bool, onLabel);
    QFETCH(bool, unlocked);

    PtyBoard board(101);
    QVERIFY(board.isValid());
    SettingsFixture f;
    QVERIFY(f.show());
    if (portOpen)
        f.openPort(101);
    // Taken after the port was opened or left closed, so the same comparison serves both states
    // when the gesture is expected to do nothing.
    const QStringList before = f.enabledControls();

    gesture(*f.form, held, onLabel ? f.control("Label1") : nullptr);
    // The label, the field and the "Enviar" button are checked one by one, since they have to
    // change together.
    QCOMPARE(f.control(guardedRow().label.name.constData())->isEnabled(), unlocked);
    QCOMPARE(f.edit(guardedRow().field.name.constData())->isEnabled(), unlocked);
    QCOMPARE(f.button(guardedRow().setButton.name.constData())->isEnabled(), unlocked);
    if (!unlocked)
        QCOMPARE(f.enabledControls(), before);
    QVERIFY(f.failures.isEmpty());
    QVERIFY(f.presenter.boxes.isEmpty());
}

// Shows that the gesture works as a switch, and that opening the port again starts locked even if
// the setting was unlocked when the port was closed.
void TestSettingsWindow::macGestureTogglesAndRelocksOnReopen()
{
    PtyBoard board(101);
    QVERIFY(board.isValid());
    SettingsFixture f;
    QVERIFY(f.show());
    f.openPort(101);

    gesture(*f.form, UnlockPair);
    QCOMPARE(f.enabledControls(), openSet(true));
    gesture(*f.form, UnlockPair);
    QCOMPARE(f.enabledControls(), openSet(false));
    gesture(*f.form, UnlockPair);
    QCOMPARE(f.enabledControls(), openSet(true));

    // Closed while unlocked. The guarded label and field must be disabled now as well, as
    // closedSet() does not contain them.
    f.click("Button2");
    QCOMPARE(f.enabledControls(), closedSet());
    f.click("Button1");
    QCOMPARE(f.enabledControls(), openSet(false));
    // Locking again concerns changing the value; asking the board for it remains possible.
    QVERIFY(f.button(guardedRow().queryButton.name.constData())->isEnabled());
}

// Clears the log in each of the two ways, with the port open and with it closed, after filling it
// by typing or by a command.
void TestSettingsWindow::logClearsByButtonAndDoubleClick()
{
    PtyBoard board(101);
    QVERIFY(board.isValid());
    SettingsFixture f;
    QVERIFY(f.show());

    // The log is not read-only: the user may type into it.
    QTest::keyClicks(f.log(), u"typed while closed"_s);
    QCOMPARE(f.logLines(), QStringList{u"typed while closed"_s});
    f.click("Button20");
    QVERIFY(f.logLines().isEmpty());

    f.openPort(101);
    f.click("Button16");
    QCOMPARE(f.logLines(), QStringList{u"[Tx] VR"_s});
    // The double-click goes to the viewport because in a scrolling text widget that child receives
    // the mouse events, not the widget around it.
    QTest::mouseDClick(f.log()->viewport(), Qt::LeftButton);
    QVERIFY(f.logLines().isEmpty());
    f.click("Button17");
    QCOMPARE(f.logLines(), QStringList{u"[Tx] MN"_s});
    f.click("Button20");
    QVERIFY(f.logLines().isEmpty());

    // With the port closed the log must still take typing and be cleared by a double-click.
    f.click("Button2");
    QTest::keyClicks(f.log(), u"again"_s);
    QCOMPARE(f.logLines(), QStringList{u"again"_s});
    QTest::mouseDClick(f.log()->viewport(), Qt::LeftButton);
    QVERIFY(f.logLines().isEmpty());
}

QTEST_MAIN(TestSettingsWindow)
#include "tst_settings_window.moc"
