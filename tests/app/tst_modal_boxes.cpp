// The program's modal boxes through the real windows, worked as the user works them: through the
// window system's mouse and keyboard. The error box holds every window of the program; a standing
// failure report holds them too, but for the way out of the program ("Arquivo" and its "Sair")
// and each window's "Fechar", which cuts a misbehaving link off.
#include "app/about_dialog.h"
#include "app/application.h"
#include "console/console_window.h"
#include "log/traffic_log.h"
#include "settings/settings_window.h"
#include "tests/support/log_reading.h"
#include "tests/support/loop_wait.h"
#include "tests/support/pty_board.h"
#include "tests/support/raw_board.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

template <typename Widget> Widget *control(const QWidget &window, const QString &name)
{
    auto *found = window.findChild<Widget *>(name);
    if (!found)
        qFatal("no control named %s", qPrintable(name));
    return found;
}

QMessageBox *openBox()
{
    return qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
}

// A click as the window system delivers it: to the window, at the control's place in it.
void clickThroughWindow(QWidget *target)
{
    QWidget *window = target->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      target->mapTo(window, target->rect().center()));
}

void clickMenuBarEntry(ConsoleWindow &console, QAction *entry)
{
    auto *bar = control<QMenuBar>(console, u"MainMenu1"_s);
    QTest::mouseClick(console.windowHandle(), Qt::LeftButton, {},
                      bar->mapTo(&console, bar->actionGeometry(entry).center()));
}

// Steps run one a turn of a 10 ms timer, inside whatever nested loop a box runs; each step says
// whether it is done, and the next one follows. A script that gets stuck closes the boxes after
// a while, so the test fails instead of waiting on a box for ever.
class Script
{
public:
    void add(std::function<bool()> step) { steps_.push_back(std::move(step)); }
    void start()
    {
        deadline_.setRemainingTime(20000);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (deadline_.hasExpired()) {
                if (QWidget *box = QApplication::activeModalWidget())
                    box->close();
                return;
            }
            if (next_ < steps_.size() && steps_[next_]())
                ++next_;
        });
        timer_.start(10);
    }
    bool finished() const { return next_ == steps_.size(); }

private:
    std::vector<std::function<bool()>> steps_;
    std::size_t next_ = 0;
    QTimer timer_;
    QDeadlineTimer deadline_;
};

bool activate(QWidget &window)
{
    window.show();
    window.raise();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

void typeThroughWindow(QWidget &window, const QString &text)
{
    for (QChar c : text)
        QTest::keyClick(window.windowHandle(), c.toLatin1());
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
}

} // namespace

class ModalBoxesTest : public QObject
{
    Q_OBJECT

private slots:
    void errorBoxHoldsEveryWindowOfTheProgram();
    void menusAreDeadWhileAReportStandsButTheWayOut();
    void fecharActsInBothWindowsWhileAReportStands();
};

void ModalBoxesTest::errorBoxHoldsEveryWindowOfTheProgram()
{
    Application application; // shows real boxes
    application.createWindows();
    ConsoleWindow &console = *application.consoleWindow();
    SettingsWindow &settings = *application.settingsWindow();
    QVERIFY(activate(console));
    auto *commandLine = control<QLineEdit>(console, u"Edit1"_s);
    commandLine->setFocus();
    auto *log = control<TrafficLog>(console, u"Memo1"_s);
    QVERIFY(activate(settings));
    // A COM name mapped to no device: the open fails and the error box stands.
    control<QComboBox>(settings, u"ComboBox1"_s)->setCurrentIndex(199);

    int boxesStanding = 0;
    Qt::WindowModality modality = Qt::NonModal;
    Script script;
    script.add([&] {
        QMessageBox *box = openBox();
        if (!box || box->text() != u"Não foi possível abrir a porta serial."_s)
            return false;
        modality = box->windowModality();
        // The user turns to the console and types a command behind the box.
        typeThroughWindow(console, u"w"_s);
        QTest::mouseClick(
            settings.windowHandle(), Qt::LeftButton, {},
            control<QPushButton>(settings, u"Button1"_s)->mapTo(&settings, QPoint(10, 10)));
        return true;
    });
    script.add([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            boxesStanding += qobject_cast<QMessageBox *>(w) && w->isVisible();
        QTest::keyClick(openBox(), Qt::Key_Return);
        return true;
    });
    script.start();
    clickThroughWindow(control<QPushButton>(settings, u"Button1"_s));
    QVERIFY(runUntil([&] { return script.finished() && !openBox(); }, 20000));

    QCOMPARE(modality, Qt::ApplicationModal);
    QCOMPARE(boxesStanding, 1); // the second click on "Abrir" opened no second box
    QCOMPARE(commandLine->text(), QString());
    QVERIFY(!LogReading::joinedEntries(*log).join(u'\n').contains(u"[Tx] w"_s));

    // Once the box is gone the same typing reaches the console.
    QVERIFY(activate(console));
    commandLine->setFocus();
    typeThroughWindow(console, u"w"_s);
    QTRY_COMPARE(commandLine->text(), u"w"_s);
}

void ModalBoxesTest::menusAreDeadWhileAReportStandsButTheWayOut()
{
    Application application;
    application.createWindows();
    ConsoleWindow &console = *application.consoleWindow();
    SettingsWindow &settings = *application.settingsWindow();
    QVERIFY(activate(console));
    auto *help = control<QMenu>(console, u"Ajuda1"_s);
    auto *file = control<QMenu>(console, u"Arquivo1"_s);
    QAction *settingsEntry = console.findChild<QAction *>(u"Configurao1"_s);
    QVERIFY(settingsEntry);

    bool helpOpened = false, settingsShown = false, aboutShown = false, fileOpened = false;
    bool walkedToHelp = false;
    const QString text = u"a failure"_s;
    Script script;
    script.add([&] { return openBox() && openBox()->text() == text + u'.'; });
    script.add([&] {
        clickMenuBarEntry(console, help->menuAction());
        return true;
    });
    script.add([&] {
        helpOpened = help->isVisible();
        clickMenuBarEntry(console, settingsEntry);
        return true;
    });
    script.add([&] {
        settingsShown = settings.isVisible();
        // The way out opens...
        clickMenuBarEntry(console, file->menuAction());
        return true;
    });
    script.add([&] {
        if (!file->isVisible())
            return false;
        fileOpened = true;
        // ... but does not lead on to the other menus.
        QTest::keyClick(file->windowHandle(), Qt::Key_Right);
        QTest::keyClick(file->windowHandle(), Qt::Key_Left);
        return true;
    });
    script.add([&] {
        walkedToHelp = help->isVisible();
        aboutShown = application.aboutDialog() && application.aboutDialog()->isVisible();
        QTest::keyClick(file->windowHandle(), Qt::Key_Escape);
        return !file->isVisible();
    });
    script.add([&] {
        QTest::keyClick(openBox(), Qt::Key_Return);
        return true;
    });
    script.start();
    application.guard().run([&] { throw Failure(text); });
    QVERIFY(runUntil([&] { return script.finished() && !openBox(); }, 20000));

    QVERIFY(!helpOpened);
    QVERIFY(!settingsShown);
    QVERIFY(fileOpened);
    QVERIFY(!walkedToHelp);
    QVERIFY(!aboutShown);

    // With the report gone the menus work again.
    clickMenuBarEntry(console, settingsEntry);
    QTRY_VERIFY(settings.isVisible());
}

void ModalBoxesTest::fecharActsInBothWindowsWhileAReportStands()
{
    Application application;
    application.createWindows();
    ConsoleWindow &console = *application.consoleWindow();
    SettingsWindow &settings = *application.settingsWindow();
    QVERIFY(activate(console));

    RawBoard board;
    control<QLineEdit>(console, u"MaskEdit1"_s)->setText(u"127.0.0.1"_s);
    control<QLineEdit>(console, u"MaskEdit2"_s)->setText(QString::number(board.port()));
    QTest::mouseClick(control<QPushButton>(console, u"Button1"_s), Qt::LeftButton);
    QVERIFY(board.accept());
    auto *consoleClose = control<QPushButton>(console, u"Button2"_s);
    QVERIFY(runUntil([&] { return consoleClose->isEnabled(); }, 5000));

    PtyBoard serialBoard(120);
    QVERIFY(serialBoard.isValid());
    QVERIFY(activate(settings));
    control<QComboBox>(settings, u"ComboBox1"_s)->setCurrentIndex(119);
    QTest::mouseClick(control<QPushButton>(settings, u"Button1"_s), Qt::LeftButton);
    auto *settingsClose = control<QPushButton>(settings, u"Button2"_s);
    QVERIFY(settingsClose->isEnabled());

    bool consoleClosed = false, settingsClosed = false;
    QByteArray sentBehind;
    Script script;
    script.add([&] { return openBox() != nullptr; });
    script.add([&] {
        // Any other control stays held back: "Versão do Firmware" sends nothing.
        clickThroughWindow(control<QPushButton>(settings, u"Button16"_s));
        clickThroughWindow(consoleClose);
        clickThroughWindow(settingsClose);
        return true;
    });
    script.add([&] {
        consoleClosed =
            control<QPushButton>(console, u"Button1"_s)->isEnabled() && !consoleClose->isEnabled();
        settingsClosed = control<QPushButton>(settings, u"Button1"_s)->isEnabled() &&
                         !settingsClose->isEnabled();
        sentBehind = serialBoard.received();
        return openBox() != nullptr; // it stood all the while
    });
    script.add([&] {
        QTest::keyClick(openBox(), Qt::Key_Return);
        return true;
    });
    script.start();
    application.guard().run([] { throw Failure(u"a failure"_s); });
    QVERIFY(runUntil([&] { return script.finished() && !openBox(); }, 20000));

    QVERIFY(consoleClosed);
    QVERIFY(settingsClosed);
    QCOMPARE(sentBehind, QByteArray());
}

QTEST_MAIN(ModalBoxesTest)
#include "tst_modal_boxes.moc"
