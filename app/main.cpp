// The program's entry point: no arguments, no settings, every window from its defaults.
#include "app/application.h"
#include "app/running_mark.h"
#include "app/startup_timing.h"
#include "app/translations.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    StartupTiming::mark("main");
    const RunningMark running;
    QApplication toolkit(argc, argv);
    StartupTiming::mark("toolkit");
    initialiseApplication(toolkit);
    installQtTranslations(toolkit);
    StartupTiming::mark("application");
    Application application;
    // The About dialog and the settings window follow the console's first frame.
    application.createConsoleWindow();
    return application.run();
}
