#include "tools/boardsim/com_link.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace BoardSim {

QString ComLink::overrideFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/VelmoraBoardTool/ports");
}

bool ComLink::isFree(const QString &entry)
{
    const QFileInfo info(entry);
    if (!info.isSymLink())
        return !info.exists();
    // A dangling link to a pseudo-terminal is what a killed simulator leaves behind.
    return !info.exists() && info.symLinkTarget().startsWith(QStringLiteral("/dev/pts/"));
}

bool ComLink::attach(int number, const QString &device, QString *error)
{
    const QString folder = overrideFolder();
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("Cannot create the port folder %1.").arg(folder);
        return false;
    }
    const auto entryFor = [&folder](int n) { return folder + QStringLiteral("/COM%1").arg(n); };
    int chosen = number;
    for (int n = FirstAutomaticNumber; chosen == 0 && n <= HighestNumber; ++n) {
        if (isFree(entryFor(n)))
            chosen = n;
    }
    if (chosen == 0) {
        *error = QStringLiteral("Every COM number from 1 to %1 is mapped in %2.")
                     .arg(HighestNumber)
                     .arg(folder);
        return false;
    }
    const QString entry = entryFor(chosen);
    if (!isFree(entry)) {
        *error = QStringLiteral("COM%1 is already mapped (%2); choose another number with --com.")
                     .arg(chosen)
                     .arg(entry);
        return false;
    }
    QFile::remove(entry);
    if (!QFile::link(device, entry)) {
        *error = QStringLiteral("Cannot create the link %1.").arg(entry);
        return false;
    }
    number_ = chosen;
    entry_ = entry;
    device_ = device;
    return true;
}

void ComLink::detach()
{
    if (entry_.isEmpty())
        return;
    if (QFileInfo(entry_).symLinkTarget() == device_)
        QFile::remove(entry_);
    entry_.clear();
    number_ = 0;
}

} // namespace BoardSim
