// The program as a whole: its identity, its three windows, the menu that opens them, and the
// end of the program when the console window closes.
#include "console_window.h"
#include "about_dialog.h"
#include "settings_window.h"
#include "application.h"
#include "loopback_peer.h"
#include "recording_presenter.h"
#include "traffic_log.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class WindowSetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void identity();
    void windowsStartHidden();
    void settingsWindowFromTheMenu();
    void aboutDialogIsModalWhileRepliesGoOn();
    void closingTheConsoleEndsTheProgram_data();
    void closingTheConsoleEndsTheProgram();
};

void WindowSetTest::initTestCase()
{
    initialiseApplication(*qApp);
}

void WindowSetTest::identity()
{
    QCOMPARE(QApplication::applicationName(), u"VelmoraBoardTool"_qs);
    QCOMPARE(QGuiApplication::desktopFileName(), u"VelmoraBoardTool"_qs);
    QCOMPARE(QApplication::applicationVersion(), u"1.0.0.0"_qs);
    QVERIFY(!qApp->quitOnLastWindowClosed());
}

void WindowSetTest::windowsStartHidden()
{
    RecordingPresenter presenter;
    Application app(&presenter);
    app.createWindows();
    QVERIFY(app.consoleWindow() && app.aboutDialog() && app.settingsWindow());
    QCOMPARE(app.consoleWindow()->objectName(), u"Form1"_qs);
    QCOMPARE(app.aboutDialog()->objectName(), u"Form2"_qs);
    QCOMPARE(app.settingsWindow()->objectName(), u"Form3"_qs);
    QVERIFY(!app.consoleWindow()->isVisible() && !app.aboutDialog()->isVisible() && !app.settingsWindow()->isVisible());
    QCOMPARE(app.aboutDialog()->windowTitle(), u"Sobre"_qs);
    QCOMPARE(app.settingsWindow()->windowTitle(), u"Configurações da Ethernet via USB/Serial"_qs);
}

void WindowSetTest::settingsWindowFromTheMenu()
{
    RecordingPresenter presenter;
    Application app(&presenter);
    app.createWindows();
    app.consoleWindow()->show();
    app.consoleWindow()->Configurao1->trigger();
    QVERIFY(app.settingsWindow()->isVisible());
    QVERIFY(app.consoleWindow()->isVisible()); // side by side, not modal
    QVERIFY(!QApplication::activeModalWidget());
    app.consoleWindow()->Configurao1->trigger(); // already shown: the same window, still one
    QCOMPARE(QApplication::topLevelWidgets().count(app.settingsWindow()), 1);
    app.settingsWindow()->close(); // closing only hides it
    QVERIFY(!app.settingsWindow()->isVisible());
    QVERIFY(app.consoleWindow()->isVisible());
    SettingsWindow *const before = app.settingsWindow();
    app.consoleWindow()->Configurao1->trigger();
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
    app.consoleWindow()->MaskEdit1->setText(u"127.0.0.1"_qs);
    app.consoleWindow()->MaskEdit2->setText(board.portText());
    QTest::mouseClick(app.consoleWindow()->Button1, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(app.consoleWindow()->ClientSocket1->isConnected(), 5000);
    QVERIFY(board.waitForClient());

    bool modal = false;
    bool loggedBehind = false;
    bool sent = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != app.aboutDialog())
            return;
        modal = true;
        if (!sent) {
            board.send("2;1;1;");
            sent = true;
        }
        if (app.consoleWindow()->Memo1->toPlainText() == u"[Rx] 2;1;1;"_qs) {
            loggedBehind = true;
            app.aboutDialog()->findChild<QPushButton *>(u"Button1"_qs)->click();
        }
    });
    poll.start(20);
    QTimer::singleShot(0, app.consoleWindow()->Sobre1, &QAction::trigger);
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
    auto app = std::make_unique<Application>(&presenter);
    app->createWindows();
    ConsoleWindow *form = app->consoleWindow();
    bool ending = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (ending)
            return;
        if (form->ClientSocket1->state() == ClientSocket::State::Idle) {
            form->MaskEdit1->setText(u"127.0.0.1"_qs);
            form->MaskEdit2->setText(board.portText());
            form->Button1->click();
            return;
        }
        if (!form->ClientSocket1->isConnected() || !board.waitForClient(0))
            return;
        form->Configurao1->trigger(); // the settings window is up as the program ends
        ending = true;
        if (bySair)
            form->sair1->trigger();
        else
            form->close();
    });
    driver.start(10);
    QTimer watchdog; // the test ends even if the program does not
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(10000);
    QCOMPARE(app->run(), 0);
    driver.stop();
    watchdog.stop();
    // The loop ended with the connection still up: no handler of it has run.
    QVERIFY(form->ClientSocket1->isConnected());
    QCOMPARE(form->statusText(), u"Socket write..."_qs);
    app.reset();
    QVERIFY(board.clientSawClose());
}

QTEST_MAIN(WindowSetTest)
#include "tst_window_set.moc"
