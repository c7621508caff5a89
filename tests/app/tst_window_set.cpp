// The program as a whole: its identity, its three windows, the menu that opens them, and the
// end of the program when the console window closes.
#include "app/about_dialog.h"
#include "app/application.h"
#include "console/console_window.h"
#include "log/traffic_log.h"
#include "settings/settings_window.h"
#include "tests/support/console_controls.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/recording_presenter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Drives the real Application with a RecordingPresenter in place of the usual one, and with a
// BoardPeer on the loopback address where a connection is needed. Some tests make all the windows
// at once with createWindows(), others start with createConsoleWindow() alone to see when the
// remaining two appear. Where the program's own loop must run, timers set up beforehand act as the
// user and end it, because run() returns only when the loop does. Presenter and peer are declared
// before the Application, so they outlive it.
class WindowSetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void identity();
    void windowsStartHidden();
    void settingsWindowFromTheMenu();
    void theProgramsStartMakesTheOtherWindowsBehindTheConsole_data();
    void theProgramsStartMakesTheOtherWindowsBehindTheConsole();
    void aMenuActionMakesTheOtherWindowsFirst();
    void aboutDialogIsModalWhileRepliesGoOn();
    void closingTheConsoleEndsTheProgram_data();
    void closingTheConsoleEndsTheProgram();
};

void WindowSetTest::initTestCase()
{
    // Applies to the one QApplication that QTEST_MAIN makes, so it holds for every test below;
    // identity() checks its effect.
    initialiseApplication(*qApp);
}

void WindowSetTest::identity()
{
    QCOMPARE(QApplication::applicationName(), u"VelmoraBoardTool"_qs);
    QCOMPARE(QGuiApplication::desktopFileName(), u"VelmoraBoardTool"_qs);
    QCOMPARE(QApplication::applicationVersion(), u"1.0.0.0"_qs);
    // With this off, Qt does not end the loop by itself when the last window closes, so the end
    // seen in closingTheConsoleEndsTheProgram() has to come from the program.
    QVERIFY(!qApp->quitOnLastWindowClosed());
}

void WindowSetTest::windowsStartHidden()
{
    RecordingPresenter presenter;
    Application app(&presenter);
    app.createWindows();
    // Stops the test on a null window before the lines below dereference it.
    QVERIFY(app.consoleWindow() && app.aboutDialog() && app.settingsWindow());
    QCOMPARE(app.consoleWindow()->objectName(), u"Form1"_qs);
    QCOMPARE(app.aboutDialog()->objectName(), u"Form2"_qs);
    QCOMPARE(app.settingsWindow()->objectName(), u"Form3"_qs);
    QVERIFY(!app.consoleWindow()->isVisible() && !app.aboutDialog()->isVisible() &&
            !app.settingsWindow()->isVisible());
    QCOMPARE(app.aboutDialog()->windowTitle(), u"Sobre"_qs);
    QCOMPARE(app.settingsWindow()->windowTitle(), u"Configurações da Ethernet via USB/Serial"_qs);
}

void WindowSetTest::theProgramsStartMakesTheOtherWindowsBehindTheConsole_data()
{
    QTest::addColumn<bool>("inputFirst");
    QTest::newRow("after the first frame") << false;
    QTest::newRow("in front of the first input event") << true;
}

// The program's start makes the console alone and the other two windows once its first frame
// is out; an input event that comes sooner finds every window made before it is handled.
void WindowSetTest::theProgramsStartMakesTheOtherWindowsBehindTheConsole()
{
    QFETCH(bool, inputFirst);
    RecordingPresenter presenter;
    Application app(&presenter);
    app.createConsoleWindow();
    ConsoleWindow *console = app.consoleWindow();
    QVERIFY(console && !app.aboutDialog() && !app.settingsWindow());

    // Notes what existed when the key reached the console, and what when it was first painted.
    struct Watch : QObject
    {
        Application *app = nullptr;
        // -1 means the event has not come yet; otherwise 0 to 2, the number of the other two
        // windows that existed at its first arrival.
        int keySawWindows = -1;
        int paintSawWindows = -1;
        // Overrides a virtual only, so the local class needs no Q_OBJECT, which a local class
        // could not have anyway.
        bool eventFilter(QObject *, QEvent *event) override
        {
            const int made = (app->aboutDialog() ? 1 : 0) + (app->settingsWindow() ? 1 : 0);
            if (event->type() == QEvent::KeyPress && keySawWindows < 0)
                keySawWindows = made;
            if (event->type() == QEvent::Paint && paintSawWindows < 0)
                paintSawWindows = made;
            // Lets the event go on to the console; true would swallow it, and the console would
            // neither be painted nor get the key.
            return false;
        }
    } watch;
    watch.app = &app;
    console->installEventFilter(&watch);
    // postEvent() takes ownership of the event, hence the new without a delete.
    if (inputFirst) // delivered at the loop's first pass, before the console is painted
        QCoreApplication::postEvent(console,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier));
    // The outer timer fires only once the loop runs, so the 300 ms count from there and leave time
    // for a first frame and for the windows made after it. The 0 passed to exit() is what run()
    // returns.
    QTimer::singleShot(0, [] { QTimer::singleShot(300, [] { QCoreApplication::exit(0); }); });
    QCOMPARE(app.run(), 0);
    QVERIFY(app.aboutDialog() && app.settingsWindow());
    QCOMPARE(app.aboutDialog()->objectName(), u"Form2"_qs);
    QCOMPARE(app.settingsWindow()->objectName(), u"Form3"_qs);
    QVERIFY(!app.aboutDialog()->isVisible() && !app.settingsWindow()->isVisible());
    // Only the count that belongs to the row is checked: 2 windows when the key arrives, or 0 at
    // the first paint.
    if (inputFirst) {
        QCOMPARE(watch.keySawWindows, 2);
    } else {
        QCOMPARE(watch.paintSawWindows, 0); // the console's first frame came first
    }
    console->hide();
}

// A menu action reached without any input event (as a screen reader triggers one) still opens
// its window.
void WindowSetTest::aMenuActionMakesTheOtherWindowsFirst()
{
    RecordingPresenter presenter;
    Application app(&presenter);
    app.createConsoleWindow();
    QVERIFY(!app.settingsWindow());
    // trigger() calls the connected handlers directly, with no loop running and no key or mouse
    // event, so the windows must exist and be shown by the time it returns.
    ConsoleControls::action(*app.consoleWindow(), u"Configurao1"_qs)->trigger();
    QVERIFY(app.aboutDialog() && app.settingsWindow());
    QVERIFY(app.settingsWindow()->isVisible());
    app.settingsWindow()->hide();
}

void WindowSetTest::settingsWindowFromTheMenu()
{
    RecordingPresenter presenter;
    Application app(&presenter);
    app.createWindows();
    app.consoleWindow()->show();
    QAction *const settingsEntry = ConsoleControls::action(*app.consoleWindow(), u"Configurao1"_qs);
    settingsEntry->trigger();
    QVERIFY(app.settingsWindow()->isVisible());
    QVERIFY(app.consoleWindow()->isVisible()); // side by side, not modal
    // A modal settings window would block input to the console.
    QVERIFY(!QApplication::activeModalWidget());
    settingsEntry->trigger(); // already shown: the same window, still one
    QCOMPARE(QApplication::topLevelWidgets().count(app.settingsWindow()), 1);
    app.settingsWindow()->close(); // closing only hides it
    QVERIFY(!app.settingsWindow()->isVisible());
    QVERIFY(app.consoleWindow()->isVisible());
    // Kept to show that opening again after a close brings back the same object, not a new one.
    SettingsWindow *const before = app.settingsWindow();
    settingsEntry->trigger();
    QVERIFY(app.settingsWindow()->isVisible());
    QCOMPARE(app.settingsWindow(), before);
}

void WindowSetTest::aboutDialogIsModalWhileRepliesGoOn()
{
    BoardPeer board;
    RecordingPresenter presenter;
    Application app(&presenter);
    app.createWindows();
    app.consoleWindow()->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.consoleWindow()));
    ConsoleControls::open(*app.consoleWindow(), u"127.0.0.1"_qs, board.portText());
    // Both ends are awaited: the program's socket must be connected and the peer must have its
    // client before send() below has anyone to write to.
    QTRY_VERIFY_WITH_TIMEOUT(ConsoleControls::link(*app.consoleWindow())->isConnected(), 5000);
    QVERIFY(board.waitForClient());

    bool modal = false;
    bool loggedBehind = false;
    bool sent = false;
    QTimer poll;
    // Runs every 20 ms and does nothing until the about dialog is the active modal widget. It then
    // sends one reply and, on a later or the same pass, finds it in the log and clicks the
    // dialog's button. The dialog is therefore dismissed only after the reply was logged behind
    // it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != app.aboutDialog())
            return;
        modal = true;
        // Sent once: the log is compared as a whole, so a second reply would make the text differ.
        if (!sent) {
            board.send("2;1;1;");
            sent = true;
        }
        if (ConsoleControls::logText(*app.consoleWindow()) == u"[Rx] 2;1;1;"_qs) {
            loggedBehind = true;
            app.aboutDialog()->findChild<QPushButton *>(u"Button1"_qs)->click();
        }
    });
    poll.start(20);
    QAction *const aboutEntry = ConsoleControls::action(*app.consoleWindow(), u"Sobre1"_qs);
    // Started from the event loop, with the poll already running, so the poll can act while the
    // dialog is up.
    QTimer::singleShot(0, aboutEntry, &QAction::trigger);
    QTRY_VERIFY_WITH_TIMEOUT(loggedBehind, 10000);
    QTRY_VERIFY(!app.aboutDialog()->isVisible());
    QVERIFY(modal);
    QVERIFY(!QApplication::activeModalWidget());
}

void WindowSetTest::closingTheConsoleEndsTheProgram_data()
{
    QTest::addColumn<bool>("bySair");
    QTest::newRow("window closed") << false;
    QTest::newRow("Arquivo, Sair") << true;
}

void WindowSetTest::closingTheConsoleEndsTheProgram()
{
    QFETCH(bool, bySair);
    BoardPeer board;
    RecordingPresenter presenter;
    // Held by pointer so that it can be destroyed in mid-test, while the board is still there to
    // notice.
    auto app = std::make_unique<Application>(&presenter);
    app->createWindows();
    ConsoleWindow *form = app->consoleWindow();
    ClientSocket *link = ConsoleControls::link(*form);
    bool ending = false;
    QTimer driver;
    // Steps through the scenario one state at a time: an idle link is opened, a link still
    // connecting is left alone, and once both ends are connected the settings window is shown and
    // the console closed. Each tick does at most one of these.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (ending)
            return;
        if (link->state() == ClientSocket::State::Idle) {
            ConsoleControls::open(*form, u"127.0.0.1"_qs, board.portText());
            return;
        }
        if (!link->isConnected() || !board.waitForClient(0))
            return;
        // The settings window is up as the program ends.
        ConsoleControls::action(*form, u"Configurao1"_qs)->trigger();
        // Set before closing, so a tick that comes while the program ends neither closes again nor
        // reopens a link gone idle.
        ending = true;
        if (bySair)
            ConsoleControls::action(*form, u"sair1"_qs)->trigger();
        else
            form->close();
    });
    driver.start(10);
    QTimer watchdog; // the test ends even if the program does not
    watchdog.setSingleShot(true);
    // Exit code 1 makes the comparison with 0 below fail, so a program that hangs is reported
    // after 10 seconds.
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(10000);
    QCOMPARE(app->run(), 0);
    // Stopped before app is destroyed, because its handler uses form and link, which come from
    // app.
    driver.stop();
    watchdog.stop();
    // The loop ended with the connection still up: no handler of it has run.
    QVERIFY(link->isConnected());
    QCOMPARE(form->statusText(), u"Socket write..."_qs);
    // Since the link was still connected just above, the close the board sees next comes from
    // destroying the Application.
    app.reset();
    QVERIFY(board.clientSawClose());
}

QTEST_MAIN(WindowSetTest)
#include "tst_window_set.moc"
