#include "serial/process_files.h"

#include <QFile>
#include <QList>

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>

namespace ProcessFiles {

namespace {

QByteArray procFolder(pid_t pid)
{
    return "/proc/" + QByteArray::number(pid);
}

} // namespace

bool isAlive(pid_t pid)
{
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

QByteArray startTime(pid_t pid)
{
    if (pid <= 0)
        return {};
    QFile stat(QFile::decodeName(procFolder(pid) + "/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // The command name in parentheses may hold blanks and parentheses of its own.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return {};
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Fields from the third on: the start time is the twentieth of them.
    return fields.size() > 19 ? fields.at(19) : QByteArray();
}

Holding holdsDevice(pid_t pid, dev_t device)
{
    const QByteArray folder = procFolder(pid) + "/fd";
    DIR *fds = ::opendir(folder.constData());
    if (!fds)
        return errno == ENOENT ? Holding::No : Holding::Unknown;
    // A folder that can be listed may still hold entries that cannot be followed (a process
    // of another user): then whether it holds the device cannot be told.
    Holding holding = Holding::No;
    while (const dirent *entry = ::readdir(fds)) {
        if (entry->d_name[0] == '.')
            continue;
        struct stat target
        {
        };
        const QByteArray path = folder + '/' + entry->d_name;
        if (::stat(path.constData(), &target) != 0) {
            if (errno == EACCES || errno == EPERM)
                holding = Holding::Unknown;
            continue;
        }
        if (S_ISCHR(target.st_mode) && target.st_rdev == device) {
            holding = Holding::Yes;
            break;
        }
    }
    ::closedir(fds);
    return holding;
}

QString userName(uid_t uid)
{
    char buffer[1024];
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

QString processUser(pid_t pid)
{
    struct stat info
    {
    };
    return ::stat(procFolder(pid).constData(), &info) == 0 ? userName(info.st_uid)
                                                           : QStringLiteral("?");
}

} // namespace ProcessFiles
