// Renders the program's windows to PNG files, offscreen, for the README: the console window as
// it starts and once connected to a board on 127.0.0.1 with a reply applied, the About dialog
// and the settings window; then, in the folder "variants" beside them, every window at each
// scale factor, palette and font set (see variants.h).
//
// Usage: render-windows OUTPUT-FOLDER
//        render-windows --variant SCALE PALETTE FONTS OUTPUT-FOLDER   (one variant, as the first
//        form runs it, with QT_SCALE_FACTOR and FONTCONFIG_FILE set)
#include "app/about_dialog.h"
#include "app/application.h"
#include "console/console_window.h"
#include "settings/settings_window.h"
#include "tools/render_windows/capture.h"
#include "tools/render_windows/font_sets.h"
#include "tools/render_windows/palettes.h"
#include "tools/render_windows/variants.h"
#include "widgets/radio_group.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>

namespace {

// What the build and renderVariants() read of a run.
enum class RenderStatus : int
{
    Rendered = 0,
    Failed = 1,
    Usage = 2,
};

RenderStatus renderedIf(bool ok)
{
    return ok ? RenderStatus::Rendered : RenderStatus::Failed;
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

bool renderReadmePictures(QApplication &toolkit, const QDir &folder)
{
    initialiseApplication(toolkit);
    Application application;
    application.createWindows();

    bool ok = saveWindow(application.consoleWindow(), folder, QStringLiteral("console.png"));
    QTcpServer board;
    if (!board.listen(QHostAddress::LocalHost, 0) ||
        !connectAndReadRelay(*application.consoleWindow(), board)) {
        std::fprintf(stderr, "could not reach the loopback board\n");
        return false;
    }
    ok = saveWindow(application.consoleWindow(), folder, QStringLiteral("console-connected.png")) &&
         ok;
    ok = saveWindow(application.aboutDialog(), folder, QStringLiteral("about.png")) && ok;
    application.aboutDialog()->hide();
    ok = saveWindow(application.settingsWindow(), folder, QStringLiteral("settings.png")) && ok;
    return ok;
}

RenderStatus usage()
{
    std::fprintf(stderr, "usage: render-windows OUTPUT-FOLDER\n"
                         "       render-windows --variant SCALE PALETTE FONTS OUTPUT-FOLDER\n");
    return RenderStatus::Usage;
}

RenderStatus render(QApplication &toolkit, const QStringList &arguments)
{
    if (arguments.size() == 5 && arguments[0] == u"--variant") {
        const Variant variant{arguments[1], arguments[2], arguments[3]};
        if (!Palettes::isKnown(variant.palette) || !FontSets::isKnown(variant.fonts))
            return usage();
        return renderedIf(renderVariant(toolkit, variant, QDir(arguments[4])));
    }
    if (arguments.size() != 1)
        return usage();

    QDir folder(arguments[0]);
    QDir variants(folder.filePath(u"variants"_qs));
    if (!folder.mkpath(u"."_qs) || !variants.mkpath(u"."_qs))
        return RenderStatus::Failed;
    bool ok = renderReadmePictures(toolkit, folder);
    ok = renderVariants(QCoreApplication::applicationFilePath(), variants) && ok;
    return renderedIf(ok);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication toolkit(argc, argv);
    return int(render(toolkit, QCoreApplication::arguments().mid(1)));
}
