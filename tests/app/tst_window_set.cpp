// The program as a whole: its identity, its three windows, the menu that opens them, and the
// end of the program when the console window closes.
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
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
    QVERIFY(app.Form1 && app.Form2 && app.Form3);
    QCOMPARE(app.Form1->objectName(), u"Form1"_qs);
    QCOMPARE(app.Form2->objectName(), u"Form2"_qs);
    QCOMPARE(app.Form3->objectName(), u"Form3"_qs);
    QVERIFY(!app.Form1->isVisible() && !app.Form2->isVisible() && !app.Form3->isVisible());
    QCOMPARE(app.Form2->windowTitle(), u"Sobre"_qs);
    QCOMPARE(app.Form3->windowTitle(), u"Configurações da Ethernet via USB/Serial"_qs);
}

void WindowSetTest::settingsWindowFromTheMenu()
{
    RecordingPresenter presenter;
    Application app(&presenter);
    app.createWindows();
    app.Form1->show();
    app.Form1->Configurao1->trigger();
    QVERIFY(app.Form3->isVisible());
    QVERIFY(app.Form1->isVisible()); // side by side, not modal
    QVERIFY(!QApplication::activeModalWidget());
    app.Form1->Configurao1->trigger(); // already shown: the same window, still one
    QCOMPARE(QApplication::topLevelWidgets().count(app.Form3), 1);
    app.Form3->close(); // closing only hides it
    QVERIFY(!app.Form3->isVisible());
    QVERIFY(app.Form1->isVisible());
    TForm3 *const before = app.Form3;
    app.Form1->Configurao1->trigger();
    QVERIFY(app.Form3->isVisible());
    QCOMPARE(app.Form3, before);
}

void WindowSetTest::aboutDialogIsModalWhileRepliesGoOn()
{
    BoardPeer board;
    RecordingPresenter presenter;
    Application app(&presenter);
    app.createWindows();
    app.Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.Form1));
    app.Form1->MaskEdit1->setText(u"127.0.0.1"_qs);
    app.Form1->MaskEdit2->setText(board.portText());
    QTest::mouseClick(app.Form1->Button1, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(app.Form1->ClientSocket1->isConnected(), 5000);
    QVERIFY(board.waitForClient());

    bool modal = false;
    bool loggedBehind = false;
    bool sent = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != app.Form2)
            return;
        modal = true;
        if (!sent) {
            board.send("2;1;1;");
            sent = true;
        }
        if (app.Form1->Memo1->toPlainText() == u"[Rx] 2;1;1;"_qs) {
            loggedBehind = true;
            app.Form2->Button1->click();
        }
    });
    poll.start(20);
    QTimer::singleShot(0, app.Form1->Sobre1, &QAction::trigger);
    QTRY_VERIFY_WITH_TIMEOUT(loggedBehind, 10000);
    QTRY_VERIFY(!app.Form2->isVisible());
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
    TForm1 *form = app->Form1;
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
