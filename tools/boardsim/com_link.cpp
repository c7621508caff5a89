/*
 * Claims and releases COM numbers as symbolic links in one folder, each with a mark file that
 * tells later runs who made it. prepare() clears out dead links and checks that enough numbers are
 * free, attach() makes the link and then its mark, and detach() removes both. All three work under
 * the same folder lock, and a mark counts as live only while its process id and start time both
 * still match a running process.
 */
#include "tools/boardsim/com_link.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace BoardSim {

namespace {

const QString MarkSuffix = QStringLiteral(".velmora-boardsim");
const QByteArray MarkHeader = QByteArrayLiteral("velmora-boardsim link");

QString entryFor(const QString &folder, int number)
{
    return folder + QStringLiteral("/COM%1").arg(number);
}

QString markFor(const QString &folder, int number)
{
    return folder + QStringLiteral("/.COM%1").arg(number) + MarkSuffix;
}

// The kernel's start time of a process (field 22 of its stat line), which tells a living maker
// from a later process given the same id; empty when there is no such process.
QByteArray startTimeOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // The command name in parentheses may hold blanks and parentheses of its own.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return {};
    // Skipping ") " puts field 3 at index 0, so field n sits at index n - 3 and field 22 at index
    // 19.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Fields from the third on: the start time is the twentieth of them.
    return fields.size() > 19 ? fields.at(19) : QByteArray();
}

// The process id alone could be reused, so it is paired with the start time; device is the target
// the link had when it was made.
struct Mark
{
    qint64 pid = 0;
    QByteArray started;
    QString device;
};

// readMark() expects these four lines in this order with these exact prefixes, so change the two
// together.
QByteArray markText(const Mark &mark)
{
    return MarkHeader + "\npid " + QByteArray::number(mark.pid) + "\nstarted " + mark.started +
           "\ndevice " + mark.device.toLocal8Bit() + '\n';
}

bool readMark(const QString &path, Mark *mark)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = file.read(4096).split('\n');
    // The line count is tested first, because at(3) needs a fourth line. The offsets 4, 8 and 7
    // below are the lengths of the prefixes.
    if (lines.size() < 4 || lines.at(0) != MarkHeader || !lines.at(1).startsWith("pid ") ||
        !lines.at(2).startsWith("started ") || !lines.at(3).startsWith("device "))
        return false;
    bool number = false;
    mark->pid = lines.at(1).mid(4).toLongLong(&number);
    mark->started = lines.at(2).mid(8);
    mark->device = QString::fromLocal8Bit(lines.at(3).mid(7));
    return number && mark->pid > 0 && !mark->started.isEmpty() && !mark->device.isEmpty();
}

Mark ownMark(const QString &device)
{
    const qint64 pid = qint64(::getpid());
    return Mark{pid, startTimeOf(pid), device};
}

// If process 500 dies and the id goes to another program, the start times differ and the mark
// counts as dead.
bool isOwnersAlive(const Mark &mark)
{
    const QByteArray started = startTimeOf(mark.pid);
    return !started.isEmpty() && started == mark.started;
}

// Nothing at all under the name: not a link (dangling or not), not a file.
bool isFree(const QString &entry)
{
    const QFileInfo info(entry);
    // exists() follows a link and is false for a dangling one, so isSymLink() has to be asked as
    // well.
    return !info.isSymLink() && !info.exists();
}

// Held while links are claimed or cleaned up; the kernel lets go of it should the process die.
class FolderLock
{
public:
    // The lock belongs to this one opening of the file, so a second FolderLock on the same folder
    // would wait for the first even within one process. Never nest them. O_CLOEXEC keeps a started
    // program from inheriting the descriptor and holding the lock on.
    explicit FolderLock(const QString &folder)
    {
        fd_ = ::open(
            QFile::encodeName(folder + QStringLiteral("/.velmora-boardsim.lock")).constData(),
            O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0)
            return;
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FolderLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor twice and let go of the lock early.
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

private:
    int fd_ = -1;
};

// The links this program made whose maker is gone; a mark whose link was removed or repointed
// by someone else goes too, the link itself stays.
void removeStale(const QString &folder)
{
    // The mark names begin with a dot, so the listing needs QDir::Hidden to find them.
    const QStringList marks =
        QDir(folder).entryList({QStringLiteral(".COM*") + MarkSuffix}, QDir::Files | QDir::Hidden);
    for (const QString &name : marks) {
        bool numbered = false;
        // Cuts off ".COM", four characters, and the suffix, leaving "97" for COM97.
        const int number = name.mid(4, name.size() - 4 - MarkSuffix.size()).toInt(&numbered);
        if (!numbered)
            continue;
        const QString markPath = folder + u'/' + name;
        Mark mark;
        if (readMark(markPath, &mark) && isOwnersAlive(mark))
            continue;
        const QString entry = entryFor(folder, number);
        // A mark too damaged to name a device leaves it empty, which matches no link target, so
        // only the mark goes. The link is removed before the mark: a process that died in between
        // would leave a mark the next run can still clean up, not a link nobody owns.
        if (QFileInfo(entry).isSymLink() && QFileInfo(entry).symLinkTarget() == mark.device)
            QFile::remove(entry);
        QFile::remove(markPath);
    }
}

QString rangeText(int first, int last)
{
    return first == last ? QStringLiteral("COM%1").arg(first)
                         : QStringLiteral("COM%1 to COM%2").arg(first).arg(last);
}

} // namespace

QString ComLink::overrideFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/VelmoraBoardTool/ports");
}

QString ComLink::prepare(int first, int count)
{
    const QString folder = overrideFolder();
    if (!QDir().mkpath(folder))
        return QStringLiteral("Cannot create the port folder %1.").arg(folder);
    // The folder has to exist by now, as the lock file lives in it. Stale links are removed before
    // counting so that they do not use up numbers.
    const FolderLock lock(folder);
    removeStale(folder);
    if (first != 0) {
        // With first 97 and count 3 this checks COM97, COM98 and COM99, and one taken number
        // refuses them all.
        for (int n = first; n < first + count; ++n) {
            if (!isFree(entryFor(folder, n)))
                return QStringLiteral("COM%1 is already mapped (%2); choose another number with "
                                      "--com.")
                    .arg(n)
                    .arg(entryFor(folder, n));
        }
        return {};
    }
    int free = 0;
    // The free numbers among the 160 from 97 to 256 need not be adjacent. The lock ends with this
    // function, so this is a check and not a reservation; attach() makes the claim.
    for (int n = FirstAutomaticNumber; n <= HighestNumber; ++n)
        free += isFree(entryFor(folder, n)) ? 1 : 0;
    if (free >= count)
        return {};
    const QString range = rangeText(FirstAutomaticNumber, HighestNumber);
    const QString serialSides = count == 1 ? QStringLiteral("A serial side needs a free COM number")
                                           : QStringLiteral("%1 serial sides need as many free "
                                                            "COM numbers")
                                                 .arg(count);
    return QStringLiteral("%1, and %2 has %3 free in %4 (COM1 to COM%5 belong to the machine's "
                          "own serial devices); --no-serial plays the TCP sides only.")
        .arg(serialSides, range)
        .arg(free)
        .arg(folder)
        .arg(FirstAutomaticNumber - 1);
}

bool ComLink::attach(int number, const QString &device, QString *error)
{
    const QString folder = overrideFolder();
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("Cannot create the port folder %1.").arg(folder);
        return false;
    }
    const FolderLock lock(folder);
    const QByteArray target = QFile::encodeName(device);
    int chosen = 0;
    // symlink() itself is the claim: it never replaces what is there.
    for (int n = number == 0 ? FirstAutomaticNumber : number;
         chosen == 0 && n <= (number == 0 ? HighestNumber : number); ++n) {
        // Fails on a name that is taken, even by a dangling link, and the loop then moves on. A
        // number that was asked for gets this one try.
        if (::symlink(target.constData(), QFile::encodeName(entryFor(folder, n)).constData()) == 0)
            chosen = n;
    }
    if (chosen == 0) {
        *error = number == 0
                     ? QStringLiteral("Every number from %1 is mapped in %2.")
                           .arg(rangeText(FirstAutomaticNumber, HighestNumber), folder)
                     : QStringLiteral("COM%1 is already mapped (%2); choose another number with "
                                      "--com.")
                           .arg(number)
                           .arg(entryFor(folder, number));
        return false;
    }
    // QSaveFile puts the mark in place only on commit(), so a reader never finds half of one.
    QSaveFile mark(markFor(folder, chosen));
    if (!mark.open(QIODevice::WriteOnly) || mark.write(markText(ownMark(device))) < 0 ||
        !mark.commit()) {
        // Without its mark the link could never be recognised as stale, so it is taken back.
        QFile::remove(entryFor(folder, chosen));
        *error = QStringLiteral("Cannot mark the link %1.").arg(entryFor(folder, chosen));
        return false;
    }
    // Set only once link and mark both exist, so detach() after a failed attach() does nothing.
    number_ = chosen;
    entry_ = entryFor(folder, chosen);
    device_ = device;
    return true;
}

void ComLink::detach()
{
    if (entry_.isEmpty())
        return;
    // Taken from the link itself, so the clean-up happens in the folder where the link was made.
    const QString folder = QFileInfo(entry_).absolutePath();
    {
        const FolderLock lock(folder);
        if (QFileInfo(entry_).symLinkTarget() == device_)
            QFile::remove(entry_);
        QFile::remove(markFor(folder, number_));
    }
    // An empty entry_ makes a repeated call, such as the one from the destructor, do nothing.
    entry_.clear();
    number_ = 0;
}

} // namespace BoardSim
