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
#include "settings/settings_window.h"
#include "tests/support/console_controls.h"
#include "tests/support/loopback_peer.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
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
                // Inside the box's own event loop: what is looked at while it is up.
                const auto look = std::move(whileOpen);
                whileOpen = nullptr;
                look();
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

// The windows of this program that get a taskbar button, by the shell's rule: shown, and owned
// by no other window, unless marked as an application window; never a tool window.
QStringList taskbarButtons()
{
    QStringList titles;
    EnumWindows(
        [](HWND window, LPARAM list) -> BOOL {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            const LONG_PTR extended = GetWindowLongPtrW(window, GWL_EXSTYLE);
            const bool button = IsWindowVisible(window) && !(extended & WS_EX_TOOLWINDOW) &&
                                (!GetWindow(window, GW_OWNER) || (extended & WS_EX_APPWINDOW));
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

private:
    ConsoleWindow &console() { return *app_->consoleWindow(); }
    bool connectConsole(quint16 port);
    void closeConsole();

    std::unique_ptr<Application> app_;
    std::unique_ptr<ReportCatcher> reports_;
};

void WineEndToEnd::initTestCase()
{
    initialiseApplication(*qApp);
    installQtTranslations(*qApp);
    QVERIFY2(environmentNumber("VBT_BOARD_PORT") > 0, "VBT_BOARD_PORT is not set");
    app_ = std::make_unique<Application>();
    app_->createWindows();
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

QTEST_MAIN(WineEndToEnd)
#include "wine_e2e.moc"
