/*
 * Names ports and maps their numbers to Linux device paths through three adjoining ranges of 32
 * numbers.
 */
#include "serial/com_ports.h"

#include <QStandardPaths>

namespace ComPorts {

namespace {

struct TableRange
{
    int first;
    const char *devicePrefix;
};

// Thirty-two numbers for each family of device.
constexpr int RangeSize = 32;
constexpr TableRange Table[] = {
    {1, "/dev/ttyS"},
    {33, "/dev/ttyUSB"},
    {65, "/dev/ttyACM"},
};

} // namespace

QString portName(int portNumber)
{
    return QStringLiteral("COM%1").arg(portNumber);
}

QString overrideFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/VelmoraBoardTool/ports");
}

QString tableDevice(int portNumber)
{
    // Port 34 falls in the range starting at 33 and gives /dev/ttyUSB1; numbers below 1 or above
    // 96 match no range and give an empty text.
    for (const TableRange &range : Table) {
        if (portNumber >= range.first && portNumber < range.first + RangeSize)
            return QString::fromLatin1(range.devicePrefix) +
                   QString::number(portNumber - range.first);
    }
    return QString();
}

} // namespace ComPorts
