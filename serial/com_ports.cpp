#include "serial/com_ports.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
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

#ifndef Q_OS_WIN

QString overrideEntry(int portNumber)
{
    return overrideFolder() + u'/' + portName(portNumber);
}

// An override entry counts even when its target is missing: a user who pointed COMn somewhere
// expects that device or an error, never a silent fall-back to the table.
bool hasOverride(const QFileInfo &entry)
{
    return entry.isSymLink() || entry.exists();
}

// What the user sees for an override entry: where its link points, or the entry itself.
QString overrideDevice(const QFileInfo &entry)
{
    if (!entry.isSymLink())
        return entry.absoluteFilePath();
    const QString target = entry.symLinkTarget();
    return target.isEmpty() ? entry.absoluteFilePath() : target;
}

#endif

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
    for (const TableRange &range : Table) {
        if (portNumber >= range.first && portNumber < range.first + RangeSize)
            return QString::fromLatin1(range.devicePrefix) +
                   QString::number(portNumber - range.first);
    }
    return QString();
}

#ifdef Q_OS_WIN

QString devicePath(int portNumber)
{
    // The namespace prefix is what lets COM10 and above open like COM1 to COM9.
    return QStringLiteral("\\\\.\\") + portName(portNumber);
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

#else

QString devicePath(int portNumber)
{
    const QFileInfo entry(overrideEntry(portNumber));
    return hasOverride(entry) ? overrideDevice(entry) : tableDevice(portNumber);
}

QStringList devicePaths(int count)
{
    // One listing of the folder rather than a look for each of the numbers; broken links are
    // listed too (as system entries), since they count as overrides.
    QHash<QString, QFileInfo> overrides;
    const QDir folder(overrideFolder());
    for (const QFileInfo &entry : folder.entryInfoList(QDir::AllEntries | QDir::System |
                                                       QDir::Hidden | QDir::NoDotAndDotDot))
        overrides.insert(entry.fileName(), entry);
    QStringList paths;
    paths.reserve(count);
    for (int n = 1; n <= count; ++n) {
        const auto found = overrides.constFind(portName(n));
        paths.append(found == overrides.cend() ? tableDevice(n) : overrideDevice(*found));
    }
    return paths;
}

QString openPath(int portNumber)
{
    const QFileInfo entry(overrideEntry(portNumber));
    const QString path = hasOverride(entry) ? entry.absoluteFilePath() : tableDevice(portNumber);
    if (path.isEmpty())
        return QString();
    return QFileInfo(path).canonicalFilePath();
}

#endif

} // namespace ComPorts
