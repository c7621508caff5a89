// The program's entry point: no arguments, no settings, every window from its defaults.
#include "application.h"
#include "translations.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication toolkit(argc, argv);
    initialiseApplication(toolkit);
    installQtTranslations(toolkit);
    Application application;
    application.createWindows();
    return application.run();
}
