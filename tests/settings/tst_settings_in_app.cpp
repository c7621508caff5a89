// The settings window within the program: shown from the console's menu, hidden by closing,
// its port and log carrying on behind it.
#include "console_window.h"
#include "settings_window.h"
#include "application.h"
#include "pty_board.h"
#include "recording_presenter.h"
#include "serial_link.h"
#include "traffic_log.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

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
    auto *presenter = new RecordingPresenter;
    const std::unique_ptr<RecordingPresenter> ownPresenter(presenter);
    {
        Application application(presenter);
        application.createWindows();
        SettingsWindow &form = *application.settingsWindow();
        QVERIFY(!form.isVisible()); // created hidden

        application.consoleWindow()->findChild<QAction *>(u"Configurao1"_s)->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.ComboBox1->setCurrentIndex(102);
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        QVERIFY(form.Button2->isEnabled());
        form.MaskEdit4->setText(u"10.9.8.7"_s);

        QVERIFY(form.close());
        QVERIFY(!form.isVisible());
        QVERIFY(form.VaComm1->isOpen());
        // Replies go on being taken while the window is hidden.
        QVERIFY(board.write("LI172.16.0.9\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(form.MaskEdit1->text(), u"172.16.0.9"_s, 10000);

        application.consoleWindow()->findChild<QAction *>(u"Configurao1"_s)->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.Memo1->toPlainText(), u"[Rx] LI172.16.0.9"_s);
        QCOMPARE(form.MaskEdit4->text(), u"10.9.8.7"_s);
        QVERIFY(form.Button2->isEnabled());
        QVERIFY(!form.Button1->isEnabled());
        // Shown again while already shown: still the one window, with its state.
        application.consoleWindow()->findChild<QAction *>(u"Configurao1"_s)->trigger();
        QVERIFY(form.isVisible());
        QVERIFY(form.Button2->isEnabled());
        QCOMPARE(board.openCount(), 2);
    }
    // The program's end releases the port.
    QCOMPARE(board.openCount(), 1);
    QVERIFY(presenter->boxes.isEmpty());
}

QTEST_MAIN(TestSettingsInApp)
#include "tst_settings_in_app.moc"
