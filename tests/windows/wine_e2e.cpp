// The Windows program's own windows end to end on a real display, against the Linux board
// simulator: the console over loopback TCP, the settings window through a pseudo-terminal that
// Wine maps as a COM port. The real failure report is read off the screen and closed, as a user
// would close it.
//
// Not a CTest test: scripts/check-windows starts the simulators, maps the port and runs it from
// a copy of the installed folder, with
//   VBT_BOARD_PORT        the simulator's TCP port on 127.0.0.1
//   VBT_RESETTING_PORT    a second simulator's, which resets the connection at its first message
//   VBT_BOARD_COM         the COM number mapped to the simulator's serial side
//   VBT_SENT_RECORD       every byte the program sent on that port, as a tap on the line recorded
//                         them (a Windows path)
//   VBT_SCREENSHOT        where to save a picture of the connected console window (optional)
//   VBT_TASKBAR_SCREENSHOT where to save a picture of the desktop with its taskbar (optional)
#include "app/application.h"
#include "app/translations.h"
#include "console/console_window.h"
#include "log/traffic_log.h"
#include "protocol/failure.h"
#include "settings/settings_window.h"
#include "tests/support/console_controls.h"
#include "tests/support/loopback_peer.h"
#include "tests/windows/native_input.h"
#include "tests/windows/window_messages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <functional>

#include <windows.h>

using namespace ConsoleControls;

namespace {

int environmentNumber(const char *name)
{
    return qEnvironmentVariableIntValue(name);
}

// Closes every failure report that comes up, noting its caption and text.
struct ReportCatcher
{
    ReportCatcher()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            if (whileOpen) {
                // Inside the box's own event loop: what is looked at (or done) while it is up,
                // with this catcher held off until it is over.
                const auto look = std::move(whileOpen);
                whileOpen = nullptr;
                timer.stop();
                look();
                timer.start(20);
                if (QApplication::activeModalWidget() != box)
                    return;
            }
            seen << box->windowTitle() + u" | "_qs + box->text();
            box->button(QMessageBox::Ok)->click();
        });
        timer.start(20);
    }
    QTimer timer;
    QStringList seen;
    std::function<void()> whileOpen;
};

// The windows of this program that get a taskbar button, by the shell's rule (shown, and owned
// by no other window, unless marked as an application window; never a tool window) and by Wine's
// taskbar's (shown and owned by no other window, tool window or not).
QStringList taskbarButtons()
{
    QStringList titles;
    EnumWindows(
        [](HWND window, LPARAM list) -> BOOL {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            const LONG_PTR extended = GetWindowLongPtrW(window, GWL_EXSTYLE);
            const bool unowned = !GetWindow(window, GW_OWNER);
            const bool shell =
                !(extended & WS_EX_TOOLWINDOW) && (unowned || (extended & WS_EX_APPWINDOW));
            const bool button = IsWindowVisible(window) && (shell || unowned);
            if (process == GetCurrentProcessId() && button) {
                wchar_t title[256] = {};
                GetWindowTextW(window, title, 256);
                reinterpret_cast<QStringList *>(list)->append(QString::fromWCharArray(title));
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&titles));
    return titles;
}

// A key as the keyboard gives it, through the system's input queue to the foreground window.
void sendKey(WORD key, bool up)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
}

void typeKey(WORD key, bool withAlt)
{
    if (withAlt)
        sendKey(VK_MENU, false);
    sendKey(key, false);
    sendKey(key, true);
    if (withAlt)
        sendKey(VK_MENU, true);
}

QString statusText(const QObject &window)
{
    return statusBar(window)->currentMessage();
}

HWND handleOf(QWidget *widget)
{
    return reinterpret_cast<HWND>(widget->window()->winId());
}

// The middle of a control, where a user would click it, in the system's pixels.
QPoint middleOf(const QWidget *control)
{
    return control->mapToGlobal(control->rect().center()) * control->devicePixelRatioF();
}

QPoint middleOf(const QWidget *control, const QRect &part)
{
    return control->mapToGlobal(part.center()) * control->devicePixelRatioF();
}

// The window that carries the program's taskbar button.
QWidget *taskbarOwner()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->objectName() == u"TaskbarOwner"_qs)
            return window;
    }
    return nullptr;
}

QMessageBox *standingBox()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    return box && box->isVisible() ? box : nullptr;
}

} // namespace

class WineEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void qtTextsArePortuguese();
    void consoleOpensAndReceiverSelectsTheReply();
    void consoleFailureReports_data();
    void consoleFailureReports();
    void boardResetEndsTheConnection();
    void settingsQueryAndSetByteForByte();
    void oneTaskbarButtonWithAReportOpen();
    void altLetterIsAMenuKey();
    void reportsStandOverTheirWindow_data();
    void reportsStandOverTheirWindow();
    void reportLetsTheExitsThrough_data();
    void reportLetsTheExitsThrough();
    void taskbarButtonMinimisesAndRestores();
    void popupsGetNoTaskbarButton_data();
    void popupsGetNoTaskbarButton();

private:
    ConsoleWindow &console() { return *app_->consoleWindow(); }
    bool connectConsole(quint16 port);
    void closeConsole();
    bool openSettingsPort();

    std::unique_ptr<Application> app_;
    std::unique_ptr<ReportCatcher> reports_;
    int endRequests_ = 0;
};

void WineEndToEnd::initTestCase()
{
    initialiseApplication(*qApp);
    installQtTranslations(*qApp);
    QVERIFY2(environmentNumber("VBT_BOARD_PORT") > 0, "VBT_BOARD_PORT is not set");
    app_ = std::make_unique<Application>();
    app_->createWindows();
    // The way out of the program is tried here: it is counted instead of taken.
    console().setEndProgram([this] { ++endRequests_; });
    console().show();
    QVERIFY(QTest::qWaitForWindowExposed(&console()));
    reports_ = std::make_unique<ReportCatcher>();
}

void WineEndToEnd::qtTextsArePortuguese()
{
    // Qt's catalogue, found beside the program.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Cancelar"_qs);
}

bool WineEndToEnd::connectConsole(quint16 port)
{
    open(console(), u"127.0.0.1"_qs, QString::number(port));
    return QTest::qWaitFor([this] { return link(console())->isConnected(); }, 10000);
}

void WineEndToEnd::closeConsole()
{
    if (link(console())->isConnected())
        QTest::mouseClick(button(console(), 2), Qt::LeftButton);
}

void WineEndToEnd::consoleOpensAndReceiverSelectsTheReply()
{
    QCOMPARE(button(console(), 1)->text(), u"Abrir"_qs);
    QVERIFY(connectConsole(quint16(environmentNumber("VBT_BOARD_PORT"))));
    QVERIFY(inConnectedState(console()));
    QTRY_COMPARE_WITH_TIMEOUT(statusText(console()), u"Socket write..."_qs, 5000);

    // "Saída 1": written as on, then read back from an off selection, so only the board's
    // reply can select "on".
    RadioGroup *relay = group(console(), 3);
    clickItem(relay, 1);
    click(button(console(), 8));
    QTRY_VERIFY_WITH_TIMEOUT(logText(console()).contains(u"[Rx] 2;1;1;"_qs), 5000);
    clickItem(relay, 0);
    QCOMPARE(relay->itemIndex(), 0);
    QCOMPARE(button(console(), 9)->text(), u"Receber"_qs);
    click(button(console(), 9));
    QTRY_COMPARE_WITH_TIMEOUT(relay->itemIndex(), 1, 5000);
    QVERIFY2(logText(console()).contains(u"[Tx] 2;1;"_qs), qPrintable(logText(console())));
    QVERIFY(statusText(console()).startsWith(u"Socket receive bytes: "_qs));

    const QString picture = qEnvironmentVariable("VBT_SCREENSHOT");
    if (!picture.isEmpty()) {
        QTest::qWait(300); // the last paint on Wine's display
        const QRect frame = console().frameGeometry();
        const QPixmap shot =
            console().screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        QVERIFY(shot.save(picture, "PNG"));
    }
    QVERIFY2(reports_->seen.isEmpty(), qPrintable(reports_->seen.join(u'\n')));
    closeConsole();
    QCOMPARE(statusText(console()), u"Socket disconnected..."_qs);
}

void WineEndToEnd::consoleFailureReports_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("report");
    QTest::newRow("refused") << u"127.0.0.1"_qs << int(refusingPort()) << u"Socket error..."_qs
                             << u"Asynchronous socket error 10061."_qs;
    QTest::newRow("name not found")
        << u"bad name"_qs << 2051 << u"Socket disconnected..."_qs
        << u"Windows socket error: %1 (11001), on API 'ASync Lookup'"_qs;
    QTest::newRow("connect call rejected")
        << u"127.255.255.255"_qs << 2051 << u"Socket disconnected..."_qs
        << u"Windows socket error: %1 (10051), on API 'connect'"_qs;
}

void WineEndToEnd::consoleFailureReports()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, status);
    QFETCH(QString, report);
    reports_->seen.clear();
    open(console(), host, QString::number(port));
    QTRY_COMPARE_WITH_TIMEOUT(reports_->seen.size(), 1, 10000);
    const QString seen = reports_->seen.first();
    qInfo("the report reads: %s", qPrintable(seen));
    const QString expected = u"VelmoraBoardTool | "_qs + report;
    if (report.contains(u"%1"_qs)) {
        // The system's words stand for %1; what is around them is ours.
        const QStringList around = expected.split(u"%1"_qs);
        QVERIFY2(seen.startsWith(around.first()) && seen.endsWith(around.last()), qPrintable(seen));
        QVERIFY(seen.size() > expected.size() - 2);
    } else {
        QCOMPARE(seen, expected);
    }
    QCOMPARE(statusText(console()), status);
    QVERIFY(inDisconnectedState(console()));
}

void WineEndToEnd::boardResetEndsTheConnection()
{
    reports_->seen.clear();
    QVERIFY(connectConsole(quint16(environmentNumber("VBT_RESETTING_PORT"))));
    click(button(console(), 9)); // the board resets the connection at this message
    QTRY_COMPARE_WITH_TIMEOUT(statusText(console()), u"Socket disconnected..."_qs, 10000);
    QVERIFY(inDisconnectedState(console()));
    // Windows reports the reset (10054) through the close notification and the read. Wine 8 does
    // not: it hands the program an orderly end (no error with the close, a read of 0 bytes, no
    // socket error) and only a later send would fail with 10054. So under Wine the connection
    // ends as if the board had closed it, and no report follows.
    QTest::qWait(500);
    qInfo("reports after the board's reset: %s",
          reports_->seen.isEmpty() ? "none" : qPrintable(reports_->seen.join(u'\n')));
    if (!reports_->seen.isEmpty())
        QCOMPARE(reports_->seen,
                 QStringList{u"VelmoraBoardTool | Asynchronous socket error 10054."_qs});
}

void WineEndToEnd::settingsQueryAndSetByteForByte()
{
    reports_->seen.clear();
    SettingsWindow &settings = *app_->settingsWindow();
    action(console(), u"Configurao1"_qs)->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&settings));
    const int com = environmentNumber("VBT_BOARD_COM");
    QVERIFY(com > 0);
    find<QComboBox>(settings, u"ComboBox1"_qs)->setCurrentIndex(com - 1);
    QTest::mouseClick(button(settings, 1), Qt::LeftButton);
    QVERIFY2(button(settings, 2)->isEnabled(), qPrintable(reports_->seen.join(u'\n')));

    // The query: its answer lands in its field.
    QLineEdit *address = field(settings, u"MaskEdit1"_qs);
    address->setText(u"?"_qs);
    QTest::mouseClick(button(settings, 5), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(address->text(), u"192.168.0.200"_qs, 5000);

    // The setting: its answer stands in the field.
    address->setText(u"10.20.30.40"_qs);
    QTest::mouseClick(button(settings, 4), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(
        find<TrafficLog>(settings, u"Memo1"_qs)->toPlainText().contains(u"[Rx] LI10.20.30.40"_qs),
        5000);
    address->setText(u"?"_qs);
    QTest::mouseClick(button(settings, 5), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(address->text(), u"10.20.30.40"_qs, 5000);

    // Exactly these bytes went down the line, nothing before, between or after them.
    QFile sent(qEnvironmentVariable("VBT_SENT_RECORD"));
    QVERIFY2(sent.open(QIODevice::ReadOnly), qPrintable(sent.fileName()));
    QCOMPARE(sent.readAll(), QByteArray("LI\r\nLI10.20.30.40\r\nLI\r\n"));
    QTest::mouseClick(button(settings, 2), Qt::LeftButton);
    QVERIFY(button(settings, 1)->isEnabled());
    QVERIFY2(reports_->seen.isEmpty(), qPrintable(reports_->seen.join(u'\n')));
}

void WineEndToEnd::oneTaskbarButtonWithAReportOpen()
{
    // The console (its caption the board's title), the settings window and a failure report up.
    reports_->seen.clear();
    app_->settingsWindow()->show();
    QVERIFY(QTest::qWaitForWindowExposed(app_->settingsWindow()));
    QVERIFY(console().windowTitle() != u"VelmoraBoardTool"_qs);
    QStringList buttons;
    bool saved = true;
    reports_->whileOpen = [&] {
        QTest::qWait(500);
        buttons = taskbarButtons();
        const QString picture = qEnvironmentVariable("VBT_TASKBAR_SCREENSHOT");
        if (!picture.isEmpty())
            saved = QGuiApplication::primaryScreen()->grabWindow(0).save(picture);
    };
    open(console(), u"127.0.0.1"_qs, u"1"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(reports_->seen.size(), 1, 10000);
    app_->settingsWindow()->hide();
    QVERIFY(saved);
    QCOMPARE(buttons, QStringList{u"VelmoraBoardTool"_qs});
}

void WineEndToEnd::altLetterIsAMenuKey()
{
    // Windows turns Alt and a letter into a menu key (WM_SYSCHAR): it types nothing in an edit,
    // and the menu whose caption underlines the letter opens.
    app_->settingsWindow()->hide();
    console().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&console()));
    QLineEdit *commandLine = field(console(), u"Edit1"_qs);
    commandLine->clear();
    commandLine->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), commandLine, 5000);
    typeKey('Q', true);
    typeKey('W', false); // typed after it: once it is there, Alt+Q has been handled
    QTRY_COMPARE_WITH_TIMEOUT(commandLine->text().isEmpty(), false, 5000);
    QCOMPARE(commandLine->text(), u"w"_qs);
    typeKey('C', true); // "&Configuração Ethernet"
    QTRY_VERIFY_WITH_TIMEOUT(app_->settingsWindow()->isVisible(), 5000);
    QCOMPARE(commandLine->text(), u"w"_qs);
    app_->settingsWindow()->hide();
}

bool WineEndToEnd::openSettingsPort()
{
    SettingsWindow &settings = *app_->settingsWindow();
    settings.show();
    if (!QTest::qWaitForWindowExposed(&settings))
        return false;
    find<QComboBox>(settings, u"ComboBox1"_qs)
        ->setCurrentIndex(environmentNumber("VBT_BOARD_COM") - 1);
    QTest::mouseClick(button(settings, 1), Qt::LeftButton);
    return button(settings, 2)->isEnabled();
}

void WineEndToEnd::reportsStandOverTheirWindow_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("failure report of the console's link") << u"report"_qs;
    QTest::newRow("error box of the settings window") << u"error box"_qs;
}

void WineEndToEnd::reportsStandOverTheirWindow()
{
    // Centred over the window that raised it, whole on the screen's work area: not over the
    // program's taskbar window, far off every screen.
    QFETCH(QString, box);
    reports_->seen.clear();
    QWidget *over = &console();
    QRect frame;
    QRect workArea;
    reports_->whileOpen = [&] {
        QMessageBox *standing = standingBox();
        if (!QTest::qWaitFor([&] { return standing->windowHandle()->isExposed(); }, 5000))
            return;
        frame = standing->frameGeometry();
        workArea = standing->screen()->availableGeometry();
    };
    if (box == u"report"_qs) {
        console().move(40, 30);
        open(console(), u"127.0.0.1"_qs, QString::number(refusingPort()));
    } else {
        SettingsWindow &settings = *app_->settingsWindow();
        settings.show();
        QVERIFY(QTest::qWaitForWindowExposed(&settings));
        settings.move(300, 200);
        over = &settings;
        // COM8 is mapped to nothing: its open fails into the window's error box.
        find<QComboBox>(settings, u"ComboBox1"_qs)
            ->setCurrentIndex(environmentNumber("VBT_DANGLING_COM") - 1);
        QTest::mouseClick(button(settings, 1), Qt::LeftButton);
    }
    QTRY_COMPARE_WITH_TIMEOUT(reports_->seen.size(), 1, 10000);
    const QRect window = over->frameGeometry();
    qInfo("%s at %d,%d %dx%d over %d,%d %dx%d", qPrintable(box), frame.x(), frame.y(),
          frame.width(), frame.height(), window.x(), window.y(), window.width(), window.height());
    app_->settingsWindow()->hide();
    QVERIFY2(workArea.contains(frame), "the box is not whole on the work area");
    QVERIFY2((frame.center() - window.center()).manhattanLength() <= 2,
             "the box is not centred over its window");
}

void WineEndToEnd::reportLetsTheExitsThrough_data()
{
    // What the way out is, and whether it ends the program (else it closes a link).
    QTest::addColumn<QString>("exit");
    QTest::addColumn<bool>("ends");
    QTest::newRow("the console's Fechar") << u"console Fechar"_qs << false;
    QTest::newRow("the settings window's Fechar") << u"settings Fechar"_qs << false;
    QTest::newRow("Arquivo, Sair") << u"Sair"_qs << true;
    QTest::newRow("the console's close button") << u"close button"_qs << true;
    QTest::newRow("Alt+F4 in the console") << u"Alt+F4"_qs << true;
}

void WineEndToEnd::reportLetsTheExitsThrough()
{
    // With a failure report standing, the user's own clicks and keys, through the window system.
    QFETCH(QString, exit);
    QFETCH(bool, ends);
    reports_->seen.clear();
    SettingsWindow &settings = *app_->settingsWindow();
    if (exit == u"console Fechar"_qs)
        QVERIFY(connectConsole(quint16(environmentNumber("VBT_BOARD_PORT"))));
    if (exit == u"settings Fechar"_qs)
        QVERIFY(openSettingsPort());
    // The window whose control is clicked in front.
    QWidget *front = exit == u"settings Fechar"_qs ? static_cast<QWidget *>(&settings) : &console();
    front->raise();
    front->activateWindow();
    QTRY_VERIFY(front->isActiveWindow());
    const int endsBefore = endRequests_;
    const auto done = [&] {
        if (ends)
            return endRequests_ == endsBefore + 1;
        if (exit == u"console Fechar"_qs)
            return !link(console())->isConnected();
        return button(settings, 1)->isEnabled();
    };
    bool tried = false;
    bool doneWhileStanding = false;
    bool stoodThroughout = false;
    reports_->whileOpen = [&] {
        QMessageBox *standing = standingBox();
        if (!QTest::qWaitFor([&] { return standing->windowHandle()->isExposed(); }, 5000))
            return;
        QTest::qWait(200); // its first paint, as a user sees it before acting
        if (exit == u"console Fechar"_qs) {
            NativeInput::clickAt(middleOf(button(console(), 2)));
        } else if (exit == u"settings Fechar"_qs) {
            NativeInput::clickAt(middleOf(button(settings, 2)));
        } else if (exit == u"Sair"_qs) {
            QMenuBar *bar = console().menuBar();
            auto *fileMenu = find<QMenu>(console(), u"Arquivo1"_qs);
            NativeInput::clickAt(middleOf(bar, bar->actionGeometry(fileMenu->menuAction())));
            if (!QTest::qWaitFor([&] { return fileMenu->isVisible(); }, 5000))
                return;
            QTest::qWait(100);
            QAction *quit = fileMenu->actions().constFirst();
            NativeInput::clickAt(middleOf(fileMenu, fileMenu->actionGeometry(quit)));
        } else if (exit == u"close button"_qs) {
            const auto close = NativeInput::titleBarPoint(handleOf(&console()), HTCLOSE);
            if (!close)
                return;
            NativeInput::clickAt(*close);
        } else {
            // The title bar clicked, as a user brings the console forward, then Alt+F4.
            const auto caption = NativeInput::titleBarPoint(handleOf(&console()), HTCAPTION);
            if (!caption)
                return;
            NativeInput::clickAt(*caption);
            QTest::qWait(200);
            NativeInput::pressKeys({VK_MENU, VK_F4});
        }
        tried = true;
        doneWhileStanding = QTest::qWaitFor(done, 5000);
        stoodThroughout = standingBox() == standing;
    };
    app_->guard().run([] { throw Failure(u"A failure whose report stands"_qs); });
    QTRY_COMPARE_WITH_TIMEOUT(reports_->seen.size(), 1, 10000);
    settings.hide();
    if (!console().isVisible()) {
        console().show();
        QVERIFY(QTest::qWaitForWindowExposed(&console()));
    }
    closeConsole();
    QVERIFY2(tried, "the way out was not found on the screen");
    QVERIFY2(doneWhileStanding, "the way out did nothing while the report stood");
    QVERIFY2(stoodThroughout, "the report did not stand while the way out was taken");
}

void WineEndToEnd::taskbarButtonMinimisesAndRestores()
{
    QWidget *owner = taskbarOwner();
    QVERIFY(owner);
    const HWND ownerHandle = handleOf(owner);
    const HWND consoleHandle = handleOf(&console());
    SettingsWindow &settings = *app_->settingsWindow();
    settings.show();
    QVERIFY(QTest::qWaitForWindowExposed(&settings));
    WindowMessages messages;
    messages.name(ownerHandle, "owner");
    messages.name(consoleHandle, "console");
    messages.name(handleOf(&settings), "settings");
    console().raise();
    console().activateWindow();
    QTRY_VERIFY(GetForegroundWindow() == consoleHandle);
    // Out of sight: minimised or hidden.
    const auto away = [](HWND window) { return IsIconic(window) || !IsWindowVisible(window); };
    const auto restored = [&] {
        return !away(consoleHandle) && !away(handleOf(&settings)) &&
               GetAncestor(GetForegroundWindow(), GA_ROOTOWNER) == ownerHandle;
    };
    const auto describe = [&] {
        return QByteArray("console ") + (away(consoleHandle) ? "away" : "shown") + ", settings " +
               (away(handleOf(&settings)) ? "away" : "shown") + ", in front " +
               (GetAncestor(GetForegroundWindow(), GA_ROOTOWNER) == ownerHandle ? "ours" : "not");
    };
    // What the windows were told, in order, for a failure to show.
    const auto printMessages = qScopeGuard([&] {
        if (QTest::currentTestFailed()) {
            for (const QByteArray &line : messages.lines())
                qInfo().noquote() << line;
        }
    });
    const auto clickTheButton = [&] {
        // Two clicks on one spot within the system's double-click time make a double click,
        // which the taskbar's button takes for none: a user's clicks come further apart.
        QTest::qWait(int(GetDoubleClickTime()) * 2);
        const auto button = NativeInput::taskbarButtonOf(ownerHandle);
        messages.mark("the taskbar button clicked");
        if (button)
            NativeInput::clickAt(*button);
        return bool(button);
    };

    const auto allAway = [&] { return away(consoleHandle) && away(handleOf(&settings)); };
    const auto backInFront = [&] {
        return restored() && GetForegroundWindow() == consoleHandle &&
               console().screen()->availableGeometry().intersects(console().frameGeometry());
    };

    // A click on the button of the program in front takes all of it down; the next brings it
    // back, the console in front.
    QVERIFY2(clickTheButton(), "the program has no taskbar button");
    QTRY_VERIFY2_WITH_TIMEOUT(allAway(), describe().constData(), 5000);
    QVERIFY2(clickTheButton(), "the program has no taskbar button");
    QTRY_VERIFY2_WITH_TIMEOUT(backInFront(), describe().constData(), 5000);

    // The console minimised with its own button takes the settings window down with it, and
    // both come back from the taskbar.
    const auto minimise = NativeInput::titleBarPoint(consoleHandle, HTMINBUTTON);
    QVERIFY2(minimise, "the console has no minimise button");
    messages.mark("the console's minimise button clicked");
    NativeInput::clickAt(*minimise);
    QTRY_VERIFY2_WITH_TIMEOUT(allAway(), describe().constData(), 5000);
    QVERIFY2(clickTheButton(), "the program has no taskbar button");
    QTRY_VERIFY2_WITH_TIMEOUT(backInFront(), describe().constData(), 5000);
    settings.hide();
}

void WineEndToEnd::popupsGetNoTaskbarButton_data()
{
    QTest::addColumn<QString>("popup");
    QTest::newRow("the port list's drop-down") << u"drop-down"_qs;
    QTest::newRow("the log's context menu") << u"context menu"_qs;
    QTest::newRow("a tooltip") << u"tooltip"_qs;
}

void WineEndToEnd::popupsGetNoTaskbarButton()
{
    QFETCH(QString, popup);
    SettingsWindow &settings = *app_->settingsWindow();
    settings.show();
    QVERIFY(QTest::qWaitForWindowExposed(&settings));
    settings.raise();
    settings.activateWindow();
    QTRY_VERIFY(settings.isActiveWindow());
    QStringList buttons;
    bool shown = false;
    if (popup == u"drop-down"_qs) {
        auto *ports = find<QComboBox>(settings, u"ComboBox1"_qs);
        ports->showPopup();
        QTRY_VERIFY_WITH_TIMEOUT(ports->view()->window()->isVisible(), 5000);
        QTest::qWait(300);
        shown = true;
        buttons = taskbarButtons();
        NativeInput::pressKeys({VK_ESCAPE});
        QTRY_VERIFY(!ports->view()->window()->isVisible());
    } else if (popup == u"context menu"_qs) {
        // The menu runs a loop of its own: looked at and closed from inside it.
        QTimer::singleShot(500, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            shown = menu && menu->isVisible();
            buttons = taskbarButtons();
            if (menu)
                menu->close();
        });
        NativeInput::rightClickAt(middleOf(find<TrafficLog>(settings, u"Memo1"_qs)));
        QTRY_VERIFY_WITH_TIMEOUT(shown, 5000);
    } else {
        QWidget *control = button(settings, 1);
        QToolTip::showText(control->mapToGlobal(control->rect().center()), u"COM1"_qs, control);
        shown = QTest::qWaitFor([] { return QToolTip::isVisible(); }, 3000);
        QTest::qWait(300);
        buttons = taskbarButtons();
        QToolTip::hideText();
    }
    settings.hide();
    QVERIFY2(shown, "the popup did not open");
    QCOMPARE(buttons, QStringList{u"VelmoraBoardTool"_qs});
}

QTEST_MAIN(WineEndToEnd)
#include "wine_e2e.moc"
