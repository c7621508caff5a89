// The serial link against real pseudo-terminals attached as COM ports.
#include "core/event_guard.h"
#include "protocol/failure.h"
#include "serial/com_ports.h"
#include "serial/process_files.h"
#include "serial/serial_device.h"
#include "serial/serial_link.h"
#include "tests/support/pty_board.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A long wait bound for conditions: slow machines are fine, a hang is still caught.
constexpr int Patience = 10000;

struct Recorder
{
    QStringList events;
    QStringList failures;
    EventGuard guard{[this](const QString &message) { failures.append(message); }};
};

std::unique_ptr<SerialLink> makeLink(Recorder &recorder)
{
    auto link = std::make_unique<SerialLink>(recorder.guard);
    link->onOpened = [&recorder] { recorder.events.append(u"open"_s); };
    link->onClosed = [&recorder] { recorder.events.append(u"close"_s); };
    return link;
}

// Each line event is recorded as the bytes it carried, every line with its LF again; then
// afterEach, if given, runs.
void readOnEachLineEvent(SerialLink &link, QList<QByteArray> &reads,
                         std::function<void()> afterEach = {})
{
    link.onLines = [&reads, afterEach = std::move(afterEach)](const QList<QByteArray> &lines,
                                                              const QList<bool> &) {
        QByteArray read;
        for (const QByteArray &line : lines)
            read += line + '\n';
        reads.append(read);
        if (afterEach)
            afterEach();
    };
}

// Runs the event loop a bounded number of turns, for checks that something does not happen.
void spinEventLoop()
{
    for (int i = 0; i < 200; ++i)
        QCoreApplication::processEvents();
}

bool throwsFailure(const std::function<void()> &call, QString *text = nullptr)
{
    try {
        call();
    } catch (const Failure &failure) {
        if (text)
            *text = failure.text();
        return true;
    }
    return false;
}

QString lockFolder()
{
    return u"/var/lock"_s;
}

QString lockPathOf(const PtyBoard &board)
{
    return lockFolder() + u"/LCK.."_s + board.devicePath().mid(5).replace(u'/', u'_');
}

QString userOf(uid_t uid)
{
    const passwd *entry = ::getpwuid(uid);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(uid);
}

QString processUserOf(qint64 pid)
{
    struct stat info
    {
    };
    return ::stat(QByteArray("/proc/" + QByteArray::number(pid)).constData(), &info) == 0
               ? userOf(info.st_uid)
               : QString();
}

// Runs the port holder on the port as the user nobody and returns what it said on its way out,
// or a null text when this machine cannot run it so (not root, or no way to become nobody).
QString holderAsNobody(int portNumber, const QString &devicePath)
{
    if (geteuid() != 0)
        return {};
    // The test's own folders may lie under one that only root may enter (a clone in a folder made
    // by mktemp): nobody finds the port through a COM link of its own, in a folder it may enter.
    QTemporaryDir data(QDir::tempPath() + u"/vbt-nobody-XXXXXX"_s);
    const QString ports = data.filePath(u"VelmoraBoardTool/ports"_s);
    if (!data.isValid() || !QDir().mkpath(ports) ||
        !QFile::link(devicePath, ports + u"/COM"_s + QString::number(portNumber)))
        return {};
    for (const QString &folder : {data.path(), data.filePath(u"VelmoraBoardTool"_s), ports})
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    QProcess holder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_DATA_HOME"_s, data.path());
    holder.setProcessEnvironment(environment);
    holder.start(u"setpriv"_s, {u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s,
                                QStringLiteral(VBT_PORT_HOLDER), QString::number(portNumber)});
    if (!holder.waitForFinished(Patience) || holder.exitStatus() != QProcess::NormalExit ||
        holder.exitCode() != 1)
        return {};
    return QString::fromLocal8Bit(holder.readAllStandardError()).trimmed();
}

} // namespace

class TestSerialLink : public QObject
{
    Q_OBJECT

private slots:
    void opensWithTheFixedLineSettings();
    void closesOnceAndReopens();
    void failedOpenRaisesNothing_data();
    void failedOpenRaisesNothing();
    void locksCountWhileTheirOwnerHoldsTheDevice_data();
    void locksCountWhileTheirOwnerHoldsTheDevice();
    void ownLockGoesWithTheProgramOnASignal_data();
    void ownLockGoesWithTheProgramOnASignal();
    void refusesAnUnprivilegedOpenWhileHeld();
    void ownLockInTheClassicForm();
    void unreadableLockKeepsThePortClosed();
    void lockVariantsAndWhatTheySay_data();
    void lockVariantsAndWhatTheySay();
    void raisesLineReceivedOnlyForCompleteLines();
    void gathersLinesThatStreamIn();
    void unpacedRaisesEachLineAsItsReadBringsIt();
    void sendsInOrder();
    void oversizedSendFailsAfterTheWaitAndSendsNothing();
    void fullQueueRefusesASendAndKeepsTheRest();
    void lostDeviceIsReleasedAndReportedOnce();
    void destructionRaisesNoClosedEvent();
    void failingOpenOrCloseHandlerLeavesTheCallDone_data();
    void failingOpenOrCloseHandlerLeavesTheCallDone();
    void failingLinesHandlerIsReportedAndLinesGoOn();
};

void TestSerialLink::opensWithTheFixedLineSettings()
{
    PtyBoard board(107);
    QVERIFY(board.isValid());
    Recorder recorder;
    auto link = makeLink(recorder);

    link->open(107);
    QCOMPARE(recorder.events, QStringList{u"open"_s});
    QVERIFY(link->isOpen());
    QCOMPARE(link->deviceName(), u"COM107"_s);

    const termios t = board.settings();
    QCOMPARE(cfgetospeed(&t), speed_t(B115200));
    QCOMPARE(cfgetispeed(&t), speed_t(B115200));
    QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    QVERIFY(t.c_cflag & CLOCAL);
    QVERIFY(t.c_cflag & CREAD);
    QCOMPARE(t.c_iflag & (IXON | IXOFF | IXANY | INPCK | ISTRIP | ICRNL | IGNCR | INLCR),
             tcflag_t(0));
    // Raw both ways: what is sent arrives byte for byte, nothing echoes back.
    QCOMPARE(t.c_oflag & OPOST, tcflag_t(0));
    QCOMPARE(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), tcflag_t(0));
    QVERIFY(recorder.failures.isEmpty());
}

void TestSerialLink::closesOnceAndReopens()
{
    PtyBoard board(108);
    QVERIFY(board.isValid());
    Recorder recorder;
    auto link = makeLink(recorder);

    link->close(); // closed: nothing at all
    QVERIFY(recorder.events.isEmpty());
    link->open(108);
    QVERIFY(board.exclusiveMode());
    link->close();
    link->close();
    QCOMPARE(recorder.events, (QStringList{u"open"_s, u"close"_s}));
    QVERIFY(!link->isOpen());
    QCOMPARE(board.openCount(), 1); // the device is released: only the board's own descriptor
    // The far side still holds the terminal, and its exclusive mode would stay with it: an
    // ordinary user (root is exempt) could then never open the port again.
    QVERIFY(!board.exclusiveMode());

    link->open(108);
    QCOMPARE(recorder.events, (QStringList{u"open"_s, u"close"_s, u"open"_s}));
    QVERIFY(board.write("LI1\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(link->pendingInput(), qsizetype(5), Patience);
}

void TestSerialLink::failedOpenRaisesNothing_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("no device for the number") << u"none"_s;
    QTest::newRow("override pointing nowhere") << u"dangling"_s;
    QTest::newRow("held by another link") << u"held"_s;
    QTest::newRow("device locked by another program") << u"flocked"_s;
    QTest::newRow("already open") << u"twice"_s;
}

void TestSerialLink::failedOpenRaisesNothing()
{
    QFETCH(QString, situation);
    PtyBoard board(109);
    QVERIFY(board.isValid());
    Recorder recorder;
    auto link = makeLink(recorder);
    Recorder otherRecorder;
    auto other = makeLink(otherRecorder);
    int portNumber = 9;
    int foreignFd = -1;
    const auto closeForeign = qScopeGuard([&] {
        if (foreignFd >= 0)
            ::close(foreignFd);
    });

    if (situation == u"none"_s) {
        portNumber = 200; // neither the table nor the override folder has one
    } else if (situation == u"dangling"_s) {
        portNumber = 201;
        QVERIFY(QFile::link(u"/nonexistent/device"_s, ComPorts::overrideFolder() + u"/COM201"_s));
    } else if (situation == u"held"_s) {
        other->open(109);
    } else if (situation == u"flocked"_s) {
        foreignFd = ::open(QFile::encodeName(board.devicePath()).constData(), O_RDWR | O_NOCTTY);
        QVERIFY(foreignFd >= 0);
        QVERIFY(::flock(foreignFd, LOCK_EX | LOCK_NB) == 0);
    } else {
        link->open(109);
        recorder.events.clear();
    }

    QVERIFY(throwsFailure([&] { link->open(portNumber); }));
    QVERIFY(recorder.events.isEmpty());
    QCOMPARE(link->isOpen(), situation == u"twice"_s);
    QFile::remove(ComPorts::overrideFolder() + u"/COM201"_s);
}

void TestSerialLink::locksCountWhileTheirOwnerHoldsTheDevice_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("opens");

    // A terminal program that holds the device, however long ago it locked it.
    QTest::newRow("owner holds the device, locked an hour ago") << u"holding"_s << 3600 << false;
    QTest::newRow("owner holds the device, locked just now") << u"holding"_s << 0 << false;
    // A crashed program's lock whose number now belongs to an unrelated program.
    QTest::newRow("live owner without the device") << u"unrelated"_s << 3600 << true;
    // ... unless the lock is so young that its owner may be opening the device right now.
    QTest::newRow("live owner without the device, locked just now") << u"unrelated"_s << 0 << false;
    QTest::newRow("owner gone") << u"gone"_s << 3600 << true;
    QTest::newRow("owner gone, locked just now") << u"gone"_s << 0 << true;
}

void TestSerialLink::locksCountWhileTheirOwnerHoldsTheDevice()
{
    QFETCH(QString, owner);
    QFETCH(int, ageSeconds);
    QFETCH(bool, opens);
    PtyBoard board(110);
    QVERIFY(board.isValid());
    if (!QFileInfo(lockFolder()).isWritable())
        QSKIP("the system lock folder is not writable here");

    QProcess program;
    program.setProgram(u"sleep"_s);
    program.setArguments({u"30"_s});
    if (owner == u"holding"_s)
        program.setStandardInputFile(board.devicePath()); // open for as long as it runs
    if (owner == u"gone"_s)
        program.setArguments({u"0"_s});
    program.start();
    QVERIFY(program.waitForStarted(Patience));
    const qint64 pid = program.processId();
    if (owner == u"gone"_s)
        QVERIFY(program.waitForFinished(Patience));
    const auto stop = qScopeGuard([&] {
        program.kill();
        program.waitForFinished(Patience);
    });

    // The lock in the usual form of terminal programs: the process number in ten columns.
    const QString lockPath =
        lockFolder() + u"/LCK.."_s + board.devicePath().mid(5).replace(u'/', u'_');
    const QByteArray content = QByteArray::number(pid).rightJustified(10, ' ') + '\n';
    QFile lock(lockPath);
    QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    lock.write(content);
    QVERIFY(lock.flush()); // or closing would write it, and make it new again
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                             QFileDevice::FileModificationTime));
    lock.close();
    const auto removeLock = qScopeGuard([&] { QFile::remove(lockPath); });

    Recorder recorder;
    auto link = makeLink(recorder);
    QCOMPARE(!throwsFailure([&] { link->open(110); }), opens);
    QCOMPARE(link->isOpen(), opens);
    if (opens) {
        QCOMPARE(recorder.events, QStringList{u"open"_s});
        link->close();
        QVERIFY(!QFile::exists(lockPath)); // the stale lock went, and ours with the port
        return;
    }
    QVERIFY(recorder.events.isEmpty());
    // Never taken away from its owner.
    QFile kept(lockPath);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), content);

    // Once its owner has ended, the lock is stale.
    program.kill();
    QVERIFY(program.waitForFinished(Patience));
    link->open(110);
    QCOMPARE(recorder.events, QStringList{u"open"_s});
}

void TestSerialLink::ownLockGoesWithTheProgramOnASignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGQUIT") << int(SIGQUIT);
}

void TestSerialLink::ownLockGoesWithTheProgramOnASignal()
{
    QFETCH(int, signal);
    struct sigaction inherited
    {
    };
    ::sigaction(signal, nullptr, &inherited);
    if (!(inherited.sa_flags & SA_SIGINFO) && inherited.sa_handler == SIG_IGN)
        QSKIP("the signal is ignored here (say under nohup), and so in the program started");
    PtyBoard board(119);
    QVERIFY(board.isValid());
    const QString lockPath =
        lockFolder() + u"/LCK.."_s + board.devicePath().mid(5).replace(u'/', u'_');

    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QStringLiteral(VBT_PORT_HOLDER), {u"119"_s});
    QVERIFY(holder.waitForStarted(Patience));
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += holder.readAllStandardOutput()).contains("open") ||
                                 holder.state() == QProcess::NotRunning,
                             Patience);
    QCOMPARE(holder.state(), QProcess::Running);
    QFile lock(lockPath);
    if (!lock.open(QIODevice::ReadOnly))
        QSKIP("no lock file was taken here (no lock folder is writable)");
    QCOMPARE(lock.readLine().trimmed(), QByteArray::number(holder.processId()));
    lock.close();

    ::kill(pid_t(holder.processId()), signal);
    // The program still ends by the signal, as it did before, and leaves no lock behind.
    QVERIFY(holder.waitForFinished(Patience));
    QCOMPARE(holder.exitStatus(), QProcess::CrashExit);
    QVERIFY(!QFile::exists(lockPath));
    QVERIFY(!board.exclusiveMode()); // or no ordinary user could open it again

    Recorder recorder;
    auto link = makeLink(recorder);
    link->open(119);
    QVERIFY(link->isOpen());
}

void TestSerialLink::ownLockInTheClassicForm()
{
    if (!QFileInfo(lockFolder()).isWritable())
        QSKIP("the system lock folder is not writable here");
    PtyBoard board(112);
    QVERIFY(board.isValid());
    const QString lockPath =
        lockFolder() + u"/LCK.."_s + board.devicePath().mid(5).replace(u'/', u'_');
    Recorder recorder;
    auto link = makeLink(recorder);
    link->open(112);
    // What other serial programs read: the process number in ten columns and a line end.
    QFile lock(lockPath);
    QVERIFY(lock.open(QIODevice::ReadOnly));
    QCOMPARE(lock.readAll(),
             QByteArray::number(QCoreApplication::applicationPid()).rightJustified(10, ' ') + '\n');
    lock.close();
    link->close();
    QVERIFY(!QFile::exists(lockPath));
}

void TestSerialLink::unreadableLockKeepsThePortClosed()
{
    if (!QFileInfo(lockFolder()).isWritable())
        QSKIP("the system lock folder is not writable here");
    PtyBoard board(113);
    QVERIFY(board.isValid());
    const QString lockPath =
        lockFolder() + u"/LCK.."_s + board.devicePath().mid(5).replace(u'/', u'_');
    // A lock just made whose owner cannot be told yet is left as it is, and the port to whoever
    // holds it: its writer may not have written its number yet.
    QFile lock(lockPath);
    QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    lock.write("held by someone\n");
    lock.close();
    const auto removeLock = qScopeGuard([&] { QFile::remove(lockPath); });
    Recorder recorder;
    auto link = makeLink(recorder);
    QVERIFY(throwsFailure([&] { link->open(113); }));
    QVERIFY(!link->isOpen());
    QVERIFY(recorder.events.isEmpty());
    QVERIFY(QFile::exists(lockPath));
    QCOMPARE(board.openCount(), 1);
}

void TestSerialLink::lockVariantsAndWhatTheySay_data()
{
    QTest::addColumn<QString>("variant");
    QTest::addColumn<int>("ageSeconds");
    // Empty: the port opens and the stale lock has gone. Else the failure's text, with %lock,
    // %pid, %user (of the process) and %me (this user) filled in.
    QTest::addColumn<QString>("refusal");

    const QString inUse = u"COM114 is in use by process %pid of user %user, lock %lock"_s;
    QTest::newRow("holder that has the device open") << u"holding"_s << 3600 << inUse;
    // No decimal number in it: stale, once its writer has had time to write it.
    QTest::newRow("empty, an hour old") << u"empty"_s << 3600 << QString();
    QTest::newRow("empty, just made")
        << u"empty"_s << 0
        << u"COM114 is being locked by another program (%lock holds no process number yet)"_s;
    QTest::newRow("a live process's number in binary") << u"binary"_s << 3600 << QString();
    QTest::newRow("text that is no number") << u"text"_s << 3600 << QString();
    QTest::newRow("number zero") << u"zero"_s << 3600 << QString();
    QTest::newRow("a process that has ended") << u"gone"_s << 3600 << QString();
    // Whoever may follow its open files reads that it does not hold the device; anyone else
    // (a normal user, or root in a container that hides init's files) cannot tell, and names it.
    const bool initReadable = ProcessFiles::holdsDevice(1, 0) == ProcessFiles::Holding::No;
    QTest::newRow("process 1") << u"init"_s << 3600 << (initReadable ? QString() : inUse);
    QTest::newRow("a directory in the lock's place")
        << u"directory"_s << 3600
        << u"COM114 is locked by %lock, a directory in the lock file's place; %removers"_s;
    // Seen by another user (nobody): a lock of root's it may not remove, a holder whose open
    // files it cannot read.
    QTest::newRow("stale lock this user may not remove")
        << u"otherGone"_s << 3600
        << u"COM114 is locked by %lock, a stale lock (process %pid has ended) that this user may "
           "not remove; only root can remove it"_s;
    QTest::newRow("another user's live process") << u"otherLive"_s << 3600 << inUse;
    // Its number may be a live holder's: it stands.
    QTest::newRow("a lock this user may not read")
        << u"otherUnreadable"_s << 3600
        << u"COM114 is locked by %lock, which this user may not read (it belongs to user root)"_s;
}

void TestSerialLink::lockVariantsAndWhatTheySay()
{
    QFETCH(QString, variant);
    QFETCH(int, ageSeconds);
    QFETCH(QString, refusal);
    if (!QFileInfo(lockFolder()).isWritable())
        QSKIP("the system lock folder is not writable here");
    const bool asNobody = variant.startsWith(u"other"_s);
    if (asNobody && geteuid() != 0)
        QSKIP("only root can leave a lock another user meets");
    PtyBoard board(114);
    QVERIFY(board.isValid());
    const QString lockPath = lockPathOf(board);

    QProcess program;
    program.setProgram(u"sleep"_s);
    program.setArguments({u"30"_s});
    if (variant == u"holding"_s)
        program.setStandardInputFile(board.devicePath());
    const bool ended = variant == u"gone"_s || variant == u"otherGone"_s;
    if (ended)
        program.setArguments({u"0"_s});
    program.start();
    QVERIFY(program.waitForStarted(Patience));
    qint64 pid = program.processId();
    if (ended)
        QVERIFY(program.waitForFinished(Patience));
    if (variant == u"init"_s)
        pid = 1;
    const auto stop = qScopeGuard([&] {
        program.kill();
        program.waitForFinished(Patience);
    });

    const auto removeLock = qScopeGuard([&] {
        QFile::remove(lockPath);
        QDir().rmdir(lockPath);
    });
    if (variant == u"directory"_s) {
        QVERIFY(QDir().mkdir(lockPath));
    } else {
        QByteArray content = QByteArray::number(pid).rightJustified(10, ' ') + '\n';
        if (variant == u"empty"_s)
            content.clear();
        if (variant == u"binary"_s) {
            const qint32 number = qint32(pid);
            content = QByteArray(reinterpret_cast<const char *>(&number), sizeof number);
        }
        if (variant == u"text"_s)
            content = "held by maria\n";
        if (variant == u"zero"_s)
            content = "         0\n";
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::NewOnly));
        lock.write(content);
        QVERIFY(lock.flush());
        lock.close();
    }
    if (variant == u"otherUnreadable"_s)
        QVERIFY(QFile::setPermissions(lockPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const std::array<timespec, 2> times{timespec{0, UTIME_OMIT},
                                        timespec{::time(nullptr) - ageSeconds, 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(lockPath).constData(), times.data(), 0) == 0);

    refusal.replace(u"%lock"_s, lockPath)
        .replace(u"%pid"_s, QString::number(pid))
        .replace(u"%user"_s, processUserOf(pid))
        .replace(u"%removers"_s,
                 geteuid() == 0 ? u"only root can remove it"_s
                                : u"only user %1 or root can remove it"_s.arg(userOf(geteuid())));
    if (asNobody) {
        QVERIFY(::chmod(QFile::encodeName(board.devicePath()).constData(), 0666) == 0);
        const QString said = holderAsNobody(114, board.devicePath());
        if (said.isNull())
            QSKIP("cannot run the port holder as nobody here");
        QCOMPARE(said, u"port holder: "_s + refusal);
        QVERIFY(QFileInfo::exists(lockPath));
        return;
    }
    Recorder recorder;
    auto link = makeLink(recorder);
    QString text;
    QCOMPARE(throwsFailure([&] { link->open(114); }, &text), !refusal.isEmpty());
    if (refusal.isEmpty()) {
        QVERIFY(link->isOpen());
        link->close();
        QVERIFY(!QFileInfo::exists(lockPath)); // the stale lock went, and ours with the port
        return;
    }
    QCOMPARE(text, refusal);
    QVERIFY(recorder.events.isEmpty());
    QVERIFY(QFileInfo::exists(lockPath)); // never taken from whoever may hold it
    QCOMPARE(board.openCount(), 1);
}

void TestSerialLink::refusesAnUnprivilegedOpenWhileHeld()
{
    PtyBoard board(111);
    QVERIFY(board.isValid());
    Recorder recorder;
    auto link = makeLink(recorder);
    link->open(111);

    const QByteArray path = QFile::encodeName(board.devicePath());
    if (geteuid() != 0) {
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        QCOMPARE(fd, -1);
        QCOMPARE(error, EBUSY);
        return;
    }
    // Root passes the terminal's exclusive mode by design; an ordinary user must not.
    QVERIFY(::chmod(path.constData(), 0666) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ::_exit(fd < 0 && errno == EBUSY ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2)
        QSKIP("cannot become an unprivileged user here");
    QCOMPARE(WEXITSTATUS(status), 0);
}

void TestSerialLink::raisesLineReceivedOnlyForCompleteLines()
{
    PtyBoard board(112);
    QVERIFY(board.isValid());
    Recorder recorder;
    auto link = makeLink(recorder);
    QList<QByteArray> reads;
    readOnEachLineEvent(*link, reads);
    link->open(112);

    QVERIFY(board.write("LI10.0"));
    QTRY_COMPARE_WITH_TIMEOUT(link->pendingInput(), qsizetype(6), Patience);
    QVERIFY(reads.isEmpty());

    QVERIFY(board.write(".0.1\r\nSM255.255\r\nGW1"));
    QTRY_COMPARE_WITH_TIMEOUT(reads.size(), 1, Patience);
    QCOMPARE(reads.at(0), QByteArray("LI10.0.0.1\r\nSM255.255\r\n"));
    // The start of the next reply stays queued until its own LF.
    QCOMPARE(link->pendingInput(), qsizetype(3));

    QVERIFY(board.write("0\n"));
    QTRY_COMPARE_WITH_TIMEOUT(reads.size(), 2, Patience);
    QCOMPARE(reads.at(1), QByteArray("GW10\n"));
    QCOMPARE(link->pendingInput(), qsizetype(0));

    link->close();
    QVERIFY(board.write("late\r\n"));
    spinEventLoop();
    QCOMPARE(reads.size(), 2); // nothing after the closed event
}

void TestSerialLink::gathersLinesThatStreamIn()
{
    PtyBoard board(12);
    QVERIFY(board.isValid());
    Recorder recorder;
    auto link = makeLink(recorder);
    QList<QByteArray> reads;
    readOnEachLineEvent(*link, reads);
    link->open(12);

    // After a quiet spell the first line is raised on its own.
    QVERIFY(board.write("LI10.0.0.1\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(reads.size(), 1, Patience);

    // Then a line every few milliseconds, as a board streaming at 115200 baud sends them.
    int wakeUps = 0;
    auto *device = link->findChild<SerialDevice *>();
    QVERIFY(device);
    connect(device, &SerialDevice::readable, link.get(), [&wakeUps] { ++wakeUps; });
    QByteArray sent;
    QElapsedTimer clock;
    clock.start();
    constexpr int Lines = 40;
    for (int i = 0; i < Lines; ++i) {
        const QByteArray line = "LP" + QByteArray::number(i) + "\r\n";
        QVERIFY(board.write(line));
        sent += line;
        const qint64 due = (i + 1) * 3;
        while (clock.elapsed() < due)
            QCoreApplication::processEvents();
    }
    const qint64 streamed = clock.elapsed();
    QTRY_COMPARE_WITH_TIMEOUT(reads.mid(1).join(), sent, Patience);
    const qsizetype events = reads.size() - 1;
    qInfo("%d lines in %lld ms came in %lld events, %d wake-ups", Lines, streamed,
          qlonglong(events), wakeUps);
    // Every line once and in order, in far fewer events than lines.
    QVERIFY(events <= streamed / SerialLink::LineEventIntervalMs + 2);
    QVERIFY(events < Lines / 2);
    // While lines wait for their event, what comes behind them waits in the device: a few
    // wake-ups per event, not one for every line that arrives.
    QVERIFY2(wakeUps <= 3 * events + 3, qPrintable(u"%1 wake-ups"_s.arg(wakeUps)));
    link->close();
}

void TestSerialLink::unpacedRaisesEachLineAsItsReadBringsIt()
{
    PtyBoard board(14);
    QVERIFY(board.isValid());
    Recorder recorder;
    auto link = makeLink(recorder);
    QVERIFY(link->pacedLineEvents());
    link->setPacedLineEvents(false);
    QList<QByteArray> reads;
    // Each event sends the next line on the next turn of the event loop, well inside a paced
    // link's interval.
    constexpr int Lines = 8;
    QByteArray sent;
    const auto sendNext = [&] {
        const QByteArray line = "LP" + QByteArray::number(sent.count('\n')) + "\r\n";
        if (board.write(line))
            sent += line;
    };
    readOnEachLineEvent(*link, reads, [&] {
        if (sent.count('\n') < Lines)
            QTimer::singleShot(0, link.get(), sendNext);
    });
    // Connected after the link's own handler: by the time it runs, the read that brought a
    // complete line has raised its event, and nothing complete is left waiting for a slot.
    auto *device = link->findChild<SerialDevice *>();
    QVERIFY(device);
    QStringList waiting;
    connect(device, &SerialDevice::readable, link.get(), [&] {
        const QByteArray handed = reads.join();
        if (sent.mid(handed.size()).contains('\n'))
            waiting.append(QString::fromLatin1(sent.mid(handed.size())));
    });
    link->open(14);
    sendNext();
    QTRY_COMPARE_WITH_TIMEOUT(reads.join(), sent, Patience);
    QTRY_COMPARE_WITH_TIMEOUT(sent.count('\n'), Lines, Patience);
    QTRY_COMPARE_WITH_TIMEOUT(reads.join(), sent, Patience);
    QVERIFY2(waiting.isEmpty(), qPrintable(waiting.join(u" | "_s)));
    QVERIFY(recorder.failures.isEmpty());
    link->close();
}

void TestSerialLink::sendsInOrder()
{
    PtyBoard board(113);
    QVERIFY(board.isValid());
    Recorder recorder;
    auto link = makeLink(recorder);

    link->send("ignored while closed\r\n");
    link->open(113);
    link->send("LI\r\n");
    link->send(QByteArray(2000, 'x'));
    link->send("SM\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(board.received(),
                              QByteArray("LI\r\n") + QByteArray(2000, 'x') + "SM\r\n", Patience);
    QVERIFY(recorder.failures.isEmpty());
}

void TestSerialLink::oversizedSendFailsAfterTheWaitAndSendsNothing()
{
    PtyBoard board(114);
    QVERIFY(board.isValid());
    Recorder recorder;
    auto link = makeLink(recorder);
    link->open(114);

    QElapsedTimer clock;
    clock.start();
    QString text;
    QVERIFY(throwsFailure([&] { link->send(QByteArray(SerialLink::OutputQueueSize + 1, 'x')); },
                          &text));
    const qint64 waited = clock.elapsed();
    QCOMPARE(text, u"Output buffer is full. Please check comm status."_s);
    // The wait for room, however busy the machine: never shorter, and it does end.
    QVERIFY2(waited >= SerialLink::SendWaitMs - 100 && waited < 30000,
             qPrintable(QString::number(waited)));
    QVERIFY(link->isOpen());

    // Exactly a full queue still fits; the refused bytes never went ahead of it.
    link->send(QByteArray(SerialLink::OutputQueueSize - 4, 'y') + "LI\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(
        board.received(), QByteArray(SerialLink::OutputQueueSize - 4, 'y') + "LI\r\n", Patience);
}

void TestSerialLink::fullQueueRefusesASendAndKeepsTheRest()
{
    PtyBoard board(115);
    QVERIFY(board.isValid());
    Recorder recorder;
    auto link = makeLink(recorder);
    link->open(115);
    board.stopReading();

    // The board takes nothing, so the device's own buffers fill and then the link's queue.
    QByteArray accepted;
    bool refused = false;
    qint64 waited = 0;
    for (int i = 0; i < 2000 && !refused; ++i) {
        const QByteArray chunk =
            QByteArray::number(i).rightJustified(6, '0') + QByteArray(994, 'z');
        QElapsedTimer clock;
        clock.start();
        if (throwsFailure([&] { link->send(chunk); })) {
            refused = true;
            waited = clock.elapsed();
        } else {
            accepted += chunk;
        }
    }
    QVERIFY(refused);
    QVERIFY2(waited >= 900, qPrintable(QString::number(waited)));
    QVERIFY(link->pendingOutput() > 0);

    board.startReading();
    QTRY_COMPARE_WITH_TIMEOUT(board.received().size(), accepted.size(), Patience);
    QVERIFY(board.received() == accepted);
}

void TestSerialLink::lostDeviceIsReleasedAndReportedOnce()
{
    PtyBoard board(116);
    QVERIFY(board.isValid());
    Recorder recorder;
    auto link = makeLink(recorder);
    link->open(116);
    QCOMPARE(board.openCount(), 2);

    board.closeFarSide();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.failures.size(), 1, Patience);
    QCOMPARE(recorder.failures.at(0), u"The device of serial port COM116 is no longer available"_s);
    // Released, so no notifier keeps firing on a dead descriptor.
    QTRY_COMPARE_WITH_TIMEOUT(board.openCount(), 1, Patience);
    spinEventLoop();
    QCOMPARE(recorder.failures.size(), 1);
    // Still open as far as the window is concerned, until it closes the port itself.
    QVERIFY(link->isOpen());
    QCOMPARE(recorder.events, QStringList{u"open"_s});

    QElapsedTimer clock;
    clock.start();
    QString text;
    QVERIFY(throwsFailure([&] { link->send("LI\r\n"); }, &text));
    // The loss again, not a full buffer: the device is what is gone.
    QCOMPARE(text, u"The device of serial port COM116 is no longer available"_s);
    QVERIFY(clock.elapsed() < SerialLink::SendWaitMs); // nothing to wait for, so no wait

    link->close();
    QCOMPARE(recorder.events, (QStringList{u"open"_s, u"close"_s}));
    QVERIFY(!link->isOpen());
    spinEventLoop();
    QCOMPARE(recorder.failures.size(), 1);
}

void TestSerialLink::destructionRaisesNoClosedEvent()
{
    PtyBoard board(117);
    QVERIFY(board.isValid());
    Recorder recorder;
    auto link = makeLink(recorder);
    link->open(117);
    link->send("MC\r\n");
    link.reset();
    QCOMPARE(recorder.events, QStringList{u"open"_s});
    QCOMPARE(board.openCount(), 1);
}

void TestSerialLink::failingOpenOrCloseHandlerLeavesTheCallDone_data()
{
    QTest::addColumn<bool>("closeFails");
    QTest::newRow("opened") << false;
    QTest::newRow("closed") << true;
}

void TestSerialLink::failingOpenOrCloseHandlerLeavesTheCallDone()
{
    // The port is open (or closed) whatever the handler does: the handler's failure is
    // reported through the guard, never thrown at the caller, which would take it for the
    // open's (an error box) or the close's (swallowed) own.
    QFETCH(bool, closeFails);
    PtyBoard board(118);
    QVERIFY(board.isValid());
    Recorder recorder;
    auto link = makeLink(recorder);
    (closeFails ? link->onClosed : link->onOpened) = [] { throw Failure(u"handler failed"_s); };

    QVERIFY(!throwsFailure([&] { link->open(118); }));
    QVERIFY(link->isOpen());
    QVERIFY(!throwsFailure([&] { link->close(); }));
    QVERIFY(!link->isOpen());
    QCOMPARE(recorder.failures, QStringList{u"handler failed"_s});
    QCOMPARE(recorder.events, QStringList{closeFails ? u"open"_s : u"close"_s});
}

void TestSerialLink::failingLinesHandlerIsReportedAndLinesGoOn()
{
    // The line event comes from the link's own entry point: its handler's failure ends in that
    // guard, and the link goes on raising the lines that follow.
    PtyBoard board(119);
    QVERIFY(board.isValid());
    Recorder recorder;
    auto link = makeLink(recorder);
    QList<QByteArray> reads;
    readOnEachLineEvent(*link, reads, [&reads] {
        if (reads.size() == 1)
            throw Failure(u"handler failed"_s);
    });
    link->open(119);
    QVERIFY(board.write("LI10.0.0.1\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.failures, QStringList{u"handler failed"_s}, Patience);
    QVERIFY(board.write("SM255.0.0.0\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(reads.size(), 2, Patience);
    QCOMPARE(reads.join(), QByteArray("LI10.0.0.1\r\nSM255.0.0.0\r\n"));
    QCOMPARE(recorder.failures.size(), 1);
    QVERIFY(link->isOpen());
    link->close();
}

QTEST_GUILESS_MAIN(TestSerialLink)
#include "tst_serial_link.moc"
