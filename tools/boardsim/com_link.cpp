#include "tools/boardsim/com_link.h"

#include "serial/simulator_marks.h"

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

QString entryFor(const QString &folder, int number)
{
    return folder + QStringLiteral("/COM%1").arg(number);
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

// The links this program made whose maker is gone, and only those: a mark is judged whole
// before anything it says is used, and a link goes only when it still points where its mark
// says and that is a pseudo-terminal (which went with its maker), never a real port a user
// mapped. A mark that is not valid, or whose link was removed or repointed by someone else, goes
// alone; the link stays.
void removeStale(const QString &folder)
{
    const QStringList marks = QDir(folder).entryList({QStringLiteral(".COM*.velmora-boardsim")},
                                                     QDir::Files | QDir::System | QDir::Hidden);
    for (const QString &name : marks) {
        const int number = SimulatorMarks::markNumber(name);
        if (number == 0) // not a name the simulator writes: not ours to touch
            continue;
        const SimulatorMarks::Judgement judgement = SimulatorMarks::judge(folder, number);
        if (judgement.standing == SimulatorMarks::Standing::Live)
            continue;
        if (judgement.standing == SimulatorMarks::Standing::Ended &&
            SimulatorMarks::isPseudoTerminal(judgement.mark.device))
            QFile::remove(entryFor(folder, number));
        QFile::remove(SimulatorMarks::markPath(folder, number));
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

bool ComLink::prepare(int first, int count, QString *error)
{
    const QString folder = overrideFolder();
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("Cannot create the port folder %1.").arg(folder);
        return false;
    }
    const FolderLock lock(folder);
    removeStale(folder);
    if (first != 0) {
        for (int n = first; n < first + count; ++n) {
            if (!isFree(entryFor(folder, n))) {
                *error = QStringLiteral("COM%1 is already mapped (%2); choose another number "
                                        "with --com.")
                             .arg(n)
                             .arg(entryFor(folder, n));
                return false;
            }
        }
        return true;
    }
    int free = 0;
    for (int n = FirstAutomaticNumber; n <= HighestNumber; ++n)
        free += isFree(entryFor(folder, n)) ? 1 : 0;
    if (free >= count)
        return true;
    const QString range = rangeText(FirstAutomaticNumber, HighestNumber);
    const QString serialSides = count == 1 ? QStringLiteral("A serial side needs a free COM number")
                                           : QStringLiteral("%1 serial sides need as many free "
                                                            "COM numbers")
                                                 .arg(count);
    *error = QStringLiteral("%1, and %2 has %3 free in %4 (COM1 to COM%5 belong to the "
                            "machine's own serial devices); --no-serial plays the TCP sides only.")
                 .arg(serialSides, range)
                 .arg(free)
                 .arg(folder)
                 .arg(FirstAutomaticNumber - 1);
    return false;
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
    QSaveFile mark(SimulatorMarks::markPath(folder, chosen));
    if (!mark.open(QIODevice::WriteOnly) ||
        mark.write(SimulatorMarks::markText(SimulatorMarks::ownMark(device))) < 0 ||
        !mark.commit()) {
        QFile::remove(entryFor(folder, chosen));
        *error = QStringLiteral("Cannot mark the link %1.").arg(entryFor(folder, chosen));
        return false;
    }
    number_ = chosen;
    entry_ = entryFor(folder, chosen);
    device_ = device;
    return true;
}

void ComLink::detach()
{
    if (entry_.isEmpty())
        return;
    const QString folder = QFileInfo(entry_).absolutePath();
    {
        const FolderLock lock(folder);
        if (QFileInfo(entry_).symLinkTarget() == device_)
            QFile::remove(entry_);
        QFile::remove(SimulatorMarks::markPath(folder, number_));
    }
    entry_.clear();
    number_ = 0;
}

} // namespace BoardSim
