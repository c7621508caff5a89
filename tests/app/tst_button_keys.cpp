// The keyboard on push buttons, with key events that come through the window as a keyboard's
// do: Enter and Space press the focused button once in every window, and Enter in the
// console's command line still sends the line once.
#include "app/about_dialog.h"
#include "settings/settings_window.h"
#include "tests/support/console_fixture.h"
#include "tests/support/loopback_peer.h"

#include <QComboBox>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds for qWaitFor, which returns as soon as its condition holds, so a passing run does
// not spend them.
constexpr int Patience = 10000;

// The window takes the focus as the user's click on it would give it; then the button.
bool focusIn(QWidget *window, QWidget *control)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    // Activation is only a request to the window system, so the focus is set once the window is
    // known to be active.
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return false;
    control->setFocus(Qt::TabFocusReason);
    return QTest::qWaitFor([&] { return window->focusWidget() == control; }, Patience);
}

// Hands the key to the QWindow, so Qt picks the receiver from the window's own focus; a key sent
// straight to the button would reach it wherever the focus was. windowHandle() is null until the
// native window exists, which show() sees to, so focusIn() must come first. keyClick sends press
// and release, and Space clicks a button only on the release.
void press(QWidget *window, int key, int modifiers)
{
    QTest::keyClick(window->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
}

} // namespace

// The two table-driven tests build the whole Application and work on its windows; the two sending
// tests use a ConsoleFixture linked to a BoardPeer and judge by the bytes that reach it. Each run
// makes its own windows, so no focus or text carries over from one row to the next.
class ButtonKeysTest : public QObject
{
    Q_OBJECT

private slots:
    void focusedButton_data();
    void focusedButton();
    void enterInTheCommandLineSendsOnce();
    void enterOnTheSendButtonSendsOnce();
    void altLetterTypesNothing_data();
    void altLetterTypesNothing();
};

// Three windows by four keys give twelve rows, named like "console Button26 Enter". The clicks
// column is what one press of the key must give.
void ButtonKeysTest::focusedButton_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("clicks");
    const QList<std::pair<QString, QString>> buttons = {
        {u"console"_s, u"Button26"_s}, {u"settings"_s, u"Button20"_s}, {u"about"_s, u"Button1"_s}};
    for (const auto &[window, button] : buttons) {
        const QByteArray row = (window + u' ' + button + u' ').toLatin1();
        QTest::newRow((row + "Enter").constData())
            << window << button << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
        // The keypad's Enter is a key code of its own and comes with KeypadModifier, so a check
        // for Key_Return without modifiers would miss it.
        QTest::newRow((row + "keypad Enter").constData())
            << window << button << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
        QTest::newRow((row + "Space").constData())
            << window << button << int(Qt::Key_Space) << int(Qt::NoModifier) << 1;
        // With Ctrl, Enter is the window's; the About dialog's button is also its default one,
        // which a dialog presses for Enter whatever else is held.
        QTest::newRow((row + "Ctrl+Enter").constData())
            << window << button << int(Qt::Key_Return) << int(Qt::ControlModifier)
            << (window == u"about" ? 1 : 0);
    }
}

void ButtonKeysTest::focusedButton()
{
    QFETCH(QString, window);
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, clicks);
    RecordingPresenter presenter;
    Application app(&presenter);
    app.createWindows();
    QWidget *form = window == u"console"    ? static_cast<QWidget *>(app.consoleWindow())
                    : window == u"settings" ? static_cast<QWidget *>(app.settingsWindow())
                                            : static_cast<QWidget *>(app.aboutDialog());
    auto *control = form->findChild<QPushButton *>(button);
    QVERIFY(control);
    QVERIFY(focusIn(form, control));
    QSignalSpy clicked(control, &QPushButton::clicked);

    press(form, key, modifiers);
    QCOMPARE(clicked.size(), clicks);
    // What the click does: the About dialog closes, "Limpar" empties the log.
    if (window == u"about") {
        // Every About row expects one click, so the window must be hidden by now; the second press
        // below needs a window that is still open.
        QCOMPARE(form->isVisible(), clicks == 0);
        return;
    }
    auto *log = form->findChild<QPlainTextEdit *>(u"Memo1"_s);
    // Filled so that clearing can be seen: a row with one click must leave the log empty, the
    // Ctrl+Enter row must leave the text in it.
    log->setPlainText(u"[Rx] 2;1;1;"_s);
    control->setFocus();
    press(form, key, modifiers);
    // The spy counts both presses: 2 * 1 = 2 where the key clicks, 2 * 0 = 0 for Ctrl+Enter.
    QCOMPARE(clicked.size(), 2 * clicks);
    QCOMPARE(log->toPlainText().isEmpty(), clicks > 0);
}

void ButtonKeysTest::enterInTheCommandLineSendsOnce()
{
    BoardPeer board;
    ConsoleFixture c;
    QVERIFY(c.connectTo(board.port()));
    QVERIFY(board.waitForClient());
    QLineEdit *commandLine = c.field(u"Edit1"_s);
    QVERIFY(focusIn(&c.form, commandLine));
    QSignalSpy sendClicked(c.button(3), &QPushButton::clicked);
    QTest::keyClicks(commandLine, u"1;1;1;"_s);

    press(&c.form, Qt::Key_Return, Qt::NoModifier);
    QCOMPARE(commandLine->text(), u"1;1;1;"_s);
    // The board command after it shows that nothing else went out before it.
    QTest::mouseClick(c.button(25), Qt::LeftButton);
    // 7 + 5 = 12 bytes. TCP keeps the order, so a line sent twice would put a second "1;1;1;"
    // where "3;1;" is expected.
    const QByteArray expected = "1;1;1;\r3;1;\r";
    QCOMPARE(board.receivedWhileServing(expected.size(), Patience), expected);
    QCOMPARE(sendClicked.size(), 0); // the line's own Enter, not a press of "Enviar"
    QCOMPARE(c.logText(), u"[Tx] 1;1;1;\n[Tx] 3;1;"_s);
}

void ButtonKeysTest::enterOnTheSendButtonSendsOnce()
{
    BoardPeer board;
    ConsoleFixture c;
    QVERIFY(c.connectTo(board.port()));
    QVERIFY(board.waitForClient());
    QTest::keyClicks(c.field(u"Edit1"_s), u"2;52"_s);
    QVERIFY(focusIn(&c.form, c.button(3)));

    press(&c.form, Qt::Key_Return, Qt::NoModifier);
    QTest::mouseClick(c.button(25), Qt::LeftButton);
    // The text goes out as typed with only the carriage return added, 5 + 5 = 10 bytes. A second
    // sending would put "2;52" in the place of "3;1;".
    const QByteArray expected = "2;52\r3;1;\r";
    QCOMPARE(board.receivedWhileServing(expected.size(), Patience), expected);
}

// The typed column is what the key must add to the field's text, empty for nothing. settingsShown
// is true in the settings rows because the test opens that window itself; in the console rows it
// tells whether the key did.
void ButtonKeysTest::altLetterTypesNothing_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("settingsShown");
    const int alt = int(Qt::AltModifier);
    const int altShift = int(Qt::AltModifier | Qt::ShiftModifier);
    // Ctrl+Alt is AltGr on Windows, which types.
    const int ctrlAlt = int(Qt::ControlModifier | Qt::AltModifier);
    QTest::newRow("settings field Alt+C")
        << u"settings"_s << u"MaskEdit1"_s << int(Qt::Key_C) << alt << QString() << true;
    QTest::newRow("settings command line Alt+Shift+Q")
        << u"settings"_s << u"Edit1"_s << int(Qt::Key_Q) << altShift << QString() << true;
    QTest::newRow("settings port list Alt+1")
        << u"settings"_s << u"ComboBox1"_s << int(Qt::Key_1) << alt << QString() << true;
    QTest::newRow("settings log Alt+X")
        << u"settings"_s << u"Memo1"_s << int(Qt::Key_X) << alt << QString() << true;
    QTest::newRow("console command line Alt+Q")
        << u"console"_s << u"Edit1"_s << int(Qt::Key_Q) << alt << QString() << false;
    QTest::newRow("console address Alt+7")
        << u"console"_s << u"MaskEdit1"_s << int(Qt::Key_7) << alt << QString() << false;
    QTest::newRow("console log Alt+Q")
        << u"console"_s << u"Memo1"_s << int(Qt::Key_Q) << alt << QString() << false;
    // The menu's own letter still opens what it names.
    QTest::newRow("console command line Alt+C opens the settings")
        << u"console"_s << u"Edit1"_s << int(Qt::Key_C) << alt << QString() << true;
    QTest::newRow("console command line Ctrl+Alt+Q")
        << u"console"_s << u"Edit1"_s << int(Qt::Key_Q) << ctrlAlt << u"q"_s << false;
    // Shows that a plain key does get through, so that nothing typed in the Alt rows means
    // something.
    QTest::newRow("console command line Q")
        << u"console"_s << u"Edit1"_s << int(Qt::Key_Q) << int(Qt::NoModifier) << u"q"_s << false;
}

void ButtonKeysTest::altLetterTypesNothing()
{
    QFETCH(QString, window);
    QFETCH(QString, edit);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, typed);
    QFETCH(bool, settingsShown);
    RecordingPresenter presenter;
    Application app(&presenter);
    app.createWindows();
    app.consoleWindow()->show();
    QWidget *form = window == u"console" ? static_cast<QWidget *>(app.consoleWindow())
                                         : static_cast<QWidget *>(app.settingsWindow());
    // The port list takes the focus itself and hands the keys to its edit.
    QWidget *control = form->findChild<QWidget *>(edit);
    QVERIFY(control);
    QVERIFY(focusIn(form, control));
    QWidget *typedInto = control;
    if (auto *list = qobject_cast<QComboBox *>(control))
        typedInto = list->lineEdit();
    const auto text = [typedInto] {
        if (auto *line = qobject_cast<QLineEdit *>(typedInto))
            return line->text();
        // The rows name line edits, a list with an edit and logs, so what is no QLineEdit here is
        // a log's QPlainTextEdit; a row with another kind of control would break this cast.
        return static_cast<QPlainTextEdit *>(typedInto)->toPlainText();
    };
    // Focus gained by Tab selects a line's whole text, and a typed letter would replace it.
    // end(false) drops the selection and puts the cursor last, so a "q" must come out as the old
    // text followed by "q".
    if (auto *line = qobject_cast<QLineEdit *>(typedInto))
        line->end(false);
    const QString before = text();

    press(form, key, modifiers);
    QCOMPARE(text(), before + typed);
    QCOMPARE(app.settingsWindow()->isVisible(), settingsShown);
}

QTEST_MAIN(ButtonKeysTest)
#include "tst_button_keys.moc"
