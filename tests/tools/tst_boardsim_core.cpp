// The simulated board's protocol logic on its own: what it answers to each message and line,
// how it cuts its input, how the fault switches shape an answer, and its command line.
#include "protocol/network_settings_protocol.h"
#include "protocol/wire_text.h"
#include "tools/boardsim/board_messages.h"
#include "tools/boardsim/fault_plan.h"
#include "tools/boardsim/message_splitter.h"
#include "tools/boardsim/options.h"
#include "tools/boardsim/parameter_store.h"
#include "tools/boardsim/settings_lines.h"
#include "tools/boardsim/sim_log.h"

#include <QTest>

using namespace BoardSim;

// Checks the simulated board's logic by direct calls, with no connection or event loop. Most tests
// come in pairs: a function ending in _data fills a table, and its partner runs once for each row.
// Board messages go through answerBoardMessage with a ParameterStore and settings lines through
// answerSettingsLine with a SettingsStore; both stores keep their state between calls, so a row of
// several messages shows what the earlier ones left behind. The remaining tests cover
// MessageSplitter, shapeAnswer, passesLimit, parseOptions and spelt. Declaring the metatypes lets
// a table column carry a FaultPlan or a list of TimedWrite.
Q_DECLARE_METATYPE(FaultPlan)
Q_DECLARE_METATYPE(TimedWrite)

class BoardSimCoreTest : public QObject
{
    Q_OBJECT

private slots:
    void boardMessages_data();
    void boardMessages();
    void followsTheProtocolTables();
    void companionNamesAnotherParameter_data();
    void companionNamesAnotherParameter();
    void powerOn_data();
    void powerOn();
    void settingsLines_data();
    void settingsLines();
    void eachBoardItsOwnMac_data();
    void eachBoardItsOwnMac();
    void splitting_data();
    void splitting();
    void faultShapes_data();
    void faultShapes();
    void limits_data();
    void limits();
    void options_data();
    void options();
    void optionsReachTheirFields();
    void optionStops_data();
    void optionStops();
    void versionSpellings();
    void spelling_data();
    void spelling();
};

// A message is a type, an address and, for a write, a value, each ended by a semicolon. In these
// rows type 2 reads, type 1 writes and type 3 is a command; a write is answered in the form of a
// read.
void BoardSimCoreTest::boardMessages_data()
{
    QTest::addColumn<QByteArrayList>("messages"); // the last one is the one looked at
    QTest::addColumn<QByteArray>("toSender");
    QTest::addColumn<QByteArray>("toOthers");
    QTest::addColumn<bool>("restart");

    const auto row = [](const char *name, QByteArrayList messages, const char *sender,
                        const char *others, bool restart = false) {
        QTest::newRow(name) << messages << QByteArray(sender) << QByteArray(others) << restart;
    };
    row("relay at the factory", {"2;1;"}, "2;1;0;\r\n", "");
    row("LED logic at the factory", {"2;24;"}, "2;24;1;\r\n", "");
    row("power-on state at the factory", {"2;52;"}, "2;52;0;\r\n", "");
    row("acknowledge at the factory", {"2;53;"}, "2;53;1;\r\n", "");
    row("read without its last ;", {"2;52"}, "2;52;0;\r\n", "");
    // Others are told only when a relay really changes: this row and the next both write relay 3,
    // but the second writes the value it already has.
    row("relay switched on, others told", {"1;3;1;"}, "2;3;1;\r\n", "2;3;1;\r\n");
    row("relay left as it was, no one told", {"1;3;0;"}, "2;3;0;\r\n", "");
    row("no relay, no one told", {"1;52;2;"}, "2;52;2;\r\n", "");
    row("written value read back", {"1;22;0;", "2;22;"}, "2;22;0;\r\n", "");
    // Parameter 52 takes 0 to 2. A value outside is not stored, yet the write is still answered,
    // with the value that was kept.
    row("value past the last item kept out", {"1;52;3;"}, "2;52;0;\r\n", "");
    row("no selection kept out", {"1;1;1;", "1;1;-1;"}, "2;1;1;\r\n", "");
    // Parameter 53 at 0 silences the answer to the sender only; the change of the relay still goes
    // to the others.
    row("without acknowledge a write is not answered", {"1;53;0;", "1;1;1;"}, "", "2;1;1;\r\n");
    row("without acknowledge a read is answered", {"1;53;0;", "2;21;"}, "2;21;1;\r\n", "");
    // The write that turns 53 back on is itself answered, so the new value must be stored before
    // the choice whether to answer is made.
    row("acknowledge back on is answered", {"1;53;0;", "1;53;1;"}, "2;53;1;\r\n", "");
    // The sender gets an answer although 53 was switched off, because the reset has put it back to
    // 1 by then. Relay 2 goes from 1 to 0, so it is reported to both sides.
    row("factory parameters, changed relays told", {"1;2;1;", "1;53;0;", "3;3;"},
        "3;3;\r\n2;2;0;\r\n", "2;2;0;\r\n");
    row("factory parameters restored", {"1;24;0;", "1;52;1;", "3;3;", "2;24;"}, "2;24;1;\r\n", "");
    row("restart", {"3;1;"}, "3;1;\r\n", "", true);
    // Without acknowledge the answer is missing, but the restart itself is still asked for.
    row("restart without acknowledge", {"1;53;0;", "3;1;"}, "", "", true);
    // From here on the messages are malformed or unknown. They get no answer at all, not an error
    // text, and cause no restart.
    row("no such parameter", {"2;30;"}, "", "");
    row("no such command", {"3;2;"}, "", "");
    row("no such type", {"4;1;"}, "", "");
    row("write without a value", {"1;1;"}, "", "");
    row("not a number", {"OK;1;1;"}, "", "");
    row("a blank before the type", {" 2;1;"}, "", "");
    row("a letter in the address", {"2;1x;"}, "", "");
}

void BoardSimCoreTest::boardMessages()
{
    QFETCH(QByteArrayList, messages);
    QFETCH(QByteArray, toSender);
    QFETCH(QByteArray, toOthers);
    QFETCH(bool, restart);

    // A new store for each row, so each starts from the factory values.
    ParameterStore store;
    BoardAnswer answer;
    // Each answer replaces the one before, so what is compared below belongs to the last message;
    // the earlier ones matter through the store alone.
    for (const QByteArray &message : messages)
        answer = answerBoardMessage(store, message);
    // Joined before comparing, so the bytes and their order count, not how they are divided among
    // the list's entries.
    QCOMPARE(answer.toSender.join(), toSender);
    QCOMPARE(answer.toOthers.join(), toOthers);
    QCOMPARE(answer.restart, restart);
}

void BoardSimCoreTest::followsTheProtocolTables()
{
    // Every parameter of the protocol's table, and no other, is there at its factory value and
    // takes exactly its items' values; every setting answers with its default.
    ParameterStore parameters;
    for (const BoardProtocol::Parameter &parameter : BoardProtocol::parameters()) {
        // The read has to come before the two set() calls below, as the first of them changes the
        // stored value.
        const QByteArray read = "2;" + QByteArray::number(parameter.address) + ';';
        QCOMPARE(answerBoardMessage(parameters, read).toSender.join(),
                 parameterReply(parameter.address, parameter.factoryValue));
        // Values count from 0, so the last item's is one less than the number of items: with two
        // items 1 is taken and 2 is refused.
        QVERIFY(parameters.set(parameter.address, int(parameter.items.size() - 1)));
        QVERIFY(!parameters.set(parameter.address, int(parameter.items.size())));
    }
    // The loop shows that no parameter of the table is missing; equal counts show that the board
    // has none beyond it.
    QCOMPARE(boardOrder().size(), qsizetype(BoardProtocol::parameters().size()));
    // An address outside the table gives an empty result, not a zero that could pass for a value.
    QVERIFY(!parameters.value(5));
    SettingsStore settings;
    for (const NetworkSettingsProtocol::Setting &setting : NetworkSettingsProtocol::settings()) {
        // The answer is the code followed directly by the default text, with no separator, then
        // the line end.
        QCOMPARE(answerSettingsLine(settings, toWireText(setting.code)).lines.join(),
                 toWireText(setting.code + setting.defaultText) + "\r\n");
    }
    // The commands run on the same store. It is enough here that each is answered; settingsLines
    // compares the words.
    for (const NetworkSettingsProtocol::Command &command : NetworkSettingsProtocol::commands())
        QVERIFY(!answerSettingsLine(settings, toWireText(command.code)).lines.isEmpty());
}

void BoardSimCoreTest::companionNamesAnotherParameter_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("companion");
    // The companion is the next parameter in the board's own order, not the next number: after
    // address 4 comes 21.
    QTest::newRow("relay 4, then LED 1") << QByteArray("2;4;") << QByteArray("2;21;1;\r\n");
    // The companion has the form of a read even when the message was a write, and shows the value
    // its own parameter has.
    QTest::newRow("write 52, then 53") << QByteArray("1;52;1;") << QByteArray("2;53;1;\r\n");
    // The board's list ends with its highest address and goes round to its first one.
    const BoardProtocol::Parameter &last = *boardOrder().back();
    const BoardProtocol::Parameter &first = *boardOrder().front();
    // Both ends are taken from boardOrder(), so the row follows the table when parameters are
    // added or removed.
    QTest::newRow("the last, then the first")
        << QByteArray("2;") + QByteArray::number(last.address) + ';'
        << QByteArray("2;%1;%2;\r\n")
               .replace("%1", QByteArray::number(first.address))
               .replace("%2", QByteArray::number(first.factoryValue));
}

void BoardSimCoreTest::companionNamesAnotherParameter()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, companion);
    ParameterStore store;
    // The companion is filled in for ordinary answers too; shapeAnswer sends it only when the plan
    // doubles replies.
    QCOMPARE(answerBoardMessage(store, message).companion, companion);
}

void BoardSimCoreTest::powerOn_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QList<int>>("relays"); // 1 to 4 after the restart
    QTest::addColumn<QList<int>>("changed");
    // Before each restart relays 1 and 3 are on.
    QTest::newRow("all off") << 0 << QList<int>{0, 0, 0, 0} << QList<int>{1, 3};
    // Relays 1 and 3 are on already, so only 2 and 4 count as changed.
    QTest::newRow("all on") << 1 << QList<int>{1, 1, 1, 1} << QList<int>{2, 4};
    QTest::newRow("remembered") << 2 << QList<int>{1, 0, 1, 0} << QList<int>{};
}

void BoardSimCoreTest::powerOn()
{
    QFETCH(int, state);
    QFETCH(QList<int>, relays);
    QFETCH(QList<int>, changed);
    ParameterStore store;
    // The power-on state is stored first and leaves the relays alone; it takes effect when
    // powerOn() is called, after relays 1 and 3 are switched on.
    QVERIFY(store.set(BoardProtocol::PowerOnStateAddress, state));
    QVERIFY(store.set(1, 1));
    QVERIFY(store.set(3, 1));
    // One call both moves the relays and returns the addresses that changed, in ascending order.
    // The loop below reads the store to confirm the move.
    QCOMPARE(store.powerOn(), changed);
    QList<int> after;
    for (int address = 1; address <= 4; ++address)
        after.append(*store.value(address));
    QCOMPARE(after, relays);
}

// A line is a two-letter code with the value right behind it. The code alone asks for the setting;
// with a value it sets it, and both are answered in the same way.
void BoardSimCoreTest::settingsLines_data()
{
    QTest::addColumn<QByteArrayList>("lines"); // the last one is the one looked at
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("restart");

    const auto row = [](const char *name, QByteArrayList lines, const char *answer,
                        bool restart = false) {
        QTest::newRow(name) << lines << QByteArray(answer) << restart;
    };
    row("local IP", {"LI"}, "LI192.168.0.200\r\n");
    row("local port", {"LP"}, "LP2051\r\n");
    row("subnet mask", {"SM"}, "SM255.255.255.0\r\n");
    row("gateway", {"GW"}, "GW0.0.0.0\r\n");
    row("DNS", {"DS"}, "DS0.0.0.0\r\n");
    row("MAC", {"MC"}, "MC40:D8:55:10:40:00\r\n");
    row("set answers like a query", {"LI10.1.2.3"}, "LI10.1.2.3\r\n");
    row("set, then query", {"GW10.0.0.1", "GW"}, "GW10.0.0.1\r\n");
    // The value is not checked against the kind of setting: text that is no MAC address is stored
    // and given back byte for byte, blanks included.
    row("value kept as it came", {"MCaa bb ;x", "MC"}, "MCaa bb ;x\r\n");
    row("one setting leaves the others", {"DS8.8.8.8", "SM"}, "SM255.255.255.0\r\n");
    row("firmware version", {"VR"}, "VR1.0.7\r\n");
    row("board model", {"MN"}, "MNVLM-4RE-ETH\r\n");
    row("factory settings", {"SM255.0.0.0", "FR"}, "FROK\r\n");
    // Two settings are changed before the reset and the last line reads one back, which shows that
    // FR restores the values as well as answering.
    row("factory settings restored", {"SM255.0.0.0", "LP80", "FR", "SM"}, "SM255.255.255.0\r\n");
    row("restart", {"RT"}, "RTOK\r\n", true);
    // Codes are matched by case and length. A line that fits none gets an empty answer.
    row("lower case", {"li"}, "");
    row("one letter", {"L"}, "");
    row("unknown code", {"ZZ1"}, "");
}

void BoardSimCoreTest::settingsLines()
{
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArray, answer);
    QFETCH(bool, restart);

    // Built without a board number, the store has the same MAC as board 0 in eachBoardItsOwnMac.
    SettingsStore store;
    SettingsAnswer last;
    for (const QByteArray &line : lines)
        last = answerSettingsLine(store, line);
    QCOMPARE(last.lines.join(), answer);
    QCOMPARE(last.restart, restart);
}

void BoardSimCoreTest::eachBoardItsOwnMac_data()
{
    QTest::addColumn<int>("board");
    QTest::addColumn<QByteArray>("mac");
    QTest::newRow("a board on its own") << 0 << QByteArray("40:D8:55:10:40:00");
    QTest::newRow("board 1 of a fleet") << 1 << QByteArray("40:D8:55:10:40:01");
    QTest::newRow("board 255") << 255 << QByteArray("40:D8:55:10:40:FF");
    // The board number is added to the last two bytes as one number: hexadecimal 4000 plus 100
    // makes 4100, so the carry reaches the fifth byte.
    QTest::newRow("board 256, into the byte before") << 256 << QByteArray("40:D8:55:10:41:00");
}

void BoardSimCoreTest::eachBoardItsOwnMac()
{
    // A fleet's boards each leave the factory with a MAC of their own, and a factory reset
    // gives each its own back.
    QFETCH(int, board);
    QFETCH(QByteArray, mac);
    SettingsStore store(board);
    QCOMPARE(store.value("MC"), mac);
    // Overwritten first, so that restoreDefaults() has something to undo. It must bring back this
    // board's MAC, not that of board 0.
    QVERIFY(store.set("MC", "40:D8:55:10:99:99"));
    store.restoreDefaults();
    QCOMPARE(store.value("MC"), mac);
}

void BoardSimCoreTest::splitting_data()
{
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<QByteArrayList>("messages");
    QTest::addColumn<QByteArray>("pending");

    // A carriage return ends a message without waiting for a line feed, and the ending is not part
    // of what is handed out.
    QTest::newRow("console message")
        << QByteArrayList{"2;1;\r"} << QByteArrayList{"2;1;"} << QByteArray();
    // Both characters end a line, so the line feed after the carriage return closes an empty line,
    // which is dropped. One message comes out, not two.
    QTest::newRow("settings line")
        << QByteArrayList{"LI\r\n"} << QByteArrayList{"LI"} << QByteArray();
    QTest::newRow("two in one piece")
        << QByteArrayList{"2;1;\r2;2;\r"} << QByteArrayList{"2;1;", "2;2;"} << QByteArray();
    QTest::newRow("one in three pieces")
        << QByteArrayList{"1;", "1;1", ";\r"} << QByteArrayList{"1;1;1;"} << QByteArray();
    // Text without an ending is not handed out; it stays in pending() until a later piece
    // completes it.
    QTest::newRow("tail waits") << QByteArrayList{"VR\r\nMN"} << QByteArrayList{"VR"}
                                << QByteArray("MN");
    QTest::newRow("empty lines dropped")
        << QByteArrayList{"\r\r\n\n", "FR\n"} << QByteArrayList{"FR"} << QByteArray();
    // One byte more than MaxPending without an ending: the whole run is discarded up to its
    // carriage return, and the line after it is read as usual.
    QTest::newRow("run past the buffer thrown away")
        << QByteArrayList{QByteArray(MessageSplitter::MaxPending + 1, 'x') + "\rRT\r"}
        << QByteArrayList{"RT"} << QByteArray();
}

void BoardSimCoreTest::splitting()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(QByteArrayList, messages);
    QFETCH(QByteArray, pending);
    // One splitter takes all the pieces of a row, since it has to carry an unfinished message from
    // one take() to the next.
    MessageSplitter splitter;
    QByteArrayList taken;
    for (const QByteArray &piece : pieces)
        taken += splitter.take(piece);
    QCOMPARE(taken, messages);
    QCOMPARE(splitter.pending(), pending);
}

void BoardSimCoreTest::faultShapes_data()
{
    QTest::addColumn<FaultPlan>("plan");
    QTest::addColumn<int>("answerNumber");
    QTest::addColumn<QList<TimedWrite>>("writes");

    // These two must match the texts that faultShapes passes to shapeAnswer, as the expected
    // writes are built from them.
    const QByteArray reply = "2;21;1;\r\n";
    const QByteArray companion = "2;22;1;\r\n";
    FaultPlan none;
    FaultPlan split;
    split.splitReplies = true;
    split.splitGapMs = 300;
    FaultPlan doubled;
    doubled.doubleReplies = true;
    FaultPlan delayed;
    delayed.delayMs = 500;
    FaultPlan garbage;
    garbage.garbageEvery = 3;
    // Copied from split, so it has the 300 ms gap as well as the switch.
    FaultPlan all = split;
    all.doubleReplies = true;
    all.delayMs = 100;

    QTest::newRow("no fault") << none << 1 << QList<TimedWrite>{{0, reply}};
    // The reply has 9 bytes and is cut after 9 / 2 = 4 of them; the rest follows 300 ms later.
    QTest::newRow("split in the middle")
        << split << 1 << QList<TimedWrite>{{0, "2;21"}, {300, ";1;\r\n"}};
    QTest::newRow("doubled in one write")
        << doubled << 1 << QList<TimedWrite>{{0, reply + companion}};
    QTest::newRow("delayed") << delayed << 1 << QList<TimedWrite>{{500, reply}};
    // With garbageEvery at 3 the answers numbered 3, 6 and so on are replaced as a whole, while
    // number 2 passes unchanged.
    QTest::newRow("garbage not yet") << garbage << 2 << QList<TimedWrite>{{0, reply}};
    QTest::newRow("garbage on the third") << garbage << 3 << QList<TimedWrite>{{0, garbageLine()}};
    QTest::newRow("garbage on the sixth") << garbage << 6 << QList<TimedWrite>{{0, garbageLine()}};
    // The faults combine: reply and companion make 18 bytes, so the cut after 9 falls exactly
    // between them. The first half waits for the delay of 100 ms, the second for 100 + 300 = 400.
    QTest::newRow("doubled, split, delayed")
        << all << 1 << QList<TimedWrite>{{100, "2;21;1;\r\n"}, {400, "2;22;1;\r\n"}};
}

void BoardSimCoreTest::faultShapes()
{
    QFETCH(FaultPlan, plan);
    QFETCH(int, answerNumber);
    QFETCH(QList<TimedWrite>, writes);
    QCOMPARE(shapeAnswer(plan, answerNumber, {"2;21;1;\r\n"}, "2;22;1;\r\n"), writes);
}

void BoardSimCoreTest::limits_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("messageNumber");
    QTest::addColumn<bool>("beyond");
    // A negative limit switches the check off, while 0 is a real limit that the very first message
    // passes.
    QTest::newRow("off") << -1 << 1000 << false;
    QTest::newRow("none allowed") << 0 << 1 << true;
    // The limit itself still counts as within: with 2 allowed, message 2 goes through and message
    // 3 is the first beyond.
    QTest::newRow("within") << 2 << 2 << false;
    QTest::newRow("one past") << 2 << 3 << true;
}

void BoardSimCoreTest::limits()
{
    QFETCH(int, limit);
    QFETCH(int, messageNumber);
    QFETCH(bool, beyond);
    QCOMPARE(passesLimit(limit, messageNumber), beyond);
}

void BoardSimCoreTest::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error"); // a part of the message; empty: parses
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("com");
    QTest::addColumn<bool>("serial");

    const QString loopback = QStringLiteral("127.0.0.1");
    // A row with an empty error must parse, and its last four columns are then compared. In the
    // rows that expect an error those columns are fillers that options() does not look at.
    QTest::newRow("defaults") << QStringList{} << QString() << loopback << 2051 << 0 << true;
    // Port 0 is accepted, although it is no port to connect to: binding to it lets the system
    // choose a free one.
    QTest::newRow("any port, COM 7") << QStringList{u"--port"_qs, u"0"_qs, u"--com"_qs, u"7"_qs}
                                     << QString() << loopback << 0 << 7 << true;
    QTest::newRow("elsewhere only when asked")
        << QStringList{u"--address"_qs, u"::1"_qs} << QString() << u"::1"_qs << 2051 << 0 << true;
    QTest::newRow("TCP only") << QStringList{u"--no-serial"_qs} << QString() << loopback << 2051
                              << 0 << false;
    QTest::newRow("port too high") << QStringList{u"--port"_qs, u"65536"_qs} << u"--port takes"_qs
                                   << QString() << 0 << 0 << true;
    QTest::newRow("COM 0") << QStringList{u"--com"_qs, u"0"_qs} << u"--com takes"_qs << QString()
                           << 0 << 0 << true;
    // The message is searched for the text as it was typed, in quotes, where the range errors
    // above are searched for the option's name.
    QTest::newRow("not a number") << QStringList{u"--delay-ms"_qs, u"soon"_qs} << u"\"soon\""_qs
                                  << QString() << 0 << 0 << true;
    QTest::newRow("unknown option")
        << QStringList{u"--fast"_qs} << u"fast"_qs << QString() << 0 << 0 << true;
    QTest::newRow("stray argument")
        << QStringList{u"2051"_qs} << u"Unexpected"_qs << QString() << 0 << 0 << true;
    // Each option is valid alone; only the two together are refused.
    QTest::newRow("COM and no serial") << QStringList{u"--com"_qs, u"3"_qs, u"--no-serial"_qs}
                                       << u"contradict"_qs << QString() << 0 << 0 << true;
}

void BoardSimCoreTest::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    OptionsStop stop;
    const auto parsed = parseOptions(arguments, &stop);
    if (!error.isEmpty()) {
        QVERIFY(!parsed);
        QVERIFY2(stop.message.contains(error), qPrintable(stop.message));
        // Leaves before the fields are read, as there are no parsed options behind a refused
        // command line.
        return;
    }
    QVERIFY2(parsed, qPrintable(stop.message));
    const Options &options = *parsed;
    // QTEST compares with the column of the given name in the current row, so these names must
    // match those in options_data.
    QTEST(options.address, "address");
    QTEST(options.port, "port");
    QTEST(options.comNumber, "com");
    QTEST(options.serial, "serial");
}

// Each number and switch lands in its own field: a value no other option has, for every one.
void BoardSimCoreTest::optionsReachTheirFields()
{
    OptionsStop stop;
    // The numbers all differ, so two options that landed in each other's fields would fail the
    // comparison.
    const auto parsed =
        parseOptions({u"--boards"_qs, u"2"_qs, u"--restart-ms"_qs, u"23"_qs, u"--split-replies"_qs,
                      u"--split-gap-ms"_qs, u"7"_qs, u"--double-replies"_qs, u"--delay-ms"_qs,
                      u"11"_qs, u"--garbage-every"_qs, u"13"_qs, u"--reset-after"_qs, u"17"_qs,
                      u"--drop-serial-after"_qs, u"19"_qs},
                     &stop);
    QVERIFY2(parsed, qPrintable(stop.message));
    QCOMPARE(parsed->boards, 2);
    QCOMPARE(parsed->restartMs, 23);
    QVERIFY(!parsed->fixture);
    const FaultPlan &faults = parsed->faults;
    QVERIFY(faults.splitReplies);
    QCOMPARE(faults.splitGapMs, 7);
    QVERIFY(faults.doubleReplies);
    QCOMPARE(faults.delayMs, 11);
    QCOMPARE(faults.garbageEvery, 13);
    QCOMPARE(faults.resetAfter, 17);
    QCOMPARE(faults.dropSerialAfter, 19);
    // Switches not given stay off.
    const auto plain = parseOptions({u"--fixture"_qs}, &stop);
    QVERIFY2(plain, qPrintable(stop.message));
    QVERIFY(plain->fixture);
    QVERIFY(!plain->faults.splitReplies);
    QVERIFY(!plain->faults.doubleReplies);
}

// Help on any spelling of it, and every option error in two lines: the message, and where help is.
void BoardSimCoreTest::optionStops_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("isError");

    // Asking for help ends the parse just as an error does: no options come back, and an empty
    // message tells the two apart.
    QTest::newRow("--help") << QStringList{u"--help"_qs} << false;
    QTest::newRow("--help-all") << QStringList{u"--help-all"_qs} << false;
    // Help wins over the other arguments, even where they would parse on their own.
    QTest::newRow("-h with more") << QStringList{u"-h"_qs, u"--boards"_qs, u"3"_qs} << false;
    QTest::newRow("unknown option") << QStringList{u"--fast"_qs} << true;
    QTest::newRow("missing value") << QStringList{u"--port"_qs} << true;
    QTest::newRow("bad number") << QStringList{u"--boards"_qs, u"0"_qs} << true;
    QTest::newRow("stray argument") << QStringList{u"x"_qs} << true;
    // Eight boards from COM250 would end at 250 + 8 - 1 = 257, one past the last number; seven
    // would end at 256.
    QTest::newRow("fleet past COM256")
        << QStringList{u"--com"_qs, u"250"_qs, u"--boards"_qs, u"8"_qs} << true;
}

void BoardSimCoreTest::optionStops()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, isError);
    OptionsStop stop;
    QVERIFY(!parseOptions(arguments, &stop));
    QCOMPARE(stop.message.isEmpty(), !isError);
    if (isError) {
        // The caller gets the message and the hint as two separate texts, so a line break inside
        // the message would spoil the two-line form.
        QVERIFY2(!stop.message.contains(u'\n'), qPrintable(stop.message));
        QCOMPARE(stop.output, u"Try 'velmora-boardsim --help'.\n"_qs);
    } else {
        // Looks for one option's entry, to show that the output is the full help and not the short
        // hint.
        QVERIFY2(stop.output.contains(u"--boards <n>"_qs), qPrintable(stop.output));
    }
}

void BoardSimCoreTest::versionSpellings()
{
    for (const QString &option : {u"-v"_qs, u"-V"_qs, u"--version"_qs}) {
        OptionsStop stop;
        QVERIFY2(!parseOptions({option}, &stop), qPrintable(option));
        QVERIFY2(stop.message.isEmpty(), qPrintable(stop.message));
        // Only the program's name and the blank after it are compared, so a new version number
        // does not break the test.
        QVERIFY2(stop.output.startsWith(u"velmora-boardsim "_qs), qPrintable(stop.output));
    }
}

void BoardSimCoreTest::spelling_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("reply") << QByteArray("2;1;0;\r\n") << u"2;1;0;\\r\\n"_qs;
    // Bytes without a printable ASCII form are written as \x and two hexadecimal digits; carriage
    // return and line feed have their short forms.
    QTest::newRow("garbage") << garbageLine() << u"~#%&\\xa7\\xbf*;@!\\r\\n"_qs;
    // The length is given because the text holds a NUL, at which a plain C string would end: a,
    // backslash, tab, NUL and b make 5 bytes. The backslash is doubled in the output, so it cannot
    // be mistaken for the start of an escape.
    QTest::newRow("backslash, tab, NUL") << QByteArray("a\\\t\0b", 5) << u"a\\\\\\t\\x00b"_qs;
}

void BoardSimCoreTest::spelling()
{
    QFETCH(QByteArray, bytes);
    QTEST(spelt(bytes), "text");
}

// No window is used, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(BoardSimCoreTest)
#include "tst_boardsim_core.moc"
