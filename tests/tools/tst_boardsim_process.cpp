// The simulator as a program: several consoles at once, a restart that refuses connections for
// a while, a port already in use, its COM link in the override folder and its clean exit.
#include "tests/support/boardsim_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTest>

#include <csignal>
#include <pty.h>
#include <unistd.h>

namespace {

// This has to be the folder the simulator itself uses, since the tests plant entries in it and
// look there for the simulator's. On Linux the location follows XDG_DATA_HOME.
QString portFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           u"/VelmoraBoardTool/ports"_qs;
}

QString comEntry(int n)
{
    return portFolder() + u"/COM%1"_qs.arg(n);
}

// A TCP client for one test. Waiting goes through the event loop, so several clients in one test
// keep receiving while one of them waits.
struct Client
{
    bool connectTo(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(5000);
    }

    // Sends one message and waits for `size` bytes in all.
    QByteArray exchange(const QByteArray &message, qsizetype size)
    {
        socket.write(message);
        return readUntil(size);
    }

    // Returns all that has come, be it more or less than size. A timeout or a lost connection
    // therefore shows as a wrong value in the caller's comparison.
    QByteArray readUntil(qsizetype size)
    {
        [[maybe_unused]] const bool filled = QTest::qWaitFor(
            [&] {
                buffer += socket.readAll();
                // A closed connection ends the wait at once, as no more bytes can follow.
                return buffer.size() >= size || socket.state() != QAbstractSocket::ConnectedState;
            },
            5000);
        // Picks up bytes that came between the last check and the end of the wait.
        buffer += socket.readAll();
        // Empties the buffer as well, so the next call counts from zero.
        return std::exchange(buffer, {});
    }

    QTcpSocket socket;
    QByteArray buffer;
};

// The simulator puts this mark beside its link to show that the link is its own. The leading dot
// keeps marks out of a search for COM*.
QString markEntry(int n)
{
    return portFolder() + u"/.COM%1.velmora-boardsim"_qs.arg(n);
}

} // namespace

class BoardSimProcessTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { QDir(portFolder()).removeRecursively(); }
    void relayChangesReachEveryOtherClient();
    void restartRefusesThenAccepts();
    void portInUseIsRefusedClearly();
    void comLinkLeavesTheUsersMappingsAlone();
    void staleLinksOfKilledSimulators();
    void marksRemoveOnlyWhatTheSimulatorMade_data();
    void marksRemoveOnlyWhatTheSimulatorMade();
    void fleetRefusedUpFrontWithoutEnoughComNumbers();
    void optionErrorsInTwoLines();
    void explicitComNumberAlreadyMapped();
    void pulledSerialCable();
    void signalsIgnoredAtStartStayIgnored_data();
    void signalsIgnoredAtStartStayIgnored();
};

void BoardSimProcessTest::relayChangesReachEveryOtherClient()
{
    BoardSimProcess sim({u"--no-serial"_qs});
    QVERIFY(sim.start());
    Client a, b, c;
    QVERIFY(a.connectTo(sim.port()));
    QVERIFY(b.connectTo(sim.port()));
    QVERIFY(c.connectTo(sim.port()));
    // The expected reply is 8 bytes long, counting CR and LF, and the same line reaches b and c
    // without their asking.
    QCOMPARE(a.exchange("1;2;1;\r", 8), QByteArray("2;2;1;\r\n"));
    QCOMPARE(b.readUntil(8), QByteArray("2;2;1;\r\n"));
    QCOMPARE(c.readUntil(8), QByteArray("2;2;1;\r\n"));
    // The writer is not told twice.
    QCOMPARE(a.exchange("2;2;\r", 8), QByteArray("2;2;1;\r\n"));
}

void BoardSimProcessTest::restartRefusesThenAccepts()
{
    // The three seconds leave room for the refused connection below to be tried while the board is
    // still down.
    BoardSimProcess sim({u"--no-serial"_qs, u"--restart-ms"_qs, u"3000"_qs});
    QVERIFY(sim.start());
    const quint16 port = sim.port();
    Client a, b;
    QVERIFY(a.connectTo(port));
    QVERIFY(b.connectTo(port));
    QCOMPARE(a.exchange("3;1;\r", 6), QByteArray("3;1;\r\n"));
    // An orderly close for every client, not a reset.
    QTRY_COMPARE_WITH_TIMEOUT(a.socket.state(), QAbstractSocket::UnconnectedState, 5000);
    // b sent nothing, so its close shows that a restart ends every connection and not just the one
    // that asked.
    QTRY_COMPARE_WITH_TIMEOUT(b.socket.state(), QAbstractSocket::UnconnectedState, 5000);
    QCOMPARE(b.socket.error(), QAbstractSocket::RemoteHostClosedError);

    Client refused;
    refused.socket.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(!refused.socket.waitForConnected(5000));
    QCOMPARE(refused.socket.error(), QAbstractSocket::ConnectionRefusedError);

    // The first Ready came from the start, so the second one marks the end of the restart.
    QVERIFY(sim.waitForLine(u"Ready"_qs, 2));
    Client back;
    QVERIFY(back.connectTo(port));
    QCOMPARE(back.exchange("2;53;\r", 9), QByteArray("2;53;1;\r\n"));
}

void BoardSimProcessTest::portInUseIsRefusedClearly()
{
    BoardSimProcess first({u"--no-serial"_qs});
    QVERIFY(first.start());
    BoardSimProcess second({u"--no-serial"_qs, u"--port"_qs, QString::number(first.port())});
    QVERIFY(!second.start());
    QCOMPARE(second.waitForExit(), 1);
    QVERIFY2(second.log().contains(u"already in use"_qs), qPrintable(second.log()));
}

void BoardSimProcessTest::comLinkLeavesTheUsersMappingsAlone()
{
    QVERIFY(QDir().mkpath(portFolder()));
    // COM97: the user's own mapping. COM98: a dangling pseudo-terminal link without the
    // simulator's mark, which another program may yet mean to use.
    QVERIFY(QFile::link(u"/dev/null"_qs, comEntry(97)));
    QVERIFY(QFile::link(u"/dev/pts/999999"_qs, comEntry(98)));

    BoardSimProcess sim;
    QVERIFY(sim.start());
    // Automatic numbers begin at 97. With 97 and 98 taken, the simulator has to move on to 99.
    QCOMPARE(sim.comNumber(), 99);
    const QString device = QFileInfo(comEntry(99)).symLinkTarget();
    QVERIFY2(device.startsWith(u"/dev/pts/"_qs) && QFileInfo::exists(device), qPrintable(device));
    QVERIFY(QFileInfo::exists(markEntry(99)));

    QVERIFY(sim.stop());
    // isSymLink() looks at the link itself. exists() follows it and would also be false for a link
    // left dangling, so it could not prove the removal.
    QVERIFY(!QFileInfo(comEntry(99)).isSymLink());
    QVERIFY(!QFileInfo::exists(markEntry(99)));
    QCOMPARE(QFileInfo(comEntry(97)).symLinkTarget(), u"/dev/null"_qs);
    QCOMPARE(QFileInfo(comEntry(98)).symLinkTarget(), u"/dev/pts/999999"_qs);
}

// A simulator killed outright leaves its link; the next start removes it, even when the
// pseudo-terminal it named has meanwhile gone to another program, and keeps a living one's.
void BoardSimProcessTest::staleLinksOfKilledSimulators()
{
    BoardSimProcess living({u"--com"_qs, u"120"_qs});
    QVERIFY(living.start());
    BoardSimProcess killed({u"--com"_qs, u"121"_qs});
    QVERIFY(killed.start());
    ::kill(pid_t(killed.process().processId()), SIGKILL);
    // SIGKILL cannot be caught, so the simulator had no chance to clean up, and -1 stands for an
    // end without an exit code.
    QCOMPARE(killed.waitForExit(), -1);
    QVERIFY(QFileInfo(comEntry(121)).isSymLink());

    // Another program's pseudo-terminal now has the number the killed one's had.
    int master = -1;
    int slave = -1;
    char name[128] = {};
    // The kernel cannot be told which number to hand out, so the test opens any terminal and
    // rewrites the link and the mark to name it. Both descriptors stay open to the end to keep
    // that terminal alive.
    QCOMPARE(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    const QString otherPty = QString::fromLocal8Bit(name);
    QVERIFY(QFile::remove(comEntry(121)));
    QVERIFY(QFile::link(otherPty, comEntry(121)));
    QFile mark(markEntry(121));
    QVERIFY(mark.open(QIODevice::ReadOnly));
    QByteArray text = mark.readAll();
    mark.close();
    // The mark names the device too and has to agree with the new link. The lines before it stay
    // as the killed simulator wrote them; the device line and anything after it are replaced.
    const qsizetype device = text.indexOf("\ndevice ");
    QVERIFY(device > 0);
    text = text.left(device) + "\ndevice " + QFile::encodeName(otherPty) + '\n';
    QVERIFY(mark.open(QIODevice::WriteOnly | QIODevice::Truncate));
    mark.write(text);
    mark.close();

    BoardSimProcess next({u"--com"_qs, u"121"_qs});
    QVERIFY2(next.start(), qPrintable(next.log()));
    // The old target still exists, so a check for dangling links alone would have left 121 taken.
    QVERIFY(QFileInfo(comEntry(121)).symLinkTarget() != otherPty);
    QVERIFY(QFileInfo(comEntry(120)).isSymLink());
    QVERIFY(next.stop());
    QVERIFY(living.stop());
    ::close(master);
    ::close(slave);
}

// A fleet with more serial sides than free numbers stops before it makes any.
void BoardSimProcessTest::marksRemoveOnlyWhatTheSimulatorMade_data()
{
    // A link COM130 to the target and a mark beside it; %pid is a process that has ended,
    // %started its start time, %self this test (alive), %init PID 1's real start time.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("markName");
    QTest::addColumn<QByteArray>("mark");
    QTest::addColumn<bool>("linkStays");
    QTest::addColumn<bool>("markStays");
    const QString pty = u"/dev/pts/999999"_qs; // a pseudo-terminal that has gone with its maker
    const QString own = u".COM130.velmora-boardsim"_qs;
    const QByteArray header = "velmora-boardsim link\n";
    auto mark = [&](const QByteArray &pid, const QByteArray &started, const QString &device) {
        return header + "pid " + pid + "\nstarted " + started + "\ndevice " +
               QFile::encodeName(device) + '\n';
    };
    QTest::newRow("maker gone, its pseudo-terminal")
        << pty << own << mark("%pid", "%started", pty) << false << false;
    // The README's own example of a mapping: a real port is never the simulator's to remove.
    QTest::newRow("maker gone, a real port")
        << u"/dev/ttyS4"_qs << own << mark("%pid", "%started", u"/dev/ttyS4"_qs) << true << false;
    QTest::newRow("maker gone, a file named like a pseudo-terminal")
        << u"/dev/pts/../ttyS4"_qs << own << mark("%pid", "%started", u"/dev/pts/../ttyS4"_qs)
        << true << false;
    // Refused as a mark before anything it says is used.
    QTest::newRow("pid 0") << u"/dev/ttyS4"_qs << own << mark("0", "%started", u"/dev/ttyS4"_qs)
                           << true << false;
    QTest::newRow("pid 0, its pseudo-terminal")
        << pty << own << mark("0", "%started", pty) << true << false;
    QTest::newRow("no header") << pty << own << mark("%pid", "%started", pty).mid(header.size())
                               << true << false;
    // Not a name the simulator writes: no mark of COM130, and not the simulator's to remove.
    QTest::newRow(".COM0130") << pty << u".COM0130.velmora-boardsim"_qs
                              << mark("%pid", "%started", pty) << true << true;
    // A live process that never held the pseudo-terminal: PID 1 as it really is, this test with
    // a start time not its own.
    QTest::newRow("PID 1 with its real start time")
        << pty << own << mark("1", "%init", pty) << false << false;
    QTest::newRow("a live process, another start time")
        << pty << own << mark("%self", "1", pty) << false << false;
    // Pointed elsewhere since: someone else's link now.
    QTest::newRow("link repointed")
        << u"/dev/pts/999998"_qs << own << mark("%pid", "%started", pty) << true << false;
}

void BoardSimProcessTest::marksRemoveOnlyWhatTheSimulatorMade()
{
    QFETCH(QString, target);
    QFETCH(QString, markName);
    QFETCH(QByteArray, mark);
    QFETCH(bool, linkStays);
    QFETCH(bool, markStays);
    // A process that has ended: its number, taken while it ran.
    QProcess ended;
    ended.start(u"true"_qs);
    QVERIFY(ended.waitForStarted(5000));
    const qint64 endedPid = ended.processId();
    QVERIFY(ended.waitForFinished(5000));
    auto startTime = [](qint64 pid) {
        QFile stat(u"/proc/%1/stat"_qs.arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return QByteArray("4242");
        const QByteArray line = stat.readAll();
        return line.mid(line.lastIndexOf(')') + 2).split(' ').value(19);
    };
    mark.replace("%pid", QByteArray::number(endedPid))
        .replace("%started", "4242")
        .replace("%self", QByteArray::number(QCoreApplication::applicationPid()))
        .replace("%init", startTime(1));
    QVERIFY(QDir().mkpath(portFolder()));
    QVERIFY(QFile::link(target, comEntry(130)));
    QFile file(portFolder() + u'/' + markName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(mark);
    file.close();

    BoardSimProcess sim;
    QVERIFY2(sim.start(), qPrintable(sim.log()));
    QCOMPARE(QFileInfo(comEntry(130)).isSymLink(), linkStays);
    if (linkStays)
        QCOMPARE(QFileInfo(comEntry(130)).symLinkTarget(), QFileInfo(target).absoluteFilePath());
    QCOMPARE(QFileInfo::exists(file.fileName()), markStays);
    QVERIFY(sim.stop());
}

// A fleet with more serial sides than free numbers stops before it makes any.
void BoardSimProcessTest::fleetRefusedUpFrontWithoutEnoughComNumbers()
{
    QVERIFY(QDir().mkpath(portFolder()));
    QVERIFY(QFile::link(u"/dev/null"_qs, comEntry(130)));
    // 97 to 256 are 160 numbers. COM130 is mapped, which leaves 159, so a fleet of 160 is one too
    // many.
    const int automatic = 256 - 97 + 1;

    BoardSimProcess tooMany({u"--boards"_qs, QString::number(automatic)});
    QVERIFY(!tooMany.start());
    QCOMPARE(tooMany.waitForExit(), 1);
    QVERIFY2(tooMany.log().contains(u"COM97 to COM256 has %1 free"_qs.arg(automatic - 1)),
             qPrintable(tooMany.log()));

    // Four boards from 128 need 128 to 131, and 130 is in the way.
    BoardSimProcess overMapped({u"--com"_qs, u"128"_qs, u"--boards"_qs, u"4"_qs});
    QVERIFY(!overMapped.start());
    QCOMPARE(overMapped.waitForExit(), 1);
    QVERIFY2(overMapped.log().contains(u"COM130 is already mapped"_qs),
             qPrintable(overMapped.log()));

    // QDir::System is needed to list links to devices such as /dev/null, as well as dangling ones.
    const QStringList left = QDir(portFolder()).entryList({u"COM*"_qs}, QDir::System | QDir::Files);
    QCOMPARE(left, QStringList{u"COM130"_qs});
}

// Option errors in two lines on standard error, help on --help-all, and no board started.
void BoardSimProcessTest::optionErrorsInTwoLines()
{
    BoardSimProcess wrong({u"--delay-ms"_qs, u"soon"_qs});
    QVERIFY(!wrong.start(5000));
    QCOMPARE(wrong.waitForExit(), 2);
    const QStringList lines = wrong.log().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0).startsWith(u"velmora-boardsim: --delay-ms"_qs), qPrintable(lines.at(0)));

    // Help goes to standard output and ends with 0, unlike the error above.
    QProcess help;
    help.start(BoardSimProcess::program(), {u"--help-all"_qs});
    QVERIFY(help.waitForFinished(5000));
    QCOMPARE(help.exitCode(), 0);
    QVERIFY(help.readAllStandardOutput().contains("--boards <n>"));
}

void BoardSimProcessTest::explicitComNumberAlreadyMapped()
{
    QVERIFY(QDir().mkpath(portFolder()));
    QVERIFY(QFile::link(u"/dev/null"_qs, comEntry(105)));
    // A number asked for by the user is never swapped for a free one: the start fails and the
    // mapping stays.
    BoardSimProcess sim({u"--com"_qs, u"105"_qs});
    QVERIFY(!sim.start());
    QCOMPARE(sim.waitForExit(), 1);
    QVERIFY2(sim.log().contains(u"COM105 is already mapped"_qs), qPrintable(sim.log()));
    QCOMPARE(QFileInfo(comEntry(105)).symLinkTarget(), u"/dev/null"_qs);
}

void BoardSimProcessTest::pulledSerialCable()
{
    BoardSimProcess sim({u"--com"_qs, u"99"_qs});
    QVERIFY(sim.start());
    QCOMPARE(sim.comNumber(), 99);
    QVERIFY(QFileInfo(comEntry(99)).isSymLink());
    ::kill(pid_t(sim.process().processId()), SIGUSR1);
    // The signal is handled in the other process at its own pace, so the log line has to come
    // before the link is looked at.
    QVERIFY(sim.waitForLine(u"Serial side dropped"_qs));
    QVERIFY(!QFileInfo(comEntry(99)).isSymLink());
    // The TCP side goes on.
    Client a;
    QVERIFY(a.connectTo(sim.port()));
    QCOMPARE(a.exchange("2;1;\r", 8), QByteArray("2;1;0;\r\n"));
    QVERIFY(sim.stop());
}

void BoardSimProcessTest::signalsIgnoredAtStartStayIgnored_data()
{
    QTest::addColumn<QStringList>("wrapper");
    QTest::addColumn<int>("signal");
    QTest::newRow("nohup, SIGHUP") << QStringList{u"nohup"_qs} << int(SIGHUP);
    QTest::newRow("background job, SIGINT")
        << QStringList{u"sh"_qs, u"-c"_qs, u"trap '' INT QUIT; exec \"$0\" \"$@\""_qs}
        << int(SIGINT);
}

void BoardSimProcessTest::signalsIgnoredAtStartStayIgnored()
{
    QFETCH(QStringList, wrapper);
    QFETCH(int, signal);
    BoardSimProcess sim({u"--com"_qs, u"99"_qs});
    sim.setWrapper(wrapper);
    QVERIFY(sim.start());
    ::kill(pid_t(sim.process().processId()), signal);
    // SIGUSR1 after it: once its cable is pulled, the signal before has been seen to as well.
    ::kill(pid_t(sim.process().processId()), SIGUSR1);
    QVERIFY(sim.waitForLine(u"Serial side dropped"_qs));
    Client a;
    QVERIFY(a.connectTo(sim.port()));
    QCOMPARE(a.exchange("2;1;\r", 8), QByteArray("2;1;0;\r\n"));
    QCOMPARE(sim.process().state(), QProcess::Running);
    QVERIFY(sim.stop());
}

QTEST_GUILESS_MAIN(BoardSimProcessTest)
#include "tst_boardsim_process.moc"
