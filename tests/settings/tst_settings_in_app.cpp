// The settings window within the program: shown from the console's menu, hidden by closing,
// its port and log carrying on behind it.
#include "app/application.h"
#include "console/console_window.h"
#include "log/traffic_log.h"
#include "serial/serial_link.h"
#include "settings/settings_window.h"
#include "tests/support/pty_board.h"
#include "tests/support/recording_presenter.h"
#include "tests/support/settings_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

// Runs the settings window inside a whole Application, with a pseudo-terminal as the board. The
// single test shows the form from the console's menu, opens the port, closes the form and shows it
// again, and checks that port, log and typed text carry over because it stays one form object.
class TestSettingsInApp : public QObject
{
    Q_OBJECT

private slots:
    void closingOnlyHidesAndTheMenuShowsItAgain();
};

void TestSettingsInApp::closingOnlyHidesAndTheMenuShowsItAgain()
{
    PtyBoard board(103);
    QVERIFY(board.isValid());
    // The application gets the bare pointer while the unique_ptr keeps ownership. Declared outside
    // the inner block, the presenter outlives the application and its boxes can still be read at
    // the end.
    auto *presenter = new RecordingPresenter;
    const std::unique_ptr<RecordingPresenter> ownPresenter(presenter);
    {
        Application application(presenter);
        application.createWindows();
        SettingsWindow &form = *application.settingsWindow();
        QVERIFY(!form.isVisible()); // created hidden
        auto *openButton = controlOf<QPushButton>(form, "Button1");
        auto *closeButton = controlOf<QPushButton>(form, "Button2");
        auto *gateway = controlOf<QLineEdit>(form, "MaskEdit4");

        application.consoleWindow()->findChild<QAction *>(u"Configurao1"_s)->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Entries count from 0 and ports from 1, so index 102 is COM103, the number given to the
        // board.
        controlOf<QComboBox>(form, "ComboBox1")->setCurrentIndex(102);
        QTest::mouseClick(openButton, Qt::LeftButton);
        QVERIFY(closeButton->isEnabled());
        SettingsFixture::typeInto(gateway, u"10.9.8.7"_s);

        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
        QVERIFY(controlOf<SerialLink>(form, "VaComm1")->isOpen());
        // Replies go on being taken while the window is hidden.
        QVERIFY(board.write("LI172.16.0.9\r\n"));
        // Polled, since the reply arrives through the event loop some time after the write.
        QTRY_COMPARE_WITH_TIMEOUT(controlOf<QLineEdit>(form, "MaskEdit1")->text(), u"172.16.0.9"_s,
                                  10000);

        application.consoleWindow()->findChild<QAction *>(u"Configurao1"_s)->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(controlOf<TrafficLog>(form, "Memo1")->toPlainText(), u"[Rx] LI172.16.0.9"_s);
        QCOMPARE(gateway->text(), u"10.9.8.7"_s);
        QVERIFY(closeButton->isEnabled());
        QVERIFY(!openButton->isEnabled());
        // Shown again while already shown: still the one window, with its state.
        application.consoleWindow()->findChild<QAction *>(u"Configurao1"_s)->trigger();
        QVERIFY(form.isVisible());
        QVERIFY(closeButton->isEnabled());
        // The count is 2 with the program's port open and 1 once the application is gone, so
        // showing the form again has not opened the port twice.
        QCOMPARE(board.openCount(), 2);
    }
    // The program's end releases the port.
    QCOMPARE(board.openCount(), 1);
    QVERIFY(presenter->boxes.isEmpty());
}

QTEST_MAIN(TestSettingsInApp)
#include "tst_settings_in_app.moc"
