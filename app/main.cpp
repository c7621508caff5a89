// The program's entry point: no arguments, no settings, every window from its defaults.
#include "app/application.h"
#include "app/desktop_session.h"
#include "app/running_mark.h"
#include "app/startup_timing.h"
#include "app/translations.h"

#include <QApplication>

#include <cstdio>
#include <optional>

int main(int argc, char *argv[])
{
    StartupTiming::mark("main");
    if (const QString missing = DesktopSession::missingHere(argc, argv); !missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", missing.toLocal8Bit().constData());
        return 1;
    }
    const RunningMark running;
    std::optional<DesktopSession::StartWatch> watch(std::in_place);
    QApplication toolkit(argc, argv);
    watch.reset();
    StartupTiming::mark("toolkit");
    initialiseApplication(toolkit);
    installQtTranslations(toolkit);
    StartupTiming::mark("application");
    Application application;
    // The About dialog and the settings window follow the console's first frame.
    application.createConsoleWindow();
    return application.run();
}
