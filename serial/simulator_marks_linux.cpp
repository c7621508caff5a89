/*
 * Writes, reads and judges the small text marks that tie a COMn link to the process that made it.
 * The text built from a mark is parsed back under the same four-line layout, so writer and reader
 * must change together. Judging goes from the mark file to the link's target and then to the live
 * process, stopping at the first step that settles the matter; the refusal text is built from that
 * verdict. Nothing is cached: each judgement looks at the file system and the process afresh.
 */
#include "serial/simulator_marks.h"

#include "serial/process_files.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>

#include <cerrno>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace SimulatorMarks {

namespace {

const QString MarkSuffix = QStringLiteral(".velmora-boardsim");
const QByteArray MarkHeader = QByteArrayLiteral("velmora-boardsim link");
constexpr int HighestNumber = 256;
constexpr qsizetype MaxMarkSize = 4096;

// Linux's majors of pseudo-terminal near ends (UNIX98_PTY_SLAVE_MAJOR and the seven after it).
constexpr unsigned FirstPtyMajor = 136;
constexpr unsigned LastPtyMajor = 143;

QString entryFor(const QString &folder, int number)
{
    return folder + QStringLiteral("/COM%1").arg(number);
}

// Accepts one spelling per number: "0" and "97" pass, "097", "+97" and an empty text do not. Ten
// digits at most always fit in a qint64, so the conversion needs no overflow check.
std::optional<qint64> decimal(const QByteArray &text)
{
    if (text.isEmpty() || text.size() > 10 || (text.size() > 1 && text.startsWith('0')))
        return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    return text.toLongLong();
}

// Its simulator runs and holds the terminal the link points at. A process of another user,
// whose open files cannot be read, made no link in this user's folder.
bool makerStandsBehind(const Mark &mark)
{
    if (ProcessFiles::startTime(pid_t(mark.pid)) != mark.started)
        return false;
    struct stat device
    {
    };
    if (::stat(QFile::encodeName(mark.device).constData(), &device) != 0 ||
        !S_ISCHR(device.st_mode))
        return false;
    // Only a definite Yes counts; any other answer leaves the maker unproven and the link is
    // judged Ended.
    return ProcessFiles::holdsDevice(pid_t(mark.pid), device.st_rdev) == ProcessFiles::Holding::Yes;
}

} // namespace

QString markPath(const QString &folder, int number)
{
    return folder + QStringLiteral("/.COM%1").arg(number) + MarkSuffix;
}

int markNumber(const QString &fileName)
{
    if (!fileName.startsWith(QStringLiteral(".COM")) || !fileName.endsWith(MarkSuffix))
        return 0;
    // For ".COM97.velmora-boardsim", 23 characters less 4 in front and 17 behind leave the two
    // digits "97".
    const QString digits = fileName.mid(4, fileName.size() - 4 - MarkSuffix.size());
    bool ok = false;
    const int number = digits.toInt(&ok);
    // ".COM0100" is no mark of COM100: only the spelling the simulator writes counts.
    if (!ok || number < 1 || number > HighestNumber || digits != QString::number(number))
        return 0;
    return number;
}

QByteArray markText(const Mark &mark)
{
    return MarkHeader + "\npid " + QByteArray::number(mark.pid) + "\nstarted " + mark.started +
           "\ndevice " + QFile::encodeName(mark.device) + '\n';
}

Mark ownMark(const QString &device)
{
    const qint64 pid = qint64(::getpid());
    return Mark{pid, ProcessFiles::startTime(pid_t(pid)), device};
}

std::optional<Mark> readMark(const QString &path)
{
    // A link, or a pipe that would keep the open waiting, is no mark.
    const QFileInfo info(path);
    QFile file(path);
    if (info.isSymLink() || !info.isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asking for one byte beyond the limit tells an oversized file from one of exactly 4096 bytes
    // without reading it all.
    const QByteArray text = file.read(MaxMarkSize + 1);
    if (text.size() > MaxMarkSize || !text.endsWith('\n'))
        return std::nullopt;
    // The final LF is dropped first, or split() would give a fifth, empty entry. A device name
    // holding an LF also makes more than four lines and is refused.
    const QList<QByteArray> lines = text.chopped(1).split('\n');
    if (lines.size() != 4 || lines.at(0) != MarkHeader || !lines.at(1).startsWith("pid ") ||
        !lines.at(2).startsWith("started ") || !lines.at(3).startsWith("device "))
        return std::nullopt;
    // Every field checked before any is taken.
    const std::optional<qint64> pid = decimal(lines.at(1).mid(4));
    const std::optional<qint64> started = decimal(lines.at(2).mid(8));
    const QString device = QFile::decodeName(lines.at(3).mid(7));
    if (!pid || *pid <= 0 || !started || !device.startsWith(QStringLiteral("/dev/")))
        return std::nullopt;
    // The start time stays as text, since it is compared byte for byte with what the process
    // reports.
    return Mark{*pid, lines.at(2).mid(8), device};
}

Judgement judge(const QString &folder, int number)
{
    const QString path = markPath(folder, number);
    // exists() follows links, so a dangling link in the mark's place would seem absent; asking
    // isSymLink() first makes it Invalid instead of Unmarked.
    if (!QFileInfo(path).isSymLink() && !QFileInfo::exists(path))
        return {};
    const std::optional<Mark> mark = readMark(path);
    if (!mark)
        return {Standing::Invalid, {}};
    const QFileInfo entry(entryFor(folder, number));
    // A COMn entry that is missing or is no link also ends here, before the process is looked at.
    if (!entry.isSymLink() || entry.symLinkTarget() != mark->device)
        return {Standing::Elsewhere, *mark};
    return {makerStandsBehind(*mark) ? Standing::Live : Standing::Ended, *mark};
}

bool isPseudoTerminal(const QString &device)
{
    static const QRegularExpression pattern(QStringLiteral("^/dev/pts/[0-9]+$"));
    if (!pattern.match(device).hasMatch())
        return false;
    struct stat info
    {
    };
    // lstat() keeps a symbolic link placed at this path from passing as the terminal it leads to.
    if (::lstat(QFile::encodeName(device).constData(), &info) != 0)
        return errno == ENOENT; // gone with its maker
    return S_ISCHR(info.st_mode) && major(info.st_rdev) >= FirstPtyMajor &&
           major(info.st_rdev) <= LastPtyMajor;
}

QString refusal(const QString &folder, int number)
{
    const Judgement judgement = judge(folder, number);
    switch (judgement.standing) {
    case Standing::Unmarked:
    case Standing::Live:
    case Standing::Elsewhere:
        return {};
    case Standing::Ended:
        return QStringLiteral("belongs to a board simulator that has ended (its link %1 to %2 is "
                              "left over; the simulator's next start removes it)")
            .arg(entryFor(folder, number), judgement.mark.device);
    case Standing::Invalid:
        return QStringLiteral("has a board simulator's mark that is not valid (%1); remove the "
                              "mark if the link is your own")
            .arg(markPath(folder, number));
    }
    return {};
}

} // namespace SimulatorMarks
