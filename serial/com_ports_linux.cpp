// COM names on Linux: an override link in the user's folder, else the fixed table.
#include "serial/com_ports.h"

#include "serial/simulator_marks.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace ComPorts {

namespace {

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

} // namespace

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

QString openRefusal(int portNumber)
{
    if (!QFileInfo(overrideEntry(portNumber)).isSymLink())
        return {};
    return SimulatorMarks::refusal(overrideFolder(), portNumber);
}

QString openPath(int portNumber)
{
    const QFileInfo entry(overrideEntry(portNumber));
    const QString path = hasOverride(entry) ? entry.absoluteFilePath() : tableDevice(portNumber);
    if (path.isEmpty())
        return QString();
    return QFileInfo(path).canonicalFilePath();
}

} // namespace ComPorts
