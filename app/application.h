// The application object: the program's title and identity, its default error handler, the
// guard every entry point runs through, and the three windows, created once in their order.
#pragma once

#include "app/default_error_handler.h"
#include "core/event_guard.h"
#include "widgets/message_presenter.h"

#include <QString>

#include <memory>

class QApplication;
class ConsoleWindow;
class AboutDialog;
class SettingsWindow;
class TaskbarOwner;

// Title, name, version and desktop identity; the first step after the toolkit is up.
void initialiseApplication(QApplication &application);

class Application
{
public:
    // Tests pass a recorder; the program shows real modal boxes.
    explicit Application(MessagePresenter *presenter = nullptr);
    ~Application();

    EventGuard &guard() { return guard_; }
    MessagePresenter &presenter() { return *presenter_; }

    // Creates the console window, the About dialog and the settings window, in that order.
    void createWindows();
    // The program's start: the console window alone. run() creates the About dialog and the
    // settings window once the console's first frame is out, and in any case before the first
    // input event of the program is handled or the menu opens either of them. Hidden windows
    // that were never shown have no window on the screen and nothing a screen reader can reach,
    // so no one can tell them from windows made before the console.
    void createConsoleWindow();
    // The About dialog and the settings window, in that order; nothing once they exist.
    void createRemainingWindows();
    ConsoleWindow *consoleWindow() const { return consoleWindow_; }
    AboutDialog *aboutDialog() const { return aboutDialog_; }
    SettingsWindow *settingsWindow() const { return settingsWindow_; }

    // Shows the main window and runs the event loop until it is closed.
    int run();

private:
    std::unique_ptr<TaskbarOwner> taskbarOwner_;
    std::unique_ptr<MessagePresenter> ownPresenter_;
    MessagePresenter *presenter_;
    std::unique_ptr<QObject> context_;
    DefaultErrorHandler errorHandler_;
    EventGuard guard_;
    // Each window's own: its failures' reports stand over it.
    EventGuard consoleGuard_;
    EventGuard settingsGuard_;
    ConsoleWindow *consoleWindow_ = nullptr;
    AboutDialog *aboutDialog_ = nullptr;
    SettingsWindow *settingsWindow_ = nullptr;
};
