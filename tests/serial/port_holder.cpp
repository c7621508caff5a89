// A program that opens a COM port through the serial link and holds it until it is ended: the
// tests end it with a signal and look at what it leaves behind.
//
// Usage: port-holder COM-NUMBER. Prints "open" once the port is open.
#include "core/event_guard.h"
#include "serial/serial_link.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    EventGuard guard([](const QString &message) {
        std::fprintf(stderr, "port holder: %s\n", qPrintable(message));
    });
    SerialLink link(guard);
    try {
        link.open(std::atoi(argv[1]));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "port holder: %s\n", e.what());
        return 1;
    }
    std::printf("open\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
