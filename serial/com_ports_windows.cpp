// COM names on Windows: the system's own device names.
#include "serial/com_ports.h"

namespace ComPorts {

QString devicePath(int portNumber)
{
    // The namespace prefix is what lets COM10 and above open like COM1 to COM9.
    return QStringLiteral("\\\\.\\") + portName(portNumber);
}

QString openRefusal(int)
{
    return {}; // no links there, so none left behind
}

QString openPath(int portNumber)
{
    return devicePath(portNumber);
}

QStringList devicePaths(int count)
{
    QStringList paths;
    for (int n = 1; n <= count; ++n)
        paths.append(devicePath(n));
    return paths;
}

} // namespace ComPorts
