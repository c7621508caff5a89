// velmora-boardctl provision as a program: a plan of healthy boards of a simulated fleet beside
// boards that refuse the connection, never answer, reset the connection mid-plan, keep a value
// or have no serial device, each reported on its own row while the others finish; retries,
// the time limit of a board, the bound on boards at once, one board at a time on a COM port,
// a wrong plan that touches nothing, the progress line, and the exit status.
#include "protocol/board_protocol.h"
#include "tests/boardctl/boardctl_run.h"
#include "tests/boardctl/fleet_process.h"
#include "tests/boardctl/plan_files.h"
#include "tests/boardctl/scripted_board.h"
#include "tests/boardctl/serial_responder.h"
#include "tests/support/boardsim_process.h"
#include "tests/support/loopback_peer.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A board fresh from the factory with these parameters written, as "get all" reports it.
QMap<int, int> factoryValuesWith(const QMap<int, int> &written)
{
    // Starting from the program's own parameter table gives the map one entry for each address
    // there, so it can be compared whole with what "get all" returns. A written value replaces the
    // factory one; an address in `written` that the table lacks is dropped, because only the
    // table's addresses are walked.
    QMap<int, int> values;
    for (const BoardProtocol::Parameter &parameter : BoardProtocol::parameters())
        values[parameter.address] = written.value(parameter.address, parameter.factoryValue);
    return values;
}

// The two lists are paired by position and must keep the same length: 1=1, 2=0, 3=1, 4=0, 21=0,
// 22=1, 23=0, 24=1, 52=2, 53=1. They are pasted into a CSV as header cells and row cells, so
// neither may hold a space or a quote.
const QString AllTen = u"1,2,3,4,21,22,23,24,52,53"_s;
const QString TenValues = u"1,0,1,0,0,1,0,1,2,1"_s;

// Finds a board by name because boards run together can settle in an order that differs from the
// plan's. An absent board yields an empty object, so a caller's default decides how absence reads:
// `toBool()` makes it a failure, `toBool(true)` a success.
QJsonObject boardIn(const QJsonObject &report, const QString &name)
{
    for (const QJsonValue &board : report.value(u"boards"_s).toArray()) {
        if (board[u"board"_s].toString() == name)
            return board.toObject();
    }
    return {};
}

// Reads the board back through a separate run of the program, independent of what the provisioning
// report claims. Values arrive as text and go through `toInt()`, which turns text that is no
// number into 0; an address missing from the results is missing from the map, so a comparison with
// the full set fails.
QMap<int, int> valuesOf(const QString &tcp)
{
    const BoardCtlRun run = runBoardCtl({u"tcp"_s, tcp, u"--json"_s, u"get"_s, u"all"_s});
    QMap<int, int> values;
    for (const QJsonValue &result : run.json().value(u"results"_s).toArray())
        values[result[u"address"_s].toInt()] = result[u"value"_s].toString().toInt();
    return values;
}

} // namespace

// Qt Test calls the private slots in the order declared here, each once, or once per row of the
// slot of the same name ending in `_data`. Exit statuses checked below: 0 when the boards are
// done, 1 when a board failed, 2 when the run is refused before it starts, 3 when output is lost,
// 128 plus the number after a signal. The tests use COM numbers that do not overlap (150, 160,
// 166, 170, 175, 176, 201, 231 and the neighbours a fleet takes), and a new test should keep to
// that.
class ProvisionTest : public QObject
{
    Q_OBJECT

private slots:
    void eachBoardOnItsOwnRow();
    void everyBoardDoneExitsZero();
    void bothLinksOfABoard();
    void reportInThePlansOrder_data();
    void reportInThePlansOrder();
    void wrongPlanTouchesNoBoard();
    void stoppedBySignal_data();
    void stoppedBySignal();
    void stoppedWithBoardsAtWorkTogether();
    void secondSignalEndsAtOnce();
    void signalsIgnoredAtStartStayIgnored_data();
    void signalsIgnoredAtStartStayIgnored();
    void reportTextTakenWhole();
    void resumeSkipsDoneBoards();
    void checkSendsNothing();
    void recordKeepsWhatTheBoardIs();
    void restartBeforeTheChecks();
    void windows1252Plan();
    void jobsHeldToTheDescriptorLimit();
    void rowsScheduledInLinearTime();
    void lostOutputIsAStatus_data();
    void lostOutputIsAStatus();
    void attackPlansRefused_data();
    void attackPlansRefused();
    void boardTimeLimit();
    void boardsAtOnceBoundedByJobs();
    void oneBoardAtATimeOnAComPort();
    void planFromStandardInput();
    void progressLineOnlyOnATerminal();
};

// Eight rows run four at a time, with the failing ones placed between the good ones, so a failure
// that held up or spoiled its neighbours would show in the good rows.
void ProvisionTest::eachBoardOnItsOwnRow()
{
    FleetProcess fleet({u"--boards"_s, u"3"_s, u"--no-serial"_s});
    QVERIFY(fleet.start());
    // The connection is expected to drop while "1;3;1;" waits for its answer, after earlier steps
    // have gone through. That separates a failure in the middle of a plan from one while
    // connecting.
    BoardSimProcess resetting({u"--no-serial"_s, u"--reset-after"_s, u"4"_s});
    QVERIFY(resetting.start());
    ScriptedBoard silent;
    // Parameter 53 is confirmed both when asked and when written, so the row gets past it.
    // Parameter 52 is reported as 0 whatever is written, so the row's "set 52=2" meets an answer
    // that arrives in time but holds the wrong value.
    ScriptedBoard keeper([](const QByteArray &message) -> ScriptedBoard::Answer {
        if (message == "2;53;" || message == "1;53;1;")
            return {"2;53;1;\r\n"};
        if (message.startsWith("1;52;") || message == "2;52;")
            return {"2;52;0;\r\n"};
        return {};
    });
    const quint16 refusing = refusingPort();

    // Cells follow the header: name, tcp, serial, then the ten parameters. The keeper row leaves
    // the serial cell and the eight parameters before 52 empty, ending in 52=2 and 53=1. The
    // COM201 row stops after its serial cell and an empty one; such a short row is still accepted
    // and its failure is one of opening the port.
    PlanFile plan(u"board,tcp,serial,"_s + AllTen + u"\n"_s +
                  u"good-1,%1,,%2\n"_s.arg(fleet.tcp(1), TenValues) +
                  u"refusing,127.0.0.1:%1,,%2\n"_s.arg(refusing).arg(TenValues) +
                  u"good-2,%1,,%2\n"_s.arg(fleet.tcp(2), TenValues) +
                  u"silent,%1,,%2\n"_s.arg(silent.address(), TenValues) +
                  u"resetting,127.0.0.1:%1,,%2\n"_s.arg(resetting.port()).arg(TenValues) +
                  u"keeper,%1,,,,,,,,,,2,1\n"_s.arg(keeper.address()) + u"no-device,,COM201,\n"_s +
                  u"good-3,%1,,%2\n"_s.arg(fleet.tcp(3), TenValues));

    // One retry means at most two attempts for a board. The 500 ms limit reappears word for word
    // in the silent board's expected error, so changing it here means changing that text too.
    const BoardCtlRun run = runBoardCtl({u"provision"_s, plan.path(), u"--json"_s, u"--jobs"_s,
                                         u"4"_s, u"--timeout"_s, u"500"_s, u"--retries"_s, u"1"_s});
    QCOMPARE(run.exitCode, 1);
    const QJsonObject report = run.report();
    QCOMPARE(report.value(u"total"_s).toInt(), 8);
    QCOMPARE(report.value(u"done"_s).toInt(), 3);
    QCOMPARE(report.value(u"failed"_s).toInt(), 5);

    // The plan's columns with their values; any other parameter stays at its factory value.
    QMap<int, int> written;
    // Splitting both lists again rebuilds the pairs the CSV was made of, so the expected values
    // cannot drift from the plan: index 8, for example, pairs "52" with "2".
    const QStringList columns = AllTen.split(u',');
    const QStringList values = TenValues.split(u',');
    for (qsizetype i = 0; i < columns.size(); ++i)
        written[columns[i].toInt()] = values[i].toInt();
    const QMap<int, int> expected = factoryValuesWith(written);
    for (int n = 1; n <= 3; ++n) {
        const QJsonObject good = boardIn(report, u"good-%1"_s.arg(n));
        QVERIFY2(good.value(u"ok"_s).toBool(), qPrintable(run.out));
        QCOMPARE(good.value(u"attempts"_s).toInt(), 1);
        // Ten set and ten verified, and the board holds them.
        QCOMPARE(good.value(u"steps"_s).toArray().size(), 20);
        QCOMPARE(valuesOf(fleet.tcp(n)), expected);
    }

    // The failed step is compared exactly but the error only by a fragment, which leaves room for
    // addresses and system wording around it. `attempts` tells failures worth repeating (2, the
    // first try and one retry) from a settled one (1).
    struct Failed
    {
        QString name, step, error;
        int attempts;
    };
    const Failed failures[] = {
        {u"refusing"_s, u"connect"_s, u"refused"_s, 2},
        {u"silent"_s, u"set 53=1"_s, u"no answer to \"2;53;\" within 500 ms"_s, 2},
        {u"resetting"_s, u"set 3=1"_s, u"before answering \"1;3;1;\""_s, 2},
        // A board that answers with the wrong value is not asked again.
        {u"keeper"_s, u"set 52=2"_s, u"the board kept 0"_s, 1},
        {u"no-device"_s, u"open"_s, u"COM201: no device is known for it"_s, 2},
    };
    for (const Failed &failed : failures) {
        const QJsonObject board = boardIn(report, failed.name);
        // The default of true makes a board that is absent from the report, or has no "ok" key,
        // fail here instead of passing for a failed board.
        QVERIFY2(!board.value(u"ok"_s).toBool(true), qPrintable(failed.name));
        QCOMPARE(board.value(u"failedStep"_s).toString(), failed.step);
        QVERIFY2(board.value(u"error"_s).toString().contains(failed.error),
                 qPrintable(board.value(u"error"_s).toString()));
        QCOMPARE(board.value(u"attempts"_s).toInt(), failed.attempts);
    }
    // Counted at the board's end: a retry opens a new connection rather than asking again on the
    // old one.
    QCOMPARE(silent.connections(), 2);
}

void ProvisionTest::everyBoardDoneExitsZero()
{
    FleetProcess fleet({u"--boards"_s, u"3"_s, u"--no-serial"_s});
    QVERIFY(fleet.start());
    // Three kinds of row give three endings. The first sets 52 and gets its read-back without
    // asking: 1 set, 1 verified. In the second, "set" in the verify cell stands for that same
    // read-back and 53=1 adds a check: 1 set, 2 verified. The third names nothing to set or check,
    // so connecting is its whole work: "reached".
    PlanFile plan(u"board,tcp,52,verify\n"_s + u"bay-01,%1,1,\n"_s.arg(fleet.tcp(1)) +
                  u"bay-02,%1,2,set 53=1\n"_s.arg(fleet.tcp(2)) +
                  u"bay-03,%1,,\n"_s.arg(fleet.tcp(3)));
    const BoardCtlRun run = runBoardCtl({u"provision"_s, plan.path()});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[0].startsWith(u"bay-01  done    1 attempt "_s), qPrintable(lines[0]));
    QVERIFY2(lines[0].endsWith(fleet.tcp(1) + u": 1 set, 1 verified"_s), qPrintable(lines[0]));
    QVERIFY2(lines[1].endsWith(u": 1 set, 2 verified"_s), qPrintable(lines[1]));
    QVERIFY2(lines[2].endsWith(fleet.tcp(3) + u": reached"_s), qPrintable(lines[2]));
    QCOMPARE(lines[3], u"3 boards: 3 done, 0 failed"_s);
    // Standard error is no terminal here: no progress line, and nothing else to say.
    QCOMPARE(run.err, QString());
}

void ProvisionTest::bothLinksOfABoard()
{
    FleetProcess fleet({u"--boards"_s, u"2"_s, u"--com"_s, u"150"_s});
    QVERIFY(fleet.start());
    // The fleet numbers its ports upwards from the one given, and the plan below has COM151
    // written into it for the second board.
    QCOMPARE(fleet.comNumber(2), 151);
    // For bay-01 the serial side sets li and gw, and checks those two plus vr and mn: 2 set, 4
    // verified. The TCP side sets and checks parameter 1. For bay-02 the vr check cannot hold, as
    // the board has "1.0.7", which makes the row fail although its settings were accepted.
    PlanFile plan(QStringLiteral(R"([
        {"board": "bay-01", "serial": "COM150", "tcp": "%1",
         "settings": {"li": "10.0.0.21", "gw": "10.0.0.1"}, "parameters": {"1": 1},
         "verify": "set vr=1.0.7 mn=VLM-4RE-ETH"},
        {"board": "bay-02", "serial": "COM151", "tcp": "%2",
         "settings": {"li": "10.0.0.22"}, "parameters": {"1": 1}, "verify": "set vr=9.9"}])")
                      .arg(fleet.tcp(1), fleet.tcp(2)),
                  u"plan.json"_s);
    const BoardCtlRun run = runBoardCtl({u"provision"_s, plan.path()});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.contains(u"bay-01  done    1 attempt "_s), qPrintable(run.out));
    QVERIFY2(
        run.out.contains(u"COM150: 2 set, 4 verified; %1: 1 set, 1 verified"_s.arg(fleet.tcp(1))),
        qPrintable(run.out));
    // A check failed on the serial side: the board's TCP steps were still made.
    QVERIFY2(
        run.out.contains(u"bay-02  FAILED  1 attempt "_s) &&
            run.out.contains(u"COM151: verify vr=9.9: the board holds \"1.0.7\", not \"9.9\""_s),
        qPrintable(run.out));
    // Reading the second board directly shows that its parameter was really written, whatever its
    // FAILED row says. The first board's address is then read over the serial link, the one it was
    // set through.
    QCOMPARE(valuesOf(fleet.tcp(2)).value(1), 1);
    const BoardCtlRun li = runBoardCtl({u"serial"_s, u"COM150"_s, u"get"_s, u"li"_s});
    QCOMPARE(li.out, u"li=10.0.0.21\tEndereço IP Local\n"_s);
}

void ProvisionTest::reportInThePlansOrder_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("text") << false;
    QTest::newRow("JSON") << true;
}

void ProvisionTest::reportInThePlansOrder()
{
    QFETCH(bool, json);
    // The first board answers slowly and settles last; its row still comes first.
    auto regular = ScriptedBoard::regularBoard();
    // The delay is added to each answer, so it builds up over the exchange and the slow board ends
    // well after the other two. `regular` is captured by value, which gives this handler its own
    // copy.
    ScriptedBoard slow([regular](const QByteArray &message) {
        ScriptedBoard::Answer answer = regular(message);
        answer.delayMs = 150;
        return answer;
    });
    ScriptedBoard fast(ScriptedBoard::regularBoard());
    ScriptedBoard quick(ScriptedBoard::regularBoard());
    // With three rows and `--jobs 3` the boards can all be at work together; with fewer jobs the
    // order of settling would depend on the queue and not on the slow answers.
    PlanFile plan(u"board,tcp,1\nslow,%1,1\nfast,%2,1\nquick,%3,1\n"_s.arg(
        slow.address(), fast.address(), quick.address()));
    QStringList arguments{u"provision"_s, plan.path(), u"--jobs"_s, u"3"_s};
    if (json)
        arguments << u"--json"_s;
    // The two forms of the report have different rules of order. Text rows are held back until
    // they can be written in the plan's order, while JSON lines go out as boards settle.
    const BoardCtlRun run = runBoardCtl(arguments);
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QStringList names;
    if (json) {
        // JSON Lines: each board as it settles, between the plan's object and the summary.
        const QList<QJsonObject> lines = BoardCtlRun::lines(run.out);
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.front().value(u"type"_s).toString(), u"plan"_s);
        QCOMPARE(lines.back().value(u"type"_s).toString(), u"summary"_s);
        QCOMPARE(lines.back().value(u"done"_s).toInt(), 3);
        for (qsizetype i = 1; i + 1 < lines.size(); ++i)
            names << lines[i].value(u"board"_s).toString();
        // Only the slow board's place is certain. The other two may settle either way round, so
        // the names are sorted before the full set is compared.
        QCOMPARE(names.last(), u"slow"_s);
        names.sort();
        QCOMPARE(names, (QStringList{u"fast"_s, u"quick"_s, u"slow"_s}));
    } else {
        for (const QString &line : run.out.split(u'\n', Qt::SkipEmptyParts))
            names << line.section(u' ', 0, 0);
        names.removeLast(); // the total
        QCOMPARE(names, (QStringList{u"slow"_s, u"fast"_s, u"quick"_s}));
    }
}

void ProvisionTest::wrongPlanTouchesNoBoard()
{
    ScriptedBoard board(ScriptedBoard::regularBoard());
    PlanFile plan(u"tcp,1,52\n%1,1,0\n%1,1,0\n%1,1,7\n"_s.arg(board.address()));
    const BoardCtlRun run = runBoardCtl({u"provision"_s, plan.path()});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(u"line 4"_s) && run.err.contains(u"parameter 52"_s),
             qPrintable(run.err));
    QCOMPARE(run.out, QString());
    // `qWait` runs this process's event loop, so a connection made just before the client ended
    // could still be taken in and counted. Without it a count of zero would prove little.
    QTest::qWait(50);
    QCOMPARE(board.connections(), 0);
}

void ProvisionTest::stoppedBySignal_data()
{
    // The name is what the summary must report and the number gives the exit status by the shell's
    // rule of 128 plus the signal: 143 for SIGTERM, 130 for SIGINT, 129 for SIGHUP, 131 for
    // SIGQUIT.
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("name");
    QTest::newRow("SIGTERM") << int(SIGTERM) << u"SIGTERM"_s;
    QTest::newRow("SIGINT") << int(SIGINT) << u"SIGINT"_s;
    QTest::newRow("SIGHUP") << int(SIGHUP) << u"SIGHUP"_s;
    QTest::newRow("SIGQUIT") << int(SIGQUIT) << u"SIGQUIT"_s;
}

void ProvisionTest::stoppedBySignal()
{
    QFETCH(int, signal);
    QFETCH(QString, name);
    // Slow answers keep a board at work long enough for the signal to land during its exchange,
    // and `--jobs 1` makes the boards start strictly one after another, which the counts below
    // rest on.
    SlowFleet fleet(6, 60);
    PlanFile plan(fleet.plan());
    const QString reportPath = plan.path() + u".jsonl"_s;
    QProcess process;
    startBoardCtl(process, {u"provision"_s, plan.path(), u"--jobs"_s, u"1"_s, u"--json"_s,
                            u"--report"_s, reportPath});
    // Stopped once the first board is done and the second is at work.
    QVERIFY(QTest::qWaitFor([&] { return fileLines(reportPath).size() >= 2; }, 20000));
    QVERIFY(QTest::qWaitFor([&] { return fleet.boards[1]->connections() == 1; }, 20000));
    ::kill(pid_t(process.processId()), signal);
    const BoardCtlRun run = finishBoardCtl(process);
    QCOMPARE(run.exitCode, 128 + signal);

    // Standard output and the file hold the same report, every line whole.
    const QList<QJsonObject> lines = fileLines(reportPath);
    QCOMPARE(BoardCtlRun::lines(run.out), lines);
    // At least the plan's line, the first board's line and the summary must be there, the summary
    // last even though the run was cut short.
    QVERIFY(lines.size() >= 3);
    const QJsonObject summary = lines.back();
    QCOMPARE(summary.value(u"type"_s).toString(), u"summary"_s);
    QCOMPARE(summary.value(u"signal"_s).toString(), name);
    QCOMPARE(summary.value(u"exitStatus"_s).toInt(), 128 + signal);
    QCOMPARE(summary.value(u"total"_s).toInt(), 6);
    const int done = summary.value(u"done"_s).toInt();
    const int stopped = summary.value(u"interrupted"_s).toInt();
    QVERIFY(done >= 1);
    QCOMPARE(summary.value(u"failed"_s).toInt(), 0);
    // With no failure, each of the six boards is done, interrupted or not started, so the three
    // counts must add up to 6; a board lost or counted twice by the stop would break the sum.
    QCOMPARE(done + stopped + summary.value(u"notStarted"_s).toInt(), 6);
    // The signal is sent once the second board has connected, but that board may finish and the
    // third start before the signal takes effect. So up to three boards may have been touched, and
    // 6 - 3 = 3 is the least number not started; the loop below begins at index 3 for the same
    // reason.
    QVERIFY2(summary.value(u"notStarted"_s).toInt() >= 3, qPrintable(run.out));
    // No board started after the signal.
    for (std::size_t i = 3; i < fleet.boards.size(); ++i)
        QCOMPARE(fleet.boards[i]->connections(), 0);
}

void ProvisionTest::stoppedWithBoardsAtWorkTogether()
{
    // Four boards at a time, worked on in more than one thread: stopped while the second four
    // are at work, each of them ends its exchange and the report is still whole.
    SlowFleet fleet(12, 60);
    PlanFile plan(fleet.plan());
    const QString reportPath = plan.path() + u".jsonl"_s;
    QProcess process;
    startBoardCtl(process, {u"provision"_s, plan.path(), u"--jobs"_s, u"4"_s, u"--json"_s,
                            u"--report"_s, reportPath});
    // With four jobs the eighth board can connect only after four others have left their places.
    // Once boards five to eight have all been seen, the first four have therefore settled, which
    // lets the test demand exact counts where the one-at-a-time test needs bounds.
    const auto secondFourAtWork = [&] {
        for (std::size_t i = 4; i < 8; ++i) {
            if (fleet.boards[i]->connections() == 0)
                return false;
        }
        return true;
    };
    QVERIFY(QTest::qWaitFor(secondFourAtWork, 20000));
    ::kill(pid_t(process.processId()), SIGTERM);
    const BoardCtlRun run = finishBoardCtl(process);
    QCOMPARE(run.exitCode, 143);

    const QList<QJsonObject> lines = fileLines(reportPath);
    QCOMPARE(BoardCtlRun::lines(run.out), lines);
    const QJsonObject summary = lines.back();
    QCOMPARE(summary.value(u"type"_s).toString(), u"summary"_s);
    // The first four were done; the second four had steps left when the signal came.
    QCOMPARE(summary.value(u"done"_s).toInt(), 4);
    QCOMPARE(summary.value(u"interrupted"_s).toInt(), 4);
    QCOMPARE(summary.value(u"failed"_s).toInt(), 0);
    QCOMPARE(summary.value(u"notStarted"_s).toInt(), 4);
    // The plan's line, a line for every board of the plan, the summary: the four the stop left
    // untouched each named as not started, in the plan's order.
    QCOMPARE(lines.size(), 1 + 12 + 1);
    for (std::size_t i = 8; i < fleet.boards.size(); ++i) {
        QCOMPARE(fleet.boards[i]->connections(), 0);
        const QJsonObject board = lines[int(i) + 1];
        QCOMPARE(board.value(u"board"_s).toString(), u"b%1"_s.arg(i + 1));
        QCOMPARE(board.value(u"outcome"_s).toString(), u"not started"_s);
    }
}

void ProvisionTest::secondSignalEndsAtOnce()
{
    // A board that answers after 1.5 s: the first signal gives it its grace, the second does not
    // wait for it.
    SlowFleet fleet(2, 1500);
    PlanFile plan(fleet.plan());
    QProcess process;
    startBoardCtl(process, {u"provision"_s, plan.path(), u"--jobs"_s, u"1"_s});
    // Something received means that the first question is out and its answer is still up to 1.5 s
    // away, so the client is waiting when the first signal comes.
    QVERIFY(QTest::qWaitFor([&] { return fleet.boards[0]->received().size() > 0; }, 20000));
    ::kill(pid_t(process.processId()), SIGTERM);
    // The second signal must not be sent before the first has been acted on, or the two could be
    // handled as one. The client's own notice on standard error is the proof that it has begun to
    // stop.
    QVERIFY(QTest::qWaitFor(
        [&] { return process.readAllStandardError().contains("starting no new board"); }, 5000));
    QElapsedTimer clock;
    clock.start();
    ::kill(pid_t(process.processId()), SIGINT);
    const BoardCtlRun run = finishBoardCtl(process);
    // The status stays that of the first signal, 128 + 15 = 143; the SIGINT that cut the wait
    // short would have given 130.
    QCOMPARE(run.exitCode, 143);
    QVERIFY2(clock.elapsed() < 1000, "the second signal waited for the board");
}

void ProvisionTest::signalsIgnoredAtStartStayIgnored_data()
{
    // How a caller starts a run with signals ignored: nohup ignores SIGHUP; a shell starts a
    // script's background job with SIGINT and SIGQUIT ignored (trap "" does the same by hand).
    QTest::addColumn<QStringList>("wrapper");
    QTest::addColumn<int>("signal");
    const QStringList nohup{u"nohup"_s};
    // With `sh -c`, the first argument after the script becomes `$0` and the rest `$@`, so `exec`
    // replaces the shell with the client and its arguments. Ignored signals stay ignored across
    // `exec`, while handlers are reset, so the client starts with exactly these two ignored.
    const QStringList job{u"sh"_s, u"-c"_s, u"trap '' INT QUIT; exec \"$0\" \"$@\""_s};
    QTest::newRow("nohup, SIGHUP") << nohup << int(SIGHUP);
    QTest::newRow("background job, SIGINT") << job << int(SIGINT);
    QTest::newRow("background job, SIGQUIT") << job << int(SIGQUIT);
}

void ProvisionTest::signalsIgnoredAtStartStayIgnored()
{
    QFETCH(QStringList, wrapper);
    QFETCH(int, signal);
    SlowFleet fleet(4, 60);
    PlanFile plan(fleet.plan());
    const QString reportPath = plan.path() + u".jsonl"_s;
    // The wrapper's first word is the program started here; its remaining words come before the
    // client's path and arguments. The empty list `mid(1)` gives for nohup leaves the client's
    // path as nohup's first argument.
    QProcess process;
    // Both wrappers end in exec: the process signalled is the client itself.
    process.start(wrapper.first(),
                  wrapper.mid(1) + QStringList{boardCtlProgram(), u"provision"_s, plan.path(),
                                               u"--jobs"_s, u"1"_s, u"--json"_s, u"--report"_s,
                                               reportPath});
    QVERIFY(QTest::qWaitFor([&] { return fileLines(reportPath).size() >= 2; }, 20000));
    QVERIFY(QTest::qWaitFor([&] { return fleet.boards[1]->connections() == 1; }, 20000));
    ::kill(pid_t(process.processId()), signal);
    const BoardCtlRun run = finishBoardCtl(process);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QJsonObject summary = fileLines(reportPath).back();
    QCOMPARE(summary.value(u"type"_s).toString(), u"summary"_s);
    // A client that installed its handlers regardless would stop here, with the signal's name in
    // the summary and boards left over. Instead the run must end as if nothing had been sent: four
    // done, each connected to once.
    QVERIFY(!summary.contains(u"signal"_s));
    QCOMPARE(summary.value(u"done"_s).toInt(), 4);
    for (const auto &board : fleet.boards)
        QCOMPARE(board->connections(), 1);
}

void ProvisionTest::reportTextTakenWhole()
{
    // A name that looks like a place to fill, and a board whose answer holds an escape sequence.
    ScriptedBoard board([](const QByteArray &message) -> ScriptedBoard::Answer {
        // The question about acknowledgement gets a proper answer, so the row moves on to its
        // write, and it is the write's answer that carries the escape bytes into the error text.
        if (message == "2;53;")
            return {"2;53;1;\r\n"};
        return {"\x1b[2J\r\n"};
    });
    // `arg()` would fill the markers in the name as well, so the address goes in by replacing
    // "%1," with its comma: the name has "%1-" and a later "%2," and keeps both. The cells become
    // bay-%1-%2, the address and 1.
    PlanFile plan(u"board,tcp,1\nbay-%1-%2,%1,1\n"_s.replace(u"%1,"_s, board.address() + u","_s));
    const BoardCtlRun run = runBoardCtl(
        {u"provision"_s, plan.path(), u"--timeout"_s, u"300"_s, u"--retries"_s, u"0"_s});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.startsWith(u"bay-%1-%2  FAILED"_s), qPrintable(run.out));
    // The raw escape byte must not reach the output, where a terminal would obey it; it has to
    // appear spelt out as the four characters \x1b, followed by the harmless rest.
    QVERIFY2(!run.out.contains(QChar(0x1b)), qPrintable(run.out));
    QVERIFY2(run.out.contains(u"\\x1b[2J"_s), qPrintable(run.out));
}

void ProvisionTest::resumeSkipsDoneBoards()
{
    SlowFleet fleet(5, 40);
    PlanFile plan(fleet.plan());
    const QString reportPath = plan.path() + u".jsonl"_s;
    QProcess process;
    startBoardCtl(process,
                  {u"provision"_s, plan.path(), u"--jobs"_s, u"1"_s, u"--report"_s, reportPath});
    // Three lines are the plan's and two boards', so at least two boards are finished when the
    // signal goes out and the resumed run has something to skip.
    QVERIFY(QTest::qWaitFor([&] { return fileLines(reportPath).size() >= 3; }, 20000));
    ::kill(pid_t(process.processId()), SIGTERM);
    QCOMPARE(finishBoardCtl(process).exitCode, 143);
    QSet<QString> doneBefore;
    for (const QJsonObject &line : fileLines(reportPath)) {
        if (line.value(u"outcome"_s).toString() == u"done"_s)
            doneBefore << line.value(u"board"_s).toString();
    }
    // Both bounds matter: with none done nothing would be skipped, and with all five done nothing
    // would be left to resume, and the checks below would pass without showing anything.
    QVERIFY(doneBefore.size() >= 2 && doneBefore.size() < 5);
    // The interrupted board has already been connected to once, so a resumed board cannot be
    // expected to show a total of one. The counts are kept here and only the difference is
    // checked: 0 for a skipped board, 1 for another.
    QList<int> connectionsBefore;
    for (const auto &board : fleet.boards)
        connectionsBefore << board->connections();

    // Resumed into the same report: the done boards are skipped, the others run.
    const BoardCtlRun run = runBoardCtl({u"provision"_s, plan.path(), u"--json"_s, u"--resume"_s,
                                         reportPath, u"--report"_s, reportPath});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    const QJsonObject report = run.report();
    QCOMPARE(report.value(u"skipped"_s).toInt(), doneBefore.size());
    QCOMPARE(report.value(u"done"_s).toInt(), 5 - doneBefore.size());
    for (std::size_t i = 0; i < fleet.boards.size(); ++i) {
        const bool skipped = doneBefore.contains(u"b%1"_s.arg(i + 1));
        QCOMPARE(fleet.boards[i]->connections(), connectionsBefore[int(i)] + (skipped ? 0 : 1));
    }
    // The report now shows all five done, so a third run has nothing left to do.
    const BoardCtlRun third = runBoardCtl({u"provision"_s, plan.path(), u"--resume"_s, reportPath});
    QCOMPARE(third.exitCode, 0);
    QVERIFY2(third.out.endsWith(u"5 boards: 0 done, 0 failed, 5 skipped\n"_s),
             qPrintable(third.out));

    // --only picks boards by name, and a name the plan lacks is refused.
    const BoardCtlRun only = runBoardCtl({u"provision"_s, plan.path(), u"--only"_s, u"b2,b4"_s});
    QCOMPARE(only.exitCode, 0);
    QVERIFY2(only.out.endsWith(u"2 boards: 2 done, 0 failed\n"_s), qPrintable(only.out));
    const BoardCtlRun unknown = runBoardCtl({u"provision"_s, plan.path(), u"--only"_s, u"b9"_s});
    QCOMPARE(unknown.exitCode, 2);
    QVERIFY2(unknown.err.contains(u"\"b9\""_s), qPrintable(unknown.err));
}

void ProvisionTest::checkSendsNothing()
{
    constexpr int Com = 176;
    ScriptedBoard board(ScriptedBoard::regularBoard());
    // Both links lead to something that would answer and that records what it gets, so sending
    // nothing is shown at the receiving ends and not just claimed by the output.
    SerialResponder serial(Com, SerialResponder::regularBoard());
    QVERIFY(serial.isValid());
    PlanFile plan(
        u"board,serial,tcp,li,4\nbay-01,COM%1,%2,10.0.0.7,1\n"_s.arg(Com).arg(board.address()));
    const BoardCtlRun run = runBoardCtl({u"provision"_s, plan.path(), u"--check"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // The exact lines, line ends spelt out, link by link.
    for (const QString &line :
         {u"bay-01 (line 2):"_s, u"  COM%1:"_s.arg(Com), u"    LI10.0.0.7\\x0d\\x0a"_s,
          u"    LI\\x0d\\x0a"_s, u"  "_s + board.address() + u":"_s, u"    1;4;1;\\x0d"_s,
          u"    2;4;\\x0d"_s})
        QVERIFY2(run.out.split(u'\n').contains(line), qPrintable(line + u"\n"_s + run.out));
    // Two serial lines, the acknowledgement's question, the write and its read-back.
    QVERIFY2(run.out.endsWith(u"\n1 board, plan checked: would send 5 lines\n"_s),
             qPrintable(run.out));

    // The same as JSON: an object a board with its lines as they go out, then the totals.
    const BoardCtlRun json = runBoardCtl({u"provision"_s, plan.path(), u"--check"_s, u"--json"_s});
    QCOMPARE(json.exitCode, 0);
    const QList<QJsonObject> objects = BoardCtlRun::lines(json.out);
    QCOMPARE(objects.size(), 2);
    QCOMPARE(objects[0].value(u"type"_s).toString(), u"check"_s);
    // The row is the line in the plan file, counted with the header, so the first board is row 2.
    QCOMPARE(objects[0].value(u"row"_s).toInt(), 2);
    const QJsonArray lines = objects[0].value(u"lines"_s).toArray();
    // The JSON form carries the real carriage return and line feed, as they would go out; the text
    // form above spells the same bytes as \x0d\x0a.
    QCOMPARE(lines.at(0)[u"line"_s].toString(), u"LI10.0.0.7\r\n"_s);
    QCOMPARE(lines.at(0)[u"link"_s].toString(), u"COM%1"_s.arg(Com));
    QCOMPARE(objects[1].value(u"type"_s).toString(), u"checkSummary"_s);
    QCOMPARE(objects[1].value(u"lines"_s).toInt(), 5);
    QTest::qWait(50);
    QCOMPARE(board.connections(), 0);
    QCOMPARE(serial.received(), QByteArray());
}

void ProvisionTest::recordKeepsWhatTheBoardIs()
{
    FleetProcess fleet({u"--boards"_s, u"2"_s, u"--com"_s, u"166"_s});
    QVERIFY(fleet.start());
    // The verify cell holds the word "record" and the record cell the addresses 53 and 52.
    // Together they must yield the vr, mc and mn settings as well as the two parameters, taken
    // over both links.
    PlanFile plan(u"board,serial,tcp,li,verify,record\nbay,COM166,%1,10.0.0.9,record,53 52\n"_s.arg(
        fleet.tcp(1)));
    const BoardCtlRun run = runBoardCtl({u"provision"_s, plan.path(), u"--json"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    const QJsonObject board = run.report().value(u"boards"_s).toArray().at(0).toObject();
    // What the board says it is, read from the board, whatever the values.
    const BoardCtlRun version = runBoardCtl({u"serial"_s, u"COM166"_s, u"--json"_s, u"version"_s});
    const QString vr = version.json().value(u"results"_s).toArray().at(0)[u"value"_s].toString();
    QVERIFY(!vr.isEmpty());
    const QJsonObject recorded = board.value(u"recorded"_s).toObject();
    QCOMPARE(recorded.value(u"vr"_s).toString(), vr);
    // Six pairs of upper-case hexadecimal digits joined by colons. `\z` matches only at the very
    // end, where `$` would also allow a line end after the address.
    QVERIFY2(QRegularExpression(u"^[0-9A-F]{2}(:[0-9A-F]{2}){5}\\z"_s)
                 .match(recorded.value(u"mc"_s).toString())
                 .hasMatch(),
             qPrintable(run.out));
    QVERIFY(!recorded.value(u"mn"_s).toString().isEmpty());
    QCOMPARE(recorded.value(u"53"_s).toString(), u"1"_s);
    QCOMPARE(recorded.value(u"52"_s).toString(), u"0"_s);
    // "record" does not stand in for the read-back of what the row sets.
    QStringList steps;
    for (const QJsonValue &step : board.value(u"steps"_s).toArray())
        steps << step[u"step"_s].toString();
    QVERIFY2(steps.contains(u"verify li=10.0.0.9"_s), qPrintable(steps.join(u", "_s)));
    // The text report shows them too.
    const BoardCtlRun text = runBoardCtl({u"provision"_s, plan.path()});
    QVERIFY2(text.out.contains(u"recorded mc="_s) && text.out.contains(u" vr="_s + vr),
             qPrintable(text.out));
}

void ProvisionTest::restartBeforeTheChecks()
{
    FleetProcess fleet({u"--boards"_s, u"2"_s, u"--com"_s, u"170"_s, u"--restart-ms"_s, u"300"_s});
    QVERIFY(fleet.start());
    // One setting goes over the serial link and one parameter over TCP, so the restart has to wait
    // for both links' writes and both links' checks have to wait for the restart.
    PlanFile plan(
        u"board,serial,tcp,li,22,restart,record\nbay,COM170,%1,10.0.0.31,1,yes,mc\n"_s.arg(
            fleet.tcp(1)));
    const BoardCtlRun run = runBoardCtl({u"provision"_s, plan.path(), u"--json"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    const QJsonObject board = run.report().value(u"boards"_s).toArray().at(0).toObject();
    QStringList steps;
    QString restart;
    for (const QJsonValue &step : board.value(u"steps"_s).toArray()) {
        // The link is cut to its first three characters, "COM" for the serial side, because the
        // full TCP address carries a port that is not known beforehand. The expected list uses the
        // same cut.
        steps << step[u"link"_s].toString().left(3) + u' ' + step[u"step"_s].toString();
        if (step[u"step"_s].toString() == u"restart"_s)
            restart = step[u"result"_s].toString();
    }
    const QString tcp = fleet.tcp(1).left(3);
    // The order is the point of the test: writes on both links, the restart, then the checks. A
    // check made before the restart would show what the board was told, not what it kept.
    QCOMPARE(steps, (QStringList{u"COM set li=10.0.0.31"_s, tcp + u" set 22=1"_s,
                                 tcp + u" restart"_s, u"COM verify li=10.0.0.31"_s,
                                 u"COM record mc"_s, tcp + u" verify 22=1"_s}));
    // The checks ran on the board as it came back: it went away for the restart's 300 ms.
    QVERIFY2(restart.startsWith(u"back after "_s) && restart.section(u' ', 2, 2).toInt() >= 300,
             qPrintable(restart));
    QVERIFY2(fleet.log().contains(u"restarting for 300 ms"_s), qPrintable(fleet.log()));
    // --check shows the restart where it is sent.
    const BoardCtlRun check = runBoardCtl({u"provision"_s, plan.path(), u"--check"_s});
    // The first "LI" line carries the address and the last one, with nothing before its \x0d, is
    // the read-back. The restart "3;1;" must stand ahead of that read-back.
    QVERIFY2(check.out.contains(u"    3;1;"_s) &&
                 check.out.indexOf(u"3;1;"_s) < check.out.lastIndexOf(u"    LI\\x0d"_s),
             qPrintable(check.out));
}

void ProvisionTest::windows1252Plan()
{
    // What a spreadsheet in Portuguese saves: "baía-01" in Windows-1252.
    ScriptedBoard board(ScriptedBoard::regularBoard());
    QTemporaryDir folder;
    QFile file(folder.filePath(u"plan.csv"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The literal is split after `\xed` because a hexadecimal escape takes in each hexadecimal
    // digit that follows, and the "a" of "baía" is one. The byte 0xED is í in Windows-1252;
    // followed by a plain letter it is not valid UTF-8. The cells are parted by semicolons, which
    // must be recognised too.
    file.write(QByteArray("board;tcp;1\nba\xed"
                          "a-01;") +
               board.address().toUtf8() + ";1\n");
    file.close();
    const BoardCtlRun run = runBoardCtl({u"provision"_s, file.fileName()});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    const QStringList lines = run.out.split(u'\n');
    QVERIFY2(lines.front().contains(u"Windows-1252"_s), qPrintable(run.out));
    QVERIFY2(lines.at(1).startsWith(u"baía-01  done"_s), qPrintable(run.out));
    const BoardCtlRun json = runBoardCtl({u"provision"_s, file.fileName(), u"--json"_s});
    const QList<QJsonObject> objects = BoardCtlRun::lines(json.out);
    // The plan, the one board and the summary. The encoding is told in the plan's object, so a
    // reader of the lines knows it before the first name.
    QVERIFY(objects.size() == 3);
    QCOMPARE(objects.front().value(u"encoding"_s).toString(), u"windows-1252"_s);
    QCOMPARE(objects.at(1).value(u"board"_s).toString(), u"baía-01"_s);
    // --check says so too, before what it would send.
    const BoardCtlRun check = runBoardCtl({u"provision"_s, file.fileName(), u"--check"_s});
    QCOMPARE(check.exitCode, 0);
    QVERIFY2(check.out.startsWith(u"%1: read as Windows-1252"_s.arg(file.fileName())),
             qPrintable(check.out));
}

void ProvisionTest::jobsHeldToTheDescriptorLimit()
{
    ScriptedBoard board(ScriptedBoard::regularBoard());
    PlanFile plan(u"tcp,1\n%1,1\n"_s.arg(board.address()));
    // Started with a hard limit of 256 open files: 1024 boards at once cannot fit.
    QProcess process;
    // The modifier runs in the child after the fork and before the program starts, so the limit
    // binds the client and leaves the test's own descriptors alone. Soft and hard limit are both
    // 256, which keeps an ordinary process from raising the soft one to make room.
    process.setChildProcessModifier([] {
        const rlimit limit{256, 256};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    startBoardCtl(process, {u"provision"_s, plan.path(), u"--jobs"_s, u"1024"_s});
    const BoardCtlRun run = finishBoardCtl(process);
    // The plan has a single row, so the refusal goes by the number of jobs asked for and not by
    // the boards that would really run together.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(u"ulimit -n"_s) && run.err.contains(u"256"_s), qPrintable(run.err));
    QCOMPARE(board.connections(), 0);
    // Within the limit it runs.
    QProcess fits;
    fits.setChildProcessModifier([] {
        const rlimit limit{256, 256};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    startBoardCtl(fits, {u"provision"_s, plan.path(), u"--jobs"_s, u"64"_s});
    QCOMPARE(finishBoardCtl(fits).exitCode, 0);
}

void ProvisionTest::rowsScheduledInLinearTime()
{
    // Rows on one port that fail at once (the port has no device): four times the rows take about
    // four times as long, where a scan of the waiting rows per start took sixteen.
    const auto timeOf = [](int rows) {
        QString text = u"board,serial,li\n"_s;
        for (int i = 0; i < rows; ++i)
            text += u"b%1,COM231,10.0.0.1\n"_s.arg(i);
        PlanFile plan(text);
        QElapsedTimer clock;
        clock.start();
        // All rows share one port and one address, so both `--allow-shared` options are needed to
        // get past the plan's checks. No retries, so each row fails once and the time measured is
        // mostly scheduling.
        const BoardCtlRun run = runBoardCtl({u"provision"_s, plan.path(), u"--allow-shared-links"_s,
                                             u"--allow-shared-addresses"_s, u"--retries"_s, u"0"_s},
                                            120000);
        const qint64 elapsed = clock.elapsed();
        // Failed boards give status 1. Another status means the run was not the one to be timed,
        // and -1 then fails the check for positive times below.
        return run.exitCode == 1 ? elapsed : qint64(-1);
    };
    const qint64 small = timeOf(4000);
    const qint64 large = timeOf(16000);
    QVERIFY(small > 0 && large > 0);
    // Linear work gives a factor near 4 and quadratic work near 16, so 9 lies between with room
    // for noise. A small run is counted as at least 50 ms, because a very short time would make
    // the ratio meaningless: after 20 ms the large run may still take up to 450 ms.
    QVERIFY2(large < 9 * std::max<qint64>(small, 50),
             qPrintable(u"4000 rows %1 ms, 16000 rows %2 ms"_s.arg(small).arg(large)));
}

void ProvisionTest::lostOutputIsAStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    // "@PLAN" and "@TCP" are filled in by the test itself, as the file and the board's port exist
    // only once it runs.
    QTest::newRow("provision") << QStringList{u"provision"_s, u"@PLAN"_s};
    QTest::newRow("provision --json") << QStringList{u"provision"_s, u"@PLAN"_s, u"--json"_s};
    QTest::newRow("tcp get") << QStringList{u"tcp"_s, u"@TCP"_s, u"get"_s, u"all"_s};
}

void ProvisionTest::lostOutputIsAStatus()
{
    QFETCH(QStringList, arguments);
    ScriptedBoard board(ScriptedBoard::regularBoard());
    PlanFile plan(u"tcp,1\n%1,1\n"_s.arg(board.address()));
    arguments.replaceInStrings(u"@PLAN"_s, plan.path());
    arguments.replaceInStrings(u"@TCP"_s, board.address());
    // A full disk.
    QProcess full;
    // Writing to this Linux device fails with "No space left on device", though opening it
    // succeeds, so the loss shows only when output is written or flushed.
    full.setStandardOutputFile(u"/dev/full"_s);
    startBoardCtl(full, arguments);
    const BoardCtlRun onFull = finishBoardCtl(full);
    QCOMPARE(onFull.exitCode, 3);
    QVERIFY2(onFull.err.contains(u"could not be written"_s), qPrintable(onFull.err));
    // A pipe its reader closed before the first byte, and no standard output at all.
    int pipeEnds[2];
    // With its reading end closed, a write to the pipe raises SIGPIPE, which by default kills the
    // writer. Status 3 therefore also requires that the client outlives the signal and sees the
    // write fail.
    QCOMPARE(::pipe(pipeEnds), 0);
    ::close(pipeEnds[0]);
    for (const bool pipe : {true, false}) {
        QProcess process;
        // The child either gets the broken pipe as descriptor 1 or starts without a descriptor 1.
        // The test keeps the writing end open until both turns are over, since each child inherits
        // it from here.
        process.setChildProcessModifier([&] {
            if (pipe)
                ::dup2(pipeEnds[1], STDOUT_FILENO);
            else
                ::close(STDOUT_FILENO);
        });
        startBoardCtl(process, arguments);
        const BoardCtlRun run = finishBoardCtl(process);
        QVERIFY2(run.exitCode == 3, qPrintable(QString::number(run.exitCode) + run.err));
    }
    ::close(pipeEnds[1]);
    // A report file on a full disk.
    if (arguments.front() == u"provision"_s) {
        // Standard output is in order this time; losing the report file alone must be enough for
        // status 3. `tcp get` is left out of this part.
        const BoardCtlRun toFile =
            runBoardCtl(arguments + QStringList{u"--report"_s, u"/dev/full"_s});
        QCOMPARE(toFile.exitCode, 3);
        QVERIFY2(toFile.err.contains(u"/dev/full could not be written: No space left on device"_s),
                 qPrintable(toFile.err));
    }
}

void ProvisionTest::attackPlansRefused_data()
{
    // "@TCP" and "@COM" stand for a board the test plays on each link; the plan goes to a file
    // as these bytes, invalid UTF-8 included.
    QTest::addColumn<QByteArray>("plan");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("named");

    // In the raw literal `\n` stays two characters, which the JSON reader turns into a real line
    // end. Sent as it is, it would end the serial command early, so it has to be refused, and
    // named in spelt-out form.
    QTest::newRow("line end after an IPv4 address")
        << QByteArray(R"([{"serial": "@COM", "settings": {"li": "10.0.0.1\n"}}])") << u"plan.json"_s
        << QStringList{u"board 1"_s, u"li"_s, u"\\x0a"_s};
    QTest::newRow("line end after a MAC")
        << QByteArray(R"([{"serial": "@COM", "settings": {"mc": "40:D8:55:10:40:00\n"}}])")
        << u"plan.json"_s << QStringList{u"board 1"_s, u"mc"_s, u"\\x0a"_s};
    QTest::newRow("quoted CSV cell with a line end")
        << QByteArray("serial,li\n@COM,\"10.0.0.1\n\"\n") << u"plan.csv"_s
        << QStringList{u"line 2"_s, u"\\x0a"_s};
    QTest::newRow("carriage return in a TCP address")
        << QByteArray(R"([{"tcp": "@TCP\r", "parameters": {"1": 1}}])") << u"plan.json"_s
        << QStringList{u"board 1"_s, u"tcp"_s, u"\\x0d"_s};
    // Both headers mean parameter 1, yet the row gives them 1 and 0; whichever was taken, the
    // other would be lost without a word.
    QTest::newRow("columns 1 and 01") << QByteArray("tcp,1,01\n@TCP,1,0\n") << u"plan.csv"_s
                                      << QStringList{u"\"1\""_s, u"\"01\""_s, u"parameter"_s};
    QTest::newRow("columns li and LI")
        << QByteArray("serial,li,LI\n@COM,10.0.0.1,10.0.0.2\n") << u"plan.csv"_s
        << QStringList{u"\"li\" and \"LI\" are the same setting"_s};
    QTest::newRow("JSON keys 1 and 01")
        << QByteArray(R"([{"tcp": "@TCP", "parameters": {"1": 1, "01": 0}}])") << u"plan.json"_s
        << QStringList{u"board 1"_s, u"parameter 1 is given twice"_s};
    QTest::newRow("JSON key twice")
        << QByteArray("[{\"tcp\": \"@TCP\",\n \"parameters\": {\"1\": 1, \"1\": 0}}]")
        << u"plan.json"_s << QStringList{u"line 2"_s, u"\"1\" comes twice"_s};
    QTest::newRow("verify word twice") << QByteArray("tcp,verify\n@TCP,1=1 01=0\n") << u"plan.csv"_s
                                       << QStringList{u"line 2"_s, u"parameter 1 is given twice"_s};
    QTest::newRow("name with a line end")
        << QByteArray("board,tcp,1\n\"bay\n01\",@TCP,1\n") << u"plan.csv"_s
        << QStringList{u"line 2"_s, u"board name"_s, u"\\x0a"_s};
    QTest::newRow("name with an escape sequence")
        << QByteArray("board,tcp,1\n\x1b[2Jbay,@TCP,1\n") << u"plan.csv"_s
        << QStringList{u"line 2"_s, u"\\x1b"_s};
    // The byte 0xED followed by "o" is not UTF-8, while C3 A9 after it is a valid é. A JSON plan
    // is held to UTF-8, so it is refused at that byte and not read as Windows-1252 the way a CSV
    // is.
    QTest::newRow("name not UTF-8 in UTF-8 JSON")
        << QByteArray("[{\"board\": \"ba\xedo-\xc3\xa9\", \"tcp\": \"@TCP\"}]") << u"plan.json"_s
        << QStringList{u"line 1"_s, u"0xed"_s, u"UTF-8"_s};
    // Windows-1252 gives 0x81 no printable character, so decoding leaves the control character
    // U+0081 in the name, which is refused like an escape.
    QTest::newRow("C1 control from a Windows-1252 file")
        << QByteArray("board,tcp,1\nba\x81-01,@TCP,1\n") << u"plan.csv"_s
        << QStringList{u"line 2"_s, u"\\x81"_s};
    // The two rows use different links, so nothing but the name clashes. Reports and `--only` go
    // by the name, which has to mean one board.
    QTest::newRow("one name twice")
        << QByteArray("board,tcp,serial,1\nbay,@TCP,,1\nbay,,@COM,\n") << u"plan.csv"_s
        << QStringList{u"line 2 and line 3"_s, u"\"bay\""_s};
    QTest::newRow("one COM port twice")
        << QByteArray("board,serial,li\na,@COM,10.0.0.1\nb,@COM,10.0.0.2\n") << u"plan.csv"_s
        << QStringList{u"line 2 and line 3"_s, u"--allow-shared-links"_s};
    QTest::newRow("one TCP address twice, spelt apart")
        << QByteArray(R"([{"board": "a", "tcp": "@TCP", "parameters": {"1": 1}},
                          {"board": "b", "tcp": "@TCP", "parameters": {"1": 0}}])")
        << u"plan.json"_s << QStringList{u"board 1 and board 2"_s, u"TCP address"_s};
}

void ProvisionTest::attackPlansRefused()
{
    QFETCH(QByteArray, plan);
    QFETCH(QString, name);
    QFETCH(QStringList, named);
    constexpr int Com = 175;
    ScriptedBoard board(ScriptedBoard::regularBoard());
    SerialResponder serial(Com, SerialResponder::regularBoard());
    QVERIFY(serial.isValid());
    QTemporaryDir folder;
    QFile file(folder.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The markers are replaced in the bytes, before any decoding, so a sequence that is not valid
    // UTF-8 reaches the file unchanged. `replace` alters the array it is called on, hence the
    // copy.
    file.write(QByteArray(plan)
                   .replace("@TCP", board.address().toUtf8())
                   .replace("@COM", "COM" + QByteArray::number(Com)));
    file.close();
    const BoardCtlRun run = runBoardCtl({u"provision"_s, file.fileName()});
    QCOMPARE(run.exitCode, 2);
    for (const QString &part : named)
        QVERIFY2(run.err.contains(part), qPrintable(run.err));
    // Refused whole before anything went out: no report, no connection, no serial line.
    QCOMPARE(run.out, QString());
    QTest::qWait(50);
    QCOMPARE(board.connections(), 0);
    QCOMPARE(serial.received(), QByteArray());
}

void ProvisionTest::boardTimeLimit()
{
    ScriptedBoard silent;
    PlanFile plan(u"tcp,1\n%1,1\n"_s.arg(silent.address()));
    QElapsedTimer clock;
    clock.start();
    // A request may take 20 s but the board only 300 ms, so the board's limit is the one that can
    // end the run early. The failed step is "set 1=1", because the opening question about
    // acknowledgement counts as part of the first write.
    const BoardCtlRun run =
        runBoardCtl({u"provision"_s, plan.path(), u"--json"_s, u"--timeout"_s, u"20000"_s,
                     u"--board-timeout"_s, u"300"_s, u"--retries"_s, u"0"_s});
    QCOMPARE(run.exitCode, 1);
    const QJsonObject board = run.report().value(u"boards"_s).toArray().at(0).toObject();
    QCOMPARE(board.value(u"error"_s).toString(), u"the board took longer than 300 ms"_s);
    QCOMPARE(board.value(u"failedStep"_s).toString(), u"set 1=1"_s);
    QVERIFY2(clock.elapsed() < 10000, "the board's limit, not the request's, ended it");
}

void ProvisionTest::boardsAtOnceBoundedByJobs()
{
    // A board is at work from its first message ("2;53;", whether it acknowledges) to its last
    // ("2;1;", the verification): the program starts the next board only after the answer to
    // that, so the count cannot run ahead of what the program does.
    struct Gauge
    {
        int open = 0;
        int most = 0;
    } gauge;
    std::vector<std::unique_ptr<ScriptedBoard>> boards;
    QString text = u"tcp,1\n"_s;
    for (int i = 0; i < 6; ++i) {
        auto regular = ScriptedBoard::regularBoard();
        boards.push_back(
            std::make_unique<ScriptedBoard>([regular, &gauge](const QByteArray &message) {
                if (message == "2;53;")
                    gauge.most = std::max(gauge.most, ++gauge.open);
                if (message == "2;1;")
                    --gauge.open;
                ScriptedBoard::Answer answer = regular(message);
                // The delay makes two boards overlap for certain. With instant answers one might
                // finish before the next began, and the peak could stay at 1.
                answer.delayMs = 100;
                return answer;
            }));
        text += boards.back()->address() + u",1\n"_s;
    }
    PlanFile plan(text);
    const BoardCtlRun run = runBoardCtl({u"provision"_s, plan.path(), u"--jobs"_s, u"2"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    // An exact 2 checks both sides: 3 would break the bound, and 1 would mean that the second
    // place was never used.
    QCOMPARE(gauge.most, 2);
    for (const auto &board : boards)
        QCOMPARE(board->connections(), 1);
}

void ProvisionTest::oneBoardAtATimeOnAComPort()
{
    // The link opens a port for itself alone: two rows on one port at once would fail one.
    FleetProcess fleet({u"--boards"_s, u"2"_s, u"--com"_s, u"160"_s});
    QVERIFY(fleet.start());
    // Three rows share COM160, with a row for COM161 between them. Four jobs would let all four
    // start together, so it is the port and not the number of jobs that has to hold the second and
    // third back.
    PlanFile plan(u"board,serial,li,lp\n"
                  "first,COM160,10.0.0.1,2052\nsecond,COM160,10.0.0.2,2053\n"
                  "other,COM161,10.0.0.3,2054\nthird,COM160,10.0.0.4,2055\n"_s);
    const BoardCtlRun run =
        runBoardCtl({u"provision"_s, plan.path(), u"--jobs"_s, u"4"_s, u"--allow-shared-links"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    const BoardCtlRun li = runBoardCtl({u"serial"_s, u"COM160"_s, u"get"_s, u"li"_s, u"lp"_s});
    QCOMPARE(li.out, u"li=10.0.0.4\tEndereço IP Local\nlp=2055\tPorta TCP Local\n"_s);
}

void ProvisionTest::planFromStandardInput()
{
    ScriptedBoard board(ScriptedBoard::regularBoard());
    QProcess process;
    startBoardCtl(process, {u"provision"_s, u"-"_s, u"--json"_s});
    process.write(
        (u"[{\"tcp\": \"%1\", \"parameters\": {\"4\": 1}}]"_s.arg(board.address())).toUtf8());
    // Closing the channel gives the client its end of file; a plan read to the end of standard
    // input could not be complete before that.
    process.closeWriteChannel();
    const BoardCtlRun run = finishBoardCtl(process);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.report().value(u"done"_s).toInt(), 1);
    // The whole exchange for one parameter: the question whether the board acknowledges, the write
    // of 1 to parameter 4, and its read-back, each ended by a carriage return alone.
    QCOMPARE(board.received(), QByteArray("2;53;\r1;4;1;\r2;4;\r"));
}

void ProvisionTest::progressLineOnlyOnATerminal()
{
    ScriptedBoard board(ScriptedBoard::regularBoard());
    PlanFile plan(u"tcp,1\n%1,1\n"_s.arg(board.address()));

    // A pseudo-terminal lets the client find a real terminal on standard error while standard
    // output stays a pipe. The test holds the slave end open until it has read, so the client's
    // exit does not hang up the terminal.
    int master = -1, slave = -1;
    char name[128] = {};
    QCOMPARE(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    QProcess process;
    process.setStandardErrorFile(QString::fromLocal8Bit(name));
    startBoardCtl(process, {u"provision"_s, plan.path()});
    const BoardCtlRun run = finishBoardCtl(process);
    QByteArray terminal;
    char buffer[4096];
    // The master was made non-blocking, so `read` returns -1 once the written bytes are used up
    // and the loop ends; a blocking read would wait for output that never comes.
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
        terminal.append(buffer, n);
    ::close(slave);
    ::close(master);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(terminal.contains("provisioning: 1 of 1 boards finished, 0 failed, 0 running"),
             terminal.constData());
    // The line is taken away again before the report.
    QVERIFY(terminal.endsWith("\r\x1b[K"));
    QVERIFY2(!run.out.contains(u"provisioning:"_s), qPrintable(run.out));
}

// Runs the tests under a `QCoreApplication`, whose event loop the waits and child processes need,
// without asking for a display.
QTEST_GUILESS_MAIN(ProvisionTest)
#include "tst_provision.moc"
