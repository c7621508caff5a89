// velmora-boardctl's tcp commands as a program, against boards on 127.0.0.1: each command's
// bytes on the wire, what it prints, a board that answers wrongly, late, twice or not at all,
// arguments refused before any connection, and the exit status of each.
#include "protocol/board_protocol.h"
#include "tests/boardctl/boardctl_run.h"
#include "tests/boardctl/scripted_board.h"
#include "tests/support/boardsim_process.h"
#include "tests/support/loopback_peer.h"

#include <QJsonArray>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A board fresh from the factory with these parameters written, as "get all" reports it.
QMap<int, int> factoryValuesWith(const QMap<int, int> &written)
{
    // Starts from the parameter table, so an address in written that the table lacks is dropped
    // without a word. With {1: 1}, address 1 maps to 1 and every other address to its
    // factoryValue.
    QMap<int, int> values;
    for (const BoardProtocol::Parameter &parameter : BoardProtocol::parameters())
        values[parameter.address] = written.value(parameter.address, parameter.factoryValue);
    return values;
}

// A script for ScriptedBoard that answers each message with an empty Answer, for the tests where
// the command has to run into its own time-out.
ScriptedBoard::Answer nothing(const QByteArray &)
{
    return {};
}

// Puts the board's address straight after "tcp", so options such as --timeout in words come after
// the address and before the command word.
QStringList tcp(const ScriptedBoard &board, const QStringList &words)
{
    return QStringList{u"tcp"_s, board.address()} + words;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without it. Every test builds its own board or simulator, so none depends
// on what another one left behind.
class TcpCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void bytesOnTheWire_data();
    void bytesOnTheWire();
    void getPrintsItemsAndCaptions();
    void jsonOutput();
    void refusedBeforeSending_data();
    void refusedBeforeSending();
    void boardKeepsItsValue();
    void staleReplyBeforeTheAcknowledgement();
    void boardThatDoesNotAnswer();
    void boardThatResets();
    void connectionRefused();
    void restartConfirmedByTheClose();
    void outcomesSayWhatIsKnown_data();
    void outcomesSayWhatIsKnown();
    void restartWaitsForTheBoard();
    void sendIsBounded();
    void rawLineAndWhatComesBack();
    void simulatorFaults_data();
    void simulatorFaults();
};

void TcpCommandsTest::bytesOnTheWire_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("acknowledges"); // the board's parameter 53
    QTest::addColumn<QByteArray>("wire");

    QTest::newRow("get") << QStringList{u"get"_s, u"1"_s, u"52"_s} << true
                         << QByteArray("2;1;\r2;52;\r");
    QTest::newRow("set, acknowledged") << QStringList{u"set"_s, u"1=1"_s, u"21=0"_s} << true
                                       << QByteArray("2;53;\r1;1;1;\r1;21;0;\r");
    // The board answers the question about 53 with 0, so no acknowledgement can be expected and
    // "2;1;" reads the value back instead.
    QTest::newRow("set, not acknowledged: read back")
        << QStringList{u"set"_s, u"1=1"_s} << false << QByteArray("2;53;\r1;1;1;\r2;1;\r");
    // Writing 53 settles the acknowledge by itself, so the usual opening "2;53;" is missing. The
    // write is read back, and from then on the acknowledge is known to be on, so 4=1 goes out with
    // no read after it.
    QTest::newRow("set 53 first needs no question")
        << QStringList{u"set"_s, u"53=1"_s, u"4=1"_s} << false
        << QByteArray("1;53;1;\r2;53;\r1;4;1;\r");
    // A factory reset is confirmed by reading every parameter back, by address.
    QList<int> addresses;
    for (const BoardProtocol::Parameter &parameter : BoardProtocol::parameters())
        addresses << parameter.address;
    // The wire is compared byte for byte, so the expected reads must be in ascending address order
    // whatever order the parameter table has.
    std::sort(addresses.begin(), addresses.end());
    QByteArray readBack = "3;3;\r";
    for (int address : addresses)
        readBack += "2;" + QByteArray::number(address) + ";\r";
    QTest::newRow("factory") << QStringList{u"factory"_s} << true << readBack;
    QTest::newRow("restart") << QStringList{u"restart"_s} << true << QByteArray("2;53;\r3;1;\r");
    QTest::newRow("send as typed")
        << QStringList{u"send"_s, u"2;52"_s} << true << QByteArray("2;52\r");
}

void TcpCommandsTest::bytesOnTheWire()
{
    QFETCH(QStringList, words);
    QFETCH(bool, acknowledges);
    // Only 53 is preset here. It decides whether a set is confirmed by the board's acknowledgement
    // or by a read.
    std::map<int, int> values{{53, acknowledges ? 1 : 0}};
    auto regular = ScriptedBoard::regularBoard(values);
    // After "3;3;" the board holds its factory values: the acknowledge is on.
    ScriptedBoard board([regular](const QByteArray &message) {
        // The reset is handed to the regular board as a write of 53=1, which switches the
        // acknowledge on in its state and also supplies the answer to "3;3;".
        if (message == "3;3;")
            return regular("1;53;1;");
        return regular(message);
    });
    const BoardCtlRun run = runBoardCtl(tcp(board, words));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // Compares everything the board received with the row's wire column, so a message too many
    // fails the test just as a missing one does.
    QTEST(board.received(), "wire");
    // All the steps of a command share one connection, including the question about 53 and any
    // reading back.
    QCOMPARE(board.connections(), 1);
}

void TcpCommandsTest::getPrintsItemsAndCaptions()
{
    ScriptedBoard board(ScriptedBoard::regularBoard({{1, 1}, {52, 2}}));
    // The addresses are deliberately not in ascending order: the output must follow the order
    // asked for. 24 is not preset, so its 1 comes from the regular board itself.
    const BoardCtlRun run = runBoardCtl(tcp(board, {u"get"_s, u"1"_s, u"52"_s, u"24"_s}));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out,
             u"1=1\tLigado\tEstado do relé - Endereço lógico #1\n"
             "52=2\tMemorizados\tEstado dos Relés na Energização - Endereço lógico #52\n"
             "24=1\tPositiva (LED aceso = Relé ligado)\tLógica de sinalização do estado do relé "
             "- Endereço lógico #24\n"_s);
    QCOMPARE(run.err, QString());
}

void TcpCommandsTest::jsonOutput()
{
    ScriptedBoard board(ScriptedBoard::regularBoard());
    const BoardCtlRun run = runBoardCtl(tcp(board, {u"--json"_s, u"set"_s, u"52=1"_s}));
    QCOMPARE(run.exitCode, 0);
    const QJsonObject json = run.json();
    QCOMPARE(json.value(u"ok"_s).toBool(), true);
    QCOMPARE(json.value(u"board"_s).toString(), board.address());
    const QJsonObject result = json.value(u"results"_s).toArray().at(0).toObject();
    QCOMPARE(result.value(u"step"_s).toString(), u"set 52=1"_s);
    QCOMPARE(result.value(u"address"_s).toInt(), 52);
    // The value is a JSON string while the address is a number. Calling toInt() directly on the
    // value would give 0, so readers must go through toString() first.
    QCOMPARE(result.value(u"value"_s).toString(), u"1"_s);
    QCOMPARE(result.value(u"item"_s).toString(), u"Todos Ligados"_s);
}

void TcpCommandsTest::refusedBeforeSending_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("named");
    QTest::newRow("unknown address") << QStringList{u"get"_s, u"1"_s, u"30"_s} << u"\"30\""_s;
    // The first assignment is valid and the second is not. The whole list has to be checked before
    // anything goes out, or 1=1 would be written before 52=3 is refused.
    QTest::newRow("value out of range")
        << QStringList{u"set"_s, u"1=1"_s, u"52=3"_s} << u"parameter 52"_s;
    QTest::newRow("not a value") << QStringList{u"set"_s, u"1=on"_s} << u"\"on\""_s;
    // The text after the line feed, "3;1;", is the restart command, so letting the line through
    // could put a second message on the wire.
    QTest::newRow("line end in a raw line")
        << QStringList{u"send"_s, u"1;1;1;\n3;1;"_s} << u"control character"_s;
    QTest::newRow("unknown command") << QStringList{u"reset"_s} << u"\"reset\""_s;
}

void TcpCommandsTest::refusedBeforeSending()
{
    QFETCH(QStringList, words);
    QFETCH(QString, named);
    ScriptedBoard board(ScriptedBoard::regularBoard());
    const BoardCtlRun run = runBoardCtl(tcp(board, words));
    // Refused arguments exit with 2, while a failure met while talking to the board exits with 1,
    // as the tests below expect.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(named), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    // Not even a connection was opened.
    QTest::qWait(50);
    // The wait above runs the event loop, which gives the board a chance to count a connection
    // still pending. Checked straight away, the count could be 0 merely because nothing had been
    // processed yet.
    QCOMPARE(board.connections(), 0);
    QCOMPARE(board.received(), QByteArray());
}

void TcpCommandsTest::boardKeepsItsValue()
{
    // Acknowledges every write with the value it had, and reads back the same.
    ScriptedBoard board([](const QByteArray &message) -> ScriptedBoard::Answer {
        if (message == "2;53;")
            return {"2;53;1;\r\n"};
        if (message.startsWith("1;52;") || message == "2;52;")
            return {"2;52;0;\r\n"};
        return {};
    });
    const BoardCtlRun run = runBoardCtl(tcp(board, {u"set"_s, u"52=2"_s}));
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"set 52=2: the board kept 0"_s), qPrintable(run.err));
    // The acknowledgement carries 0 instead of 2, and that alone does not fail the step: "2;52;"
    // is sent first, and only its answer of 0 settles that the board kept its value.
    QCOMPARE(board.received(), QByteArray("2;53;\r1;52;2;\r2;52;\r"));
}

void TcpCommandsTest::staleReplyBeforeTheAcknowledgement()
{
    // A reply for 1 left over from an earlier message comes just before the write's own
    // acknowledgement: a read settles what the board holds, and the lines that came with the
    // stale one count for nothing after it.
    ScriptedBoard board([](const QByteArray &message) -> ScriptedBoard::Answer {
        if (message == "2;53;")
            return {"2;53;1;\r\n"};
        // Both lines come in one answer: first 1=0, which contradicts the write, then 1=1, which
        // confirms it.
        if (message == "1;1;1;")
            return {"2;1;0;\r\n2;1;1;\r\n"};
        if (message == "2;1;")
            return {"2;1;1;\r\n"};
        return {};
    });
    const BoardCtlRun run = runBoardCtl(tcp(board, {u"set"_s, u"1=1"_s}));
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.out, u"1=1\tLigado\tEstado do relé - Endereço lógico #1\n"_s);
    // The closing "2;1;" shows that the mismatch led to a read. Had the second line been taken as
    // the acknowledgement, the exchange would have ended after the write.
    QCOMPARE(board.received(), QByteArray("2;53;\r1;1;1;\r2;1;\r"));
}

void TcpCommandsTest::boardThatDoesNotAnswer()
{
    ScriptedBoard board(nothing);
    QElapsedTimer clock;
    clock.start();
    const BoardCtlRun run = runBoardCtl(tcp(board, {u"--timeout"_s, u"300"_s, u"get"_s, u"2"_s}));
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"get 2: no answer to \"2;2;\" within 300 ms"_s),
             qPrintable(run.err));
    // The bound is far above the 300 ms asked for, so a slow machine passes and only a command
    // that hangs fails.
    QVERIFY2(clock.elapsed() < 10000, "the time-out holds");
}

void TcpCommandsTest::boardThatResets()
{
    ScriptedBoard board([](const QByteArray &message) -> ScriptedBoard::Answer {
        if (message == "2;1;")
            return {"2;1;0;\r\n"};
        // No bytes, and true to end the connection: the board drops the client on the first
        // message other than "2;1;", here "2;2;".
        return {{}, true};
    });
    const BoardCtlRun run = runBoardCtl(tcp(board, {u"get"_s, u"1"_s, u"2"_s, u"3"_s}));
    QCOMPARE(run.exitCode, 1);
    // What came before the reset is printed; the step that met it is named.
    QCOMPARE(run.out, u"1=0\tDesligado\tEstado do relé - Endereço lógico #1\n"_s);
    QVERIFY2(run.err.contains(u"get 2: "_s) && run.err.contains(u"before answering \"2;2;\""_s),
             qPrintable(run.err));
}

void TcpCommandsTest::connectionRefused()
{
    const BoardCtlRun run = runBoardCtl(
        {u"tcp"_s, u"127.0.0.1:%1"_s.arg(refusingPort()), u"get"_s, u"1"_s, u"--json"_s});
    QCOMPARE(run.exitCode, 1);
    // With --json a failure is reported on standard output as JSON too, so that is the text shown
    // if the check below fails. The option is accepted after the command words as well as before
    // them.
    const QJsonObject json = run.json();
    QCOMPARE(json.value(u"ok"_s).toBool(), false);
    QCOMPARE(json.value(u"failedStep"_s).toString(), u"connect"_s);
    QVERIFY2(json.value(u"error"_s).toString().contains(u"refused"_s), qPrintable(run.out));
}

void TcpCommandsTest::restartConfirmedByTheClose()
{
    // A board with its acknowledge off restarts without a word and closes the connection.
    BoardPeer peer;
    QProcess process;
    // Started without waiting for it to end, because the test itself plays the board, step by
    // step, while the command runs.
    startBoardCtl(process, {u"tcp"_s, u"127.0.0.1:"_s + peer.portText(), u"restart"_s});
    QVERIFY(peer.waitForClient());
    QCOMPARE(peer.received(5), QByteArray("2;53;\r"));
    peer.send("2;53;0;\r\n");
    // received() returns everything since the connection opened, so the first question appears
    // again in front of the restart. Waiting for "3;1;" before closing matters: a board that
    // closes before it has the command makes the restart fail.
    QCOMPARE(peer.received(10), QByteArray("2;53;\r3;1;\r"));
    peer.closeConnection();
    const BoardCtlRun run = finishBoardCtl(process);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.out, u"restart: sent, not confirmed\n"_s);
}

void TcpCommandsTest::outcomesSayWhatIsKnown_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("board"); // how the scripted board behaves
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said"); // in the output or the messages

    QTest::newRow("restart acknowledged")
        << QStringList{u"restart"_s} << u"regular"_s << 0 << u"restart: acknowledged"_s;
    QTest::newRow("restart, acknowledgements off, no word")
        << QStringList{u"--timeout"_s, u"300"_s, u"restart"_s} << u"silent-off"_s << 0
        << u"restart: sent, not confirmed"_s;
    QTest::newRow("restart to a board that closes at once")
        << QStringList{u"restart"_s} << u"closing"_s << 1 << u"closed the connection"_s;
    // The reset goes unanswered and changes nothing, so the read back still finds the 1 that
    // parameter 1 was preset to. Its factory value is 0, and the difference is what gives exit
    // status 1.
    QTest::newRow("factory the board ignores") << QStringList{u"factory"_s} << u"ignores-factory"_s
                                               << 1 << u"holds 1=1, not its factory value 0"_s;
    QTest::newRow("send to a board that closes at once")
        << QStringList{u"send"_s, u"2;1;"_s} << u"closing"_s << 1 << u"closed the connection"_s;
}

void TcpCommandsTest::outcomesSayWhatIsKnown()
{
    QFETCH(QStringList, words);
    QFETCH(QString, board);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    // Parameter 1 is preset away from its factory value. With 0 here, an ignored factory reset
    // would look like one that worked.
    auto regular = ScriptedBoard::regularBoard({{1, 1}});
    // With its acknowledge on, the board echoes a command it takes.
    ScriptedBoard::Script script = [regular](const QByteArray &message) {
        return message == "3;1;" ? ScriptedBoard::Answer{"3;1;\r\n"} : regular(message);
    };
    // The "regular" rows match none of these names and keep the script above.
    if (board == u"silent-off"_s)
        script = [](const QByteArray &message) -> ScriptedBoard::Answer {
            return {message == "2;53;" ? QByteArray("2;53;0;\r\n") : QByteArray()};
        };
    else if (board == u"closing"_s)
        script = [](const QByteArray &) -> ScriptedBoard::Answer { return {{}, true}; };
    else if (board == u"ignores-factory"_s)
        script = [regular](const QByteArray &message) -> ScriptedBoard::Answer {
            return message == "3;3;" ? ScriptedBoard::Answer{} : regular(message);
        };
    ScriptedBoard scripted(script);
    // The script alone would end the connection only once a message arrived. This ends it on
    // connecting, and has to be set before the command runs.
    if (board == u"closing"_s)
        scripted.closeOnConnect();
    const BoardCtlRun run = runBoardCtl(tcp(scripted, words));
    QVERIFY2(run.exitCode == exitCode,
             qPrintable(QString::number(run.exitCode) + run.out + run.err));
    // Outcomes are printed on standard output and failures on standard error, so the row's text is
    // looked for in both.
    QVERIFY2((run.out + run.err).contains(said), qPrintable(run.out + run.err));
}

void TcpCommandsTest::restartWaitsForTheBoard()
{
    BoardSimProcess sim({u"--no-serial"_s, u"--restart-ms"_s, u"300"_s});
    QVERIFY(sim.start());
    const QString board = u"127.0.0.1:%1"_s.arg(sim.port());
    const BoardCtlRun run = runBoardCtl({u"tcp"_s, board, u"restart"_s, u"--wait"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.out.startsWith(u"restart: back after "_s), qPrintable(run.out));
    // Splitting at spaces, "restart: back after 312 ms" has "restart:" as field 0 and "312" as
    // field 3. Anything that is not a number becomes 0 and fails the check below.
    const int ms = run.out.section(u' ', 3, 3).toInt();
    // The simulator stays away for 300 ms, so a shorter time would mean the command took the old
    // connection, or one made too early, for the board being back.
    QVERIFY2(ms >= 300, qPrintable(run.out));
    // Back means back: a get right after it is answered.
    QCOMPARE(runBoardCtl({u"tcp"_s, board, u"get"_s, u"1"_s}).exitCode, 0);
    // A board that does not come back within the wait fails it.
    BoardSimProcess slow({u"--no-serial"_s, u"--restart-ms"_s, u"5000"_s});
    QVERIFY(slow.start());
    const BoardCtlRun late =
        runBoardCtl({u"tcp"_s, u"127.0.0.1:%1"_s.arg(slow.port()), u"restart"_s, u"--wait=400"_s});
    QCOMPARE(late.exitCode, 1);
    QVERIFY2(late.err.contains(u"did not come back within 400 ms"_s), qPrintable(late.err));
}

void TcpCommandsTest::sendIsBounded()
{
    // A board that answers every message with more lines than a send gathers, and keeps going.
    BoardPeer peer;
    QProcess process;
    startBoardCtl(process, {u"tcp"_s, u"127.0.0.1:"_s + peer.portText(), u"--timeout"_s, u"400"_s,
                            u"send"_s, u"2;1;"_s});
    QVERIFY(peer.waitForClient());
    QElapsedTimer clock;
    clock.start();
    int sent = 0;
    // Three ways out: the command ends, ten seconds pass, or 20000 lines have gone out. The last
    // two keep the test from running for ever if the command never stops reading.
    while (process.state() != QProcess::NotRunning && clock.elapsed() < 10000 && sent < 20000) {
        peer.send("2;1;0;\r\n");
        ++sent;
        // Even a wait of 0 runs the event loop, which delivers the bytes and lets process.state()
        // change. Only each 50th line really pauses, so the board talks almost without a gap.
        QTest::qWait(sent % 50 == 0 ? 1 : 0);
    }
    const BoardCtlRun run = finishBoardCtl(process);
    // Being cut short is not a failure for a raw send: it ends with 0 and a remark on standard
    // error.
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(clock.elapsed() < 10000, "the board kept talking and the send never ended");
    QVERIFY2(run.err.contains(u"kept talking"_s), qPrintable(run.err));
    // Far more lines than this may have been sent, so the limit holds only if the command stops
    // gathering by itself.
    QVERIFY(run.out.count(u'\n') <= 1000);
}

void TcpCommandsTest::rawLineAndWhatComesBack()
{
    ScriptedBoard board([](const QByteArray &message) -> ScriptedBoard::Answer {
        // The message has no final semicolon, because a raw line goes out as typed with only the
        // carriage return added.
        if (message == "2;52")
            return {"2;52;2;\r\nOK\r\n"};
        return {};
    });
    const BoardCtlRun run = runBoardCtl(tcp(board, {u"send"_s, u"2;52"_s}));
    QCOMPARE(run.exitCode, 0);
    // "OK" is not in the protocol's form and is printed all the same. The board's "\r\n" line ends
    // come out as "\n".
    QCOMPARE(run.out, u"2;52;2;\nOK\n"_s);

    ScriptedBoard silent(nothing);
    const BoardCtlRun quiet =
        runBoardCtl(tcp(silent, {u"--timeout"_s, u"200"_s, u"send"_s, u"1;1;1;"_s}));
    // Silence is no error for a raw send, unlike for get, which exits with 1 when its time-out
    // passes.
    QCOMPARE(quiet.exitCode, 0);
    QCOMPARE(quiet.out, QString());
    QVERIFY2(quiet.err.contains(u"no answer within 200 ms"_s), qPrintable(quiet.err));
    // No "2;53;" goes ahead of a raw line, even one that writes a parameter.
    QCOMPARE(silent.received(), QByteArray("1;1;1;\r"));
}

void TcpCommandsTest::simulatorFaults_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::newRow("none") << QStringList{};
    QTest::newRow("split replies")
        << QStringList{u"--split-replies"_s, u"--split-gap-ms"_s, u"30"_s};
    QTest::newRow("doubled replies") << QStringList{u"--double-replies"_s};
    QTest::newRow("both") << QStringList{u"--double-replies"_s, u"--split-replies"_s,
                                         u"--split-gap-ms"_s, u"20"_s};
}

void TcpCommandsTest::simulatorFaults()
{
    QFETCH(QStringList, faults);
    BoardSimProcess sim(QStringList{u"--no-serial"_s} + faults);
    QVERIFY(sim.start());
    const QString board = u"127.0.0.1:%1"_s.arg(sim.port());
    // The order takes both ways of confirming through every fault on one connection: with 53 off,
    // 1, 52 and 22 have to be read back, and once 53 is on again, 3=1 can rest on its
    // acknowledgement.
    const BoardCtlRun set = runBoardCtl({u"tcp"_s, board, u"set"_s, u"53=0"_s, u"1=1"_s, u"52=2"_s,
                                         u"22=0"_s, u"53=1"_s, u"3=1"_s});
    QVERIFY2(set.exitCode == 0, qPrintable(set.err));
    // A second run over a new connection reads the simulator's own state, so the check does not
    // rest on what the set reported.
    const BoardCtlRun get = runBoardCtl({u"tcp"_s, board, u"--json"_s, u"get"_s, u"all"_s});
    QVERIFY2(get.exitCode == 0, qPrintable(get.err));
    QMap<int, int> values;
    for (const QJsonValue &result : get.json().value(u"results"_s).toArray())
        values[result[u"address"_s].toInt()] = result[u"value"_s].toString().toInt();
    // The maps must agree in their keys too, so a parameter missing from "get all", or an unknown
    // one in it, fails as a wrong value does.
    QCOMPARE(values, factoryValuesWith({{53, 1}, {1, 1}, {52, 2}, {22, 0}, {3, 1}}));
}

// Gives the tests a QCoreApplication, whose event loop the sockets and processes need, without
// requiring a display.
QTEST_GUILESS_MAIN(TcpCommandsTest)
#include "tst_tcp.moc"
