#include "app/application.h"

#include "app/about_dialog.h"
#include "app/startup_timing.h"
#include "app/taskbar_owner.h"
#include "console/console_window.h"
#include "core/app_identity.h"
#include "settings/settings_window.h"
#include "widgets/app_icon.h"
#include "widgets/form_fonts.h"
#include "widgets/input_events.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>

#include <functional>

namespace {

// Makes the windows behind the console once its first frame has been painted, and at the latest
// in front of the program's first input event, whichever comes first; then goes.
class RemainingWindows : public QObject
{
public:
    RemainingWindows(QWidget *console, std::function<void()> create)
        : QObject(console), console_(console), create_(std::move(create))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (isUserInput(event->type())) {
            createNow();
        } else if (event->type() == QEvent::Paint && !queued_ && watched->isWidgetType() &&
                   static_cast<QWidget *>(watched)->window() == console_) {
            // The frame goes out when the painting that began here is done.
            queued_ = true;
            QMetaObject::invokeMethod(
                this, [this] { createNow(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void createNow()
    {
        if (done_)
            return;
        done_ = true;
        qApp->removeEventFilter(this);
        create_();
        deleteLater();
    }

    QWidget *console_;
    std::function<void()> create_;
    bool queued_ = false;
    bool done_ = false;
};

} // namespace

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
    : taskbarOwner_(presenter ? nullptr : makeTaskbarOwner()),
      ownPresenter_(presenter ? nullptr : std::make_unique<ModalMessagePresenter>()),
      presenter_(presenter ? presenter : ownPresenter_.get()),
      context_(std::make_unique<QObject>()), errorHandler_(*presenter_, context_.get()),
      guard_([this](const QString &message, FailureKind kind) {
          errorHandler_.handle(message, kind);
      }),
      consoleGuard_([this](const QString &message, FailureKind kind) {
          errorHandler_.handle(message, kind, consoleWindow_);
      }),
      settingsGuard_([this](const QString &message, FailureKind kind) {
          errorHandler_.handle(message, kind, settingsWindow_);
      })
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
    createConsoleWindow();
    createRemainingWindows();
}

void Application::createConsoleWindow()
{
    consoleWindow_ = new ConsoleWindow(consoleGuard_, *presenter_);
    StartupTiming::mark("console");
    // Every event loop ends at once, the nested ones of open failure reports included; quit()
    // would first ask every window to close, and a box may refuse.
    consoleWindow()->setEndProgram([] { QCoreApplication::exit(0); });
    consoleWindow()->setBeforeOpeningWindows([this] { createRemainingWindows(); });
}

void Application::createRemainingWindows()
{
    if (settingsWindow_)
        return;
    aboutDialog_ = new AboutDialog();
    StartupTiming::mark("about");
    settingsWindow_ = new SettingsWindow(settingsGuard_, *presenter_);
    StartupTiming::mark("settings");
    consoleWindow()->setAboutDialog(aboutDialog());
    consoleWindow()->setSettingsWindow(settingsWindow());
}

int Application::run()
{
    StartupTiming::reportAfterFirstPaint(consoleWindow());
    if (!settingsWindow_)
        new RemainingWindows(consoleWindow(), [this] { createRemainingWindows(); });
    consoleWindow()->show();
    StartupTiming::mark("show");
    return QApplication::exec();
}
