// The program's entry point: no arguments, no settings, every window from its defaults.
#include "application.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication toolkit(argc, argv);
    initialiseApplication(toolkit);
    Application application;
    application.createWindows();
    return application.run();
}
