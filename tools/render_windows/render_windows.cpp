// Renders the program's windows to PNG files, offscreen, for the README: the console window as
// it starts and once connected to a board on 127.0.0.1 with a reply applied, the About dialog
// and the settings window.
//
// Usage: render-windows OUTPUT-FOLDER
#include "console_window.h"
#include "about_dialog.h"
#include "settings_window.h"
#include "application.h"
#include "radio_group.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>

#include <cstdio>
#include <functional>

namespace {

bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

bool save(QWidget *window, const QDir &folder, const QString &name)
{
    window->show();
    waitFor([window] { return window->isVisible(); });
    QCoreApplication::processEvents();
    const QString path = folder.filePath(name);
    if (!window->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// A control by the name the board's documentation gives it.
template <typename Control> Control *control(const QWidget &window, const char16_t *name)
{
    return window.findChild<Control *>(QString::fromUtf16(name));
}

// The console connected to a board on loopback, on the "Saída 1" page after reading relay 1.
bool connectAndReadRelay(ConsoleWindow &console, QTcpServer &board)
{
    control<QLineEdit>(console, u"MaskEdit1")->setText(QStringLiteral("127.0.0.1"));
    control<QLineEdit>(console, u"MaskEdit2")->setText(QString::number(board.serverPort()));
    control<QPushButton>(console, u"Button1")->click();
    QPushButton *close = control<QPushButton>(console, u"Button2");
    if (!waitFor([&] { return close->isEnabled() && board.hasPendingConnections(); }))
        return false;
    QTcpSocket *peer = board.nextPendingConnection();
    auto *pages = control<QTabWidget>(console, u"pgc1");
    pages->setCurrentWidget(control<QWidget>(console, u"ts1"));
    control<QPushButton>(console, u"Button9")->click();
    control<QLineEdit>(console, u"Edit1")->setFocus();
    if (!waitFor([&] { return peer->bytesAvailable() > 0 || peer->waitForReadyRead(10); }))
        return false;
    peer->readAll();
    peer->write("2;1;1;\r\n");
    peer->flush();
    auto *relay1 = control<RadioGroup>(console, u"RadioGroup3");
    return waitFor([&] { return relay1->itemIndex() == 1; });
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication toolkit(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: render-windows OUTPUT-FOLDER\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral(".")))
        return 1;
    initialiseApplication(toolkit);
    Application application;
    application.createWindows();

    bool ok = save(application.consoleWindow(), folder, QStringLiteral("console.png"));
    QTcpServer board;
    if (!board.listen(QHostAddress::LocalHost, 0) || !connectAndReadRelay(*application.consoleWindow(), board)) {
        std::fprintf(stderr, "could not reach the loopback board\n");
        return 1;
    }
    ok = save(application.consoleWindow(), folder, QStringLiteral("console-connected.png")) && ok;
    ok = save(application.aboutDialog(), folder, QStringLiteral("about.png")) && ok;
    application.aboutDialog()->hide();
    ok = save(application.settingsWindow(), folder, QStringLiteral("settings.png")) && ok;
    return ok ? 0 : 1;
}
