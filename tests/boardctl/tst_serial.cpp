// velmora-boardctl's serial commands as a program, through the settings window's serial link
// and COM mapping, against pseudo-terminals attached as COM ports in the test's own port folder:
// each command's line on the wire, what it prints, values refused before the port is opened, a
// board that keeps a value or does not answer, a port with no device, and the simulator's own
// serial side.
#include "protocol/line_assembler.h"
#include "protocol/network_settings_protocol.h"
#include "serial/com_ports.h"
#include "tests/boardctl/boardctl_run.h"
#include "tests/boardctl/serial_responder.h"
#include "tests/support/boardsim_process.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

constexpr int Port = 140;

QStringList serial(const QStringList &words)
{
    return QStringList{u"serial"_s, u"COM%1"_s.arg(Port)} + words;
}

} // namespace

class SerialCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void linesOnTheWire_data();
    void linesOnTheWire();
    void getPrintsLabels();
    void refusedBeforeOpening_data();
    void refusedBeforeOpening();
    void boardKeepsItsValue();
    void boardThatDoesNotAnswer();
    void otherLinesArePassedOver();
    void terminalEscapesSpeltOut();
    void portWithoutDevice();
    void portInUseNamesItsHolder();
    void devicePaths();
    void simulatorsSerialSide();
    void leftOverSimulatorLinksRefused_data();
    void leftOverSimulatorLinksRefused();
    void restartWaitsForTheBoard();
    void lockGoesOnEverySignal_data();
    void lockGoesOnEverySignal();
};

void SerialCommandsTest::linesOnTheWire_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QString>("printed");

    QTest::newRow("get")
        << QStringList{u"get"_s, u"li"_s, u"MC"_s} << QByteArray("LI\r\nMC\r\n")
        << u"li=192.168.0.200\tEndereço IP Local\nmc=40:D8:55:10:40:00\tMAC Address\n"_s;
    QTest::newRow("set") << QStringList{u"set"_s, u"li=10.0.0.5"_s, u"lp=2052"_s}
                         << QByteArray("LI10.0.0.5\r\nLP2052\r\n")
                         << u"li=10.0.0.5\tEndereço IP Local\nlp=2052\tPorta TCP Local\n"_s;
    QTest::newRow("version") << QStringList{u"version"_s} << QByteArray("VR\r\n")
                             << u"vr=1.0.7\tVersão do Firmware\n"_s;
    QTest::newRow("model") << QStringList{u"model"_s} << QByteArray("MN\r\n")
                           << u"mn=VLM-4RE-ETH\tModelo da Placa\n"_s;
    QTest::newRow("factory") << QStringList{u"factory"_s} << QByteArray("FR\r\n")
                             << u"factory: OK\n"_s;
    QTest::newRow("restart") << QStringList{u"restart"_s} << QByteArray("RT\r\n")
                             << u"restart: OK\n"_s;
}

void SerialCommandsTest::linesOnTheWire()
{
    QFETCH(QStringList, words);
    SerialResponder board(Port, SerialResponder::regularBoard());
    QVERIFY(board.isValid());
    const BoardCtlRun run = runBoardCtl(serial(words));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QTEST(board.received(), "wire");
    QTEST(run.out, "printed");
}

void SerialCommandsTest::getPrintsLabels()
{
    SerialResponder board(Port, SerialResponder::regularBoard());
    QVERIFY(board.isValid());
    const BoardCtlRun run = runBoardCtl(serial({u"--json"_s, u"get"_s, u"all"_s}));
    QCOMPARE(run.exitCode, 0);
    // Every setting queried in the table's order, each reported with its code, value and label.
    namespace Protocol = NetworkSettingsProtocol;
    QByteArray queries;
    for (const Protocol::Setting &setting : Protocol::settings())
        queries += (setting.code + Protocol::LineEnd).toLatin1();
    QCOMPARE(board.received(), queries);
    const QJsonArray results = run.json().value(u"results"_s).toArray();
    QCOMPARE(results.size(), qsizetype(Protocol::settings().size()));
    const Protocol::Setting &mask = *Protocol::settingWithCode(Protocol::SubnetMask);
    const QJsonValue result = results.at(Protocol::fieldOf(mask) - 1);
    QCOMPARE(result[u"code"_s].toString(), mask.code.toLower());
    QCOMPARE(result[u"value"_s].toString(), mask.defaultText);
    QCOMPARE(result[u"label"_s].toString(), mask.label);
}

void SerialCommandsTest::refusedBeforeOpening_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("named");
    QTest::newRow("address with three parts") << QStringList{u"set"_s, u"li=10.0.0"_s} << u"IPv4"_s;
    QTest::newRow("port too high")
        << QStringList{u"set"_s, u"lp=2051"_s, u"lp=65536"_s} << u"0 to 65535"_s;
    QTest::newRow("MAC of five pairs")
        << QStringList{u"set"_s, u"mc=40:D8:55:10:40"_s} << u"hex pairs"_s;
    QTest::newRow("unknown setting") << QStringList{u"get"_s, u"ip"_s} << u"\"ip\""_s;
}

void SerialCommandsTest::refusedBeforeOpening()
{
    QFETCH(QStringList, words);
    QFETCH(QString, named);
    SerialResponder board(Port, SerialResponder::regularBoard());
    QVERIFY(board.isValid());
    const BoardCtlRun run = runBoardCtl(serial(words));
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(named), qPrintable(run.err));
    QTest::qWait(50);
    QCOMPARE(board.received(), QByteArray());
}

void SerialCommandsTest::boardKeepsItsValue()
{
    SerialResponder board(Port, [](const QByteArray &line) -> QByteArray {
        if (line.startsWith("LI"))
            return "LI192.168.0.200\r\n";
        return line.startsWith("LP") ? QByteArray("LP2052\r\n") : QByteArray();
    });
    QVERIFY(board.isValid());
    const BoardCtlRun run = runBoardCtl(serial({u"set"_s, u"li=10.0.0.5"_s, u"lp=2052"_s}));
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"set li=10.0.0.5: the board kept \"192.168.0.200\""_s),
             qPrintable(run.err));
    // The step after it is still made, and what the board holds is shown for both.
    QCOMPARE(board.received(), QByteArray("LI10.0.0.5\r\nLP2052\r\n"));
    QVERIFY2(run.out.startsWith(u"li=192.168.0.200\t"_s) && run.out.contains(u"\nlp=2052\t"_s),
             qPrintable(run.out));
}

void SerialCommandsTest::boardThatDoesNotAnswer()
{
    SerialResponder board(Port, {});
    QVERIFY(board.isValid());
    const BoardCtlRun run = runBoardCtl(serial({u"--timeout"_s, u"300"_s, u"version"_s}));
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"version: no answer to \"VR\" within 300 ms"_s),
             qPrintable(run.err));
}

void SerialCommandsTest::otherLinesArePassedOver()
{
    // Garbage and another setting's line before the answer; the last of them is named when a
    // later request gets no answer at all.
    // The rest of a line cut at the device's size is no answer either, though it starts with
    // the code asked for.
    SerialResponder board(Port, [](const QByteArray &line) -> QByteArray {
        if (line == "GW\r\n")
            return "~#%&*;@!\r\nDS0.0.0.0\r\nLI" +
                   QByteArray(LineAssembler::DeviceInputSize - 2, '9') + "GW5\r\nGW10.0.0.1\r\n";
        return "xx\r\n";
    });
    QVERIFY(board.isValid());
    const BoardCtlRun run =
        runBoardCtl(serial({u"--timeout"_s, u"400"_s, u"get"_s, u"gw"_s, u"sm"_s}));
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, u"gw=10.0.0.1\tGateway\n"_s);
    QVERIFY2(run.err.contains(u"get sm: no answer"_s) &&
                 run.err.contains(u"the last line it sent was \"xx\\x0d\""_s),
             qPrintable(run.err));
}

void SerialCommandsTest::terminalEscapesSpeltOut()
{
    // A board's answer goes to a terminal: an escape sequence in it is shown, not obeyed.
    SerialResponder board(Port, [](const QByteArray &line) -> QByteArray {
        return line == "MN\r\n" ? QByteArray("MN\x1b]0;owned\x07VLM\r\n") : QByteArray();
    });
    QVERIFY(board.isValid());
    const BoardCtlRun run = runBoardCtl(serial({u"model"_s}));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, u"mn=\\x1b]0;owned\\x07VLM\tModelo da Placa\n"_s);
    // JSON carries the text as it came, escaped the JSON way.
    const BoardCtlRun json = runBoardCtl(serial({u"--json"_s, u"model"_s}));
    QCOMPARE(json.json().value(u"results"_s).toArray().at(0)[u"value"_s].toString(),
             u"\x1b]0;owned\x07VLM"_s);
    QVERIFY(!json.out.contains(QChar(0x1b)));
}

void SerialCommandsTest::portWithoutDevice()
{
    // COM200 is neither in the fixed table nor mapped in the test's folder.
    const BoardCtlRun run = runBoardCtl({u"serial"_s, u"COM200"_s, u"get"_s, u"li"_s, u"--json"_s});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.json().value(u"failedStep"_s).toString(), u"open"_s);
    QVERIFY2(run.json().value(u"error"_s).toString().contains(u"COM200: no device is known"_s),
             qPrintable(run.out));
    // A number the table gives a device that this machine lacks names the device looked for.
    int missing = 0;
    for (int n = 1; n <= 256 && missing == 0; ++n) {
        const QString device = ComPorts::tableDevice(n);
        if (!device.isEmpty() && !QFile::exists(device) &&
            !QFile::exists(ComPorts::overrideFolder() + u"/COM"_s + QString::number(n)))
            missing = n;
    }
    QVERIFY(missing > 0);
    const BoardCtlRun absent =
        runBoardCtl({u"serial"_s, u"COM%1"_s.arg(missing), u"get"_s, u"li"_s});
    QCOMPARE(absent.exitCode, 1);
    QVERIFY2(absent.err.contains(
                 u"COM%1 (%2): no such device"_s.arg(missing).arg(ComPorts::tableDevice(missing))),
             qPrintable(absent.err));
}

void SerialCommandsTest::portInUseNamesItsHolder()
{
    SerialResponder board(Port, SerialResponder::regularBoard());
    QVERIFY(board.isValid());
    const QString lockPath = u"/var/lock/LCK.."_s + board.devicePath().mid(5).replace(u'/', u'_');
    if (!QFileInfo(u"/var/lock"_s).isWritable())
        QSKIP("the system lock folder is not writable here");
    // A terminal program that holds the port, and its lock in the usual form.
    QProcess holder;
    holder.setStandardInputFile(board.devicePath());
    holder.start(u"sleep"_s, {u"30"_s});
    QVERIFY(holder.waitForStarted());
    const auto stop = qScopeGuard([&] {
        holder.kill();
        holder.waitForFinished();
        QFile::remove(lockPath);
    });
    QFile lock(lockPath);
    QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    lock.write(QByteArray::number(holder.processId()).rightJustified(10, ' ') + '\n');
    lock.close();

    const BoardCtlRun run = runBoardCtl(serial({u"get"_s, u"li"_s}));
    QCOMPARE(run.exitCode, 1);
    const QString expected =
        u"COM%1: open: COM%1 is in use by process %2 of user "_s.arg(Port).arg(holder.processId());
    QVERIFY2(run.err.contains(expected) && run.err.contains(u", lock "_s + lockPath),
             qPrintable(run.err));
    QVERIFY(board.received().isEmpty());
}

void SerialCommandsTest::devicePaths()
{
    SerialResponder board(Port, SerialResponder::regularBoard());
    QVERIFY(board.isValid());
    // The pty's own path, and a link to it as /dev/serial/by-id/ holds them.
    QTemporaryDir folder;
    const QString byId = folder.filePath(u"usb-Velmora_Relay_Board-if00-port0"_s);
    QVERIFY(QFile::link(board.devicePath(), byId));
    for (const QString &path : {board.devicePath(), byId}) {
        const BoardCtlRun run = runBoardCtl({u"serial"_s, path, u"get"_s, u"li"_s});
        QVERIFY2(run.exitCode == 0, qPrintable(path + u": "_s + run.err));
        QCOMPARE(run.out, u"li=192.168.0.200\tEndereço IP Local\n"_s);
    }
    // A path that names no device is a board that is not there, as a COMn without a device is.
    const QString missing = folder.filePath(u"ttyUSB9"_s);
    const BoardCtlRun none = runBoardCtl({u"serial"_s, missing, u"get"_s, u"li"_s});
    QCOMPARE(none.exitCode, 1);
    QCOMPARE(none.err, u"velmora-boardctl: %1: open: no such device\n"_s.arg(missing));
    const BoardCtlRun json = runBoardCtl({u"serial"_s, missing, u"get"_s, u"li"_s, u"--json"_s});
    QCOMPARE(json.exitCode, 1);
    QCOMPARE(json.json().value(u"board"_s).toString(), missing);
    QCOMPARE(json.json().value(u"ok"_s).toBool(), false);
}

void SerialCommandsTest::simulatorsSerialSide()
{
    BoardSimProcess sim({u"--com"_s, u"141"_s});
    QVERIFY(sim.start());
    const BoardCtlRun set = runBoardCtl(
        {u"serial"_s, u"COM141"_s, u"set"_s, u"gw=10.1.1.1"_s, u"mc=40:D8:55:10:40:0B"_s});
    QVERIFY2(set.exitCode == 0, qPrintable(set.err));
    const BoardCtlRun get = runBoardCtl({u"serial"_s, u"COM141"_s, u"get"_s, u"gw"_s, u"mc"_s});
    QCOMPARE(get.out, u"gw=10.1.1.1\tGateway\nmc=40:D8:55:10:40:0B\tMAC Address\n"_s);
    const BoardCtlRun factory = runBoardCtl({u"serial"_s, u"COM141"_s, u"factory"_s});
    QCOMPARE(factory.exitCode, 0);
    const BoardCtlRun after = runBoardCtl({u"serial"_s, u"COM141"_s, u"get"_s, u"gw"_s});
    QCOMPARE(after.out, u"gw=0.0.0.0\tGateway\n"_s);
}

void SerialCommandsTest::leftOverSimulatorLinksRefused_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("refusal");
    const QString ended = u"COM142 belongs to a board simulator that has ended"_s;
    // Killed, and its pseudo-terminal's number since given to another program's terminal.
    QTest::newRow("simulator killed") << u"killed"_s << ended;
    // Still running, but the terminal there is not the one it made.
    QTest::newRow("not the simulator's terminal") << u"notItsTerminal"_s << ended;
    QTest::newRow("a mark that is not valid")
        << u"invalid"_s << u"COM142 has a board simulator's mark that is not valid"_s;
}

void SerialCommandsTest::leftOverSimulatorLinksRefused()
{
    QFETCH(QString, situation);
    QFETCH(QString, refusal);
    BoardSimProcess sim({u"--com"_s, u"142"_s});
    QVERIFY(sim.start());
    const QString entry = ComPorts::overrideFolder() + u"/COM142"_s;
    const QString markPath = ComPorts::overrideFolder() + u"/.COM142.velmora-boardsim"_s;
    const auto cleanUp = qScopeGuard([&] {
        QFile::remove(entry);
        QFile::remove(markPath);
    });
    if (situation == u"killed"_s) {
        ::kill(pid_t(sim.process().processId()), SIGKILL);
        QCOMPARE(sim.waitForExit(), -1);
    }
    // The other program's terminal, played by the test, where the link now points.
    SerialResponder stranger(143, [](const QByteArray &) { return QByteArray("LI10.9.9.9\r\n"); });
    QVERIFY(stranger.isValid());
    QFile mark(markPath);
    QVERIFY(mark.open(QIODevice::ReadOnly));
    QByteArray text = mark.readAll();
    mark.close();
    text = text.left(text.indexOf("\ndevice ")) + "\ndevice " +
           QFile::encodeName(stranger.devicePath()) + '\n';
    if (situation == u"invalid"_s)
        text.replace(QByteArray("\npid " + QByteArray::number(sim.process().processId())),
                     "\npid 0");
    QVERIFY(mark.open(QIODevice::WriteOnly | QIODevice::Truncate));
    mark.write(text);
    mark.close();
    QVERIFY(QFile::remove(entry));
    QVERIFY(QFile::link(stranger.devicePath(), entry));

    const BoardCtlRun run = runBoardCtl({u"serial"_s, u"COM142"_s, u"get"_s, u"li"_s});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"COM142: open: "_s + refusal), qPrintable(run.err));
    QVERIFY(stranger.received().isEmpty()); // nothing written into the stranger's terminal
}

void SerialCommandsTest::restartWaitsForTheBoard()
{
    BoardSimProcess sim({u"--com"_s, u"142"_s, u"--restart-ms"_s, u"300"_s});
    QVERIFY(sim.start());
    QElapsedTimer wall;
    wall.start();
    const BoardCtlRun run = runBoardCtl({u"serial"_s, u"COM142"_s, u"restart"_s, u"--wait"_s});
    const qint64 wallMs = wall.elapsed();
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.out.startsWith(u"restart: back after "_s), qPrintable(run.out));
    QVERIFY2(run.out.section(u' ', 3, 3).toInt() > 0, qPrintable(run.out));
    // The client counts from the restart's answer, a little after the board began its 300 ms;
    // but no answer can come back before the board does, so the run itself lasts them all.
    QVERIFY2(wallMs >= 300, qPrintable(run.out + QString::number(wallMs)));
    // Back means back: a question right after it is answered.
    QCOMPARE(runBoardCtl({u"serial"_s, u"COM142"_s, u"version"_s}).exitCode, 0);
    // Without --wait, the restart's own answer is all there is.
    const BoardCtlRun quick = runBoardCtl({u"serial"_s, u"COM142"_s, u"restart"_s});
    QCOMPARE(quick.exitCode, 0);
    QVERIFY2(!quick.out.contains(u"back after"_s), qPrintable(quick.out));

    // A board that does not come back within the wait fails it.
    BoardSimProcess slow({u"--com"_s, u"143"_s, u"--restart-ms"_s, u"5000"_s});
    QVERIFY(slow.start());
    const BoardCtlRun late = runBoardCtl({u"serial"_s, u"COM143"_s, u"restart"_s, u"--wait=400"_s});
    QCOMPARE(late.exitCode, 1);
    QVERIFY2(late.err.contains(u"did not come back within 400 ms"_s), qPrintable(late.err));

    // A board that answers throughout has not been seen to go away: not "back".
    SerialResponder steady(Port, SerialResponder::regularBoard());
    QVERIFY(steady.isValid());
    const BoardCtlRun never = runBoardCtl(serial({u"restart"_s, u"--wait=400"_s}));
    QCOMPARE(never.exitCode, 1);
    QVERIFY2(never.err.contains(u"did not come back within 400 ms"_s), qPrintable(never.err));
}

void SerialCommandsTest::lockGoesOnEverySignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("provision");
    const std::pair<int, const char *> endings[] = {
        {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}};
    for (const auto &[signal, name] : endings) {
        QTest::addRow("%s, provision", name) << signal << true;
        QTest::addRow("%s, serial get", name) << signal << false;
    }
}

void SerialCommandsTest::lockGoesOnEverySignal()
{
    QFETCH(int, signal);
    QFETCH(bool, provision);
    struct sigaction inherited
    {
    };
    ::sigaction(signal, nullptr, &inherited);
    if (!(inherited.sa_flags & SA_SIGINFO) && inherited.sa_handler == SIG_IGN)
        QSKIP("the signal is ignored here (say under nohup), and so in the program started");
    // A board that never answers: the program holds the port, waiting, when the signal comes.
    SerialResponder board(Port, {});
    QVERIFY(board.isValid());
    const QString lock = u"/var/lock/LCK.."_s + board.devicePath().mid(5).replace(u'/', u'_');
    QTemporaryDir dir;
    const QString planPath = dir.filePath(u"plan.csv"_s);
    QFile plan(planPath);
    QVERIFY(plan.open(QIODevice::WriteOnly));
    plan.write("board,serial,li\nbay-01,COM" + QByteArray::number(Port) + ",10.0.0.5\n");
    plan.close();

    QProcess process;
    startBoardCtl(process, provision ? QStringList{u"provision"_s, planPath, u"--json"_s,
                                                   u"--timeout"_s, u"20000"_s}
                                     : serial({u"--timeout"_s, u"20000"_s, u"get"_s, u"li"_s}));
    QVERIFY(QTest::qWaitFor([&] { return !board.received().isEmpty(); }, 20000));
    if (!QFile::exists(lock))
        QSKIP("no lock file was taken here (the system lock folder is not writable)");
    ::kill(pid_t(process.processId()), signal);
    QVERIFY(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000));
    QVERIFY2(!QFile::exists(lock), qPrintable(lock));
    if (provision) {
        // Stopped the careful way: the report and its summary are written.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 128 + signal);
        const QJsonObject report = BoardCtlRun::report(QString::fromUtf8(process.readAll()));
        QCOMPARE(report.value(u"exitStatus"_s).toInt(), 128 + signal);
    } else {
        // A single command ends by the signal itself, as it would without a port to let go of.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    }
}

QTEST_GUILESS_MAIN(SerialCommandsTest)
#include "tst_serial.moc"
