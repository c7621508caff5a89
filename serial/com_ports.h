// Which device a port number ("COMn") opens on this machine.
//
// Windows opens COMn through the device namespace. Linux has no COMn devices, so a fixed table
// maps the numbers onto the usual serial, USB-serial and ACM devices, and a symbolic link named
// COMn in the user's override folder ($XDG_DATA_HOME/VelmoraBoardTool/ports) takes precedence,
// the way Linux users already map COM ports for Windows programs.
#pragma once

#include <QString>
#include <QStringList>

namespace ComPorts {

// "COM" followed by the number in decimal.
QString portName(int portNumber);

// The folder whose COMn links override the fixed table (Linux only).
QString overrideFolder();

// The device the table gives for the number, or an empty text when it gives none.
QString tableDevice(int portNumber);

// The device path as the user should see it (the override link's target, or the table's entry);
// empty when the number has no device.
QString devicePath(int portNumber);

// The device paths of COM1 to COMcount, each as devicePath() gives it, the override folder read
// once for all of them.
QStringList devicePaths(int count);

// Why the number must not be opened, said to follow its name, or empty when it may: on Linux, an
// override link the board simulator made and left behind when it ended (see
// serial/simulator_marks.h), which may point at another program's terminal by now.
QString openRefusal(int portNumber);

// The device to open, with every symbolic link resolved so that locks taken on it agree with
// other programs that open the same device by its own name; empty when there is none.
QString openPath(int portNumber);

} // namespace ComPorts
