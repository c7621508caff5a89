#include "app/application.h"

#include "app/about_dialog.h"
#include "widgets/app_icon.h"
#include "core/app_identity.h"
#include "console/console_window.h"
#include "widgets/form_fonts.h"
#include "settings/settings_window.h"
#include "app/startup_timing.h"
#include "app/taskbar_owner.h"

#include <QApplication>

void initialiseApplication(QApplication &application)
{
    // The desktop names and groups the program by this title, not by the console's caption.
    QApplication::setApplicationName(AppIdentity::title());
    QApplication::setApplicationVersion(AppIdentity::version());
    QGuiApplication::setDesktopFileName(AppIdentity::title());
    QApplication::setWindowIcon(applicationIcon());
    // Closing the console ends the program even while the settings window is shown.
    application.setQuitOnLastWindowClosed(false);
    FormFonts::registerSubstitutes();
}

namespace {

// Windows captions a taskbar button with its window's title; elsewhere the desktop names the
// program by its desktop file. Tests (which pass their own presenter) keep their windows apart.
std::unique_ptr<TaskbarOwner> makeTaskbarOwner()
{
#ifdef Q_OS_WIN
    return std::make_unique<TaskbarOwner>();
#else
    return nullptr;
#endif
}

} // namespace

Application::Application(MessagePresenter *presenter)
    : taskbarOwner_(presenter ? nullptr : makeTaskbarOwner()), ownPresenter_(presenter ? nullptr : std::make_unique<ModalMessagePresenter>()),
      presenter_(presenter ? presenter : ownPresenter_.get()),
      context_(std::make_unique<QObject>()), errorHandler_(*presenter_, context_.get()),
      guard_([this](const QString &message) { errorHandler_.handle(message); })
{
}

Application::~Application()
{
    // In the reverse order of creation. The links inside go without raising their events.
    delete settingsWindow_;
    delete aboutDialog_;
    delete consoleWindow_;
}

void Application::createWindows()
{
    consoleWindow_ = new ConsoleWindow(guard_, *presenter_);
    StartupTiming::mark("console");
    aboutDialog_ = new AboutDialog();
    StartupTiming::mark("about");
    settingsWindow_ = new SettingsWindow(guard_, *presenter_);
    StartupTiming::mark("settings");
    consoleWindow()->setAboutDialog(aboutDialog());
    consoleWindow()->setSettingsWindow(settingsWindow());
    // Every event loop ends at once, the nested ones of open failure reports included; quit()
    // would first ask every window to close, and a box may refuse.
    consoleWindow()->setEndProgram([] { QCoreApplication::exit(0); });
}

int Application::run()
{
    StartupTiming::reportAfterFirstPaint(consoleWindow());
    consoleWindow()->show();
    StartupTiming::mark("show");
    return QApplication::exec();
}
