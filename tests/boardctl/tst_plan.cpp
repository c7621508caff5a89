// Provisioning plans: the CSV reader, both plan formats with the same boards, the steps a row
// becomes, and every kind of mistake refused with the row and the cell it is in.
#include "tools/boardctl/cli/plain_text.h"
#include "tools/boardctl/plan/csv_reader.h"
#include "tools/boardctl/plan/plan_lint.h"
#include "tools/boardctl/plan/provision_plan.h"
#include "tools/boardctl/run/link_queues.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <pty.h>
#include <unistd.h>

using namespace BoardCtl;
using namespace Qt::StringLiterals;

namespace {

// Both overloads turn steps into their label texts in list order, so that a comparison covers
// which steps there are and their sequence at once, and a failed one prints readable words.
QStringList stepLabels(const QList<TcpStep> &steps)
{
    QStringList labels;
    for (const TcpStep &step : steps)
        labels << step.label();
    return labels;
}

QStringList stepLabels(const QList<SerialStep> &steps)
{
    QStringList labels;
    for (const SerialStep &step : steps)
        labels << step.label();
    return labels;
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data fills
// a table first, and the slot without that ending then runs once per table row, so the two names
// must stay in step.
class PlanTest : public QObject
{
    Q_OBJECT

private slots:
    void csvRows_data();
    void csvRows();
    void unclosedQuote();
    void sameBoardsInBothFormats_data();
    void sameBoardsInBothFormats();
    void jsonReadBoardByBoard_data();
    void jsonReadBoardByBoard();
    void stepsOfARow();
    void verifyNone();
    void restartOrdersTheLegs_data();
    void restartOrdersTheLegs();
    void refusals_data();
    void refusals();
    void formatFromNameOrContent_data();
    void formatFromNameOrContent();
    void readsFiles();
    void encodings_data();
    void encodings();
    void clashes_data();
    void clashes();
    void linkQueues();
    void spreadsheetLeftovers_data();
    void spreadsheetLeftovers();
    void comNamesOfOneDevice();
    void sharedAddresses_data();
    void sharedAddresses();
    void filledInOnePass();
};

void PlanTest::csvRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QStringList>>("rows");
    // The line of the text, counted from 1, on which each expected row starts. It runs in parallel
    // with rows, so both lists need the same length.
    QTest::addColumn<QList<int>>("lines");

    QTest::newRow("plain") << u"a,b\n1,2\n"_s
                           << QList<QStringList>{{u"a"_s, u"b"_s}, {u"1"_s, u"2"_s}}
                           << QList<int>{1, 2};
    // The last row ends with the text instead of a line end and still counts, and no carriage
    // return stays behind in "b".
    QTest::newRow("CR LF, no last line end")
        << u"a,b\r\n1,2"_s << QList<QStringList>{{u"a"_s, u"b"_s}, {u"1"_s, u"2"_s}}
        << QList<int>{1, 2};
    // Inside quotes a comma belongs to the cell and a doubled quote stands for one, so "say
    // ""hi""" is read as say "hi".
    QTest::newRow("quotes") << u"a,b\n\"x,y\",\"say \"\"hi\"\"\"\n"_s
                            << QList<QStringList>{{u"a"_s, u"b"_s}, {u"x,y"_s, u"say \"hi\""_s}}
                            << QList<int>{1, 2};
    QTest::newRow("line end in quotes, then the next line")
        << u"a\n\"1\n2\"\n3\n"_s << QList<QStringList>{{u"a"_s}, {u"1\n2"_s}, {u"3"_s}}
        << QList<int>{1, 2, 4};
    // readCsv is given no separator, so it has to find out from the text itself that semicolons
    // part the cells here.
    QTest::newRow("semicolons") << u"a;b\n1;2\n"_s
                                << QList<QStringList>{{u"a"_s, u"b"_s}, {u"1"_s, u"2"_s}}
                                << QList<int>{1, 2};
    QTest::newRow("byte order mark, comment and blank lines")
        << u"\uFEFFa,b\n# a comment\n\n1,2\n"_s
        << QList<QStringList>{{u"a"_s, u"b"_s}, {u"1"_s, u"2"_s}} << QList<int>{1, 4};
    // Two separators make three empty cells, and the row is kept. Leaving out rows of nothing but
    // separators happens at the level of the plan, where spreadsheetLeftovers counts them.
    QTest::newRow("empty cells") << u"a,b,c\n,,\n"_s
                                 << QList<QStringList>{{u"a"_s, u"b"_s, u"c"_s},
                                                       {u""_s, u""_s, u""_s}}
                                 << QList<int>{1, 2};
}

void PlanTest::csvRows()
{
    QFETCH(QString, text);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QList<int>, lines);
    QString error;
    const auto read = readCsv(text, &error);
    QVERIFY2(read, qPrintable(error));
    // A failed QCOMPARE returns from the function, so the sizes are compared before the loop uses
    // one index for both lists.
    QCOMPARE(read->size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE((*read)[i].fields, rows[i]);
        QCOMPARE((*read)[i].line, lines[i]);
    }
}

void PlanTest::unclosedQuote()
{
    QString error;
    QVERIFY(!readCsv(u"a\n1\n\"open\n"_s, &error));
    QVERIFY2(error.contains(u"line 3"_s), qPrintable(error));
}

void PlanTest::sameBoardsInBothFormats_data()
{
    // Every row of this table writes the same two boards, and one set of expectations in
    // sameBoardsInBothFormats holds for all of them. A change to one content has to be made in the
    // others as well.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("format");
    // A column headed by a number is a parameter, and an empty cell means that the row leaves the
    // value out. The second board therefore has nothing but its address and parameter 1.
    QTest::newRow("CSV") << QByteArray(
                                "board,serial,tcp,li,lp,1,52,53,verify\n"
                                "bay-01,COM5,127.0.0.1:2051,10.0.0.21,2051,1,2,0,set vr=1.0.7\n"
                                ",,localhost,,,0,,,\n")
                         << int(PlanFormat::Csv);
    // Numbers and texts are mixed on purpose: lp comes as the number 2051 and parameter 52 as the
    // text "2", and both must give what the CSV cells give.
    QTest::newRow("JSON object") << QByteArray(R"({"boards": [
             {"board": "bay-01", "serial": "COM5", "tcp": "127.0.0.1:2051",
              "settings": {"li": "10.0.0.21", "lp": 2051},
              "parameters": {"1": 1, "52": "2", "53": 0}, "verify": "set vr=1.0.7"},
             {"tcp": "localhost", "parameters": {"1": 0}}]})")
                                 << int(PlanFormat::Json);
    // Here the array stands without an enclosing object, the setting key is in upper case, and
    // verify is a list of words where the other rows have one text.
    QTest::newRow("JSON array, verify as words") << QByteArray(R"([
             {"board": "bay-01", "serial": "COM5", "tcp": "127.0.0.1:2051",
              "settings": {"LI": "10.0.0.21", "lp": "2051"},
              "parameters": {"1": 1, "52": 2, "53": 0}, "verify": ["set", "VR=1.0.7"]},
             {"tcp": "localhost", "parameters": {"1": 0}}])")
                                                 << int(PlanFormat::Json);
}

void PlanTest::sameBoardsInBothFormats()
{
    QFETCH(QByteArray, content);
    QFETCH(int, format);
    QString error;
    const auto plan = parsePlan(content, PlanFormat(format), &error);
    QVERIFY2(plan, qPrintable(error));
    // Checked before the boards are indexed: with fewer than two, the function returns here.
    QCOMPARE(plan->boards.size(), 2);
    const BoardRow first = plan->boards[0].row();
    QCOMPARE(first.name, u"bay-01"_s);
    QCOMPARE(first.comNumber, 5);
    QCOMPARE(first.tcp, (TcpTarget{u"127.0.0.1"_s, 2051}));
    // Setting names come out in upper case whichever way the plan spells them, and values stay
    // texts, so the port given as a number compares as "2051".
    QCOMPARE(first.settings,
             (QList<SettingValue>{{u"LI"_s, u"10.0.0.21"_s}, {u"LP"_s, u"2051"_s}}));
    QCOMPARE(first.parameters, (QList<ParameterValue>{{1, 1}, {52, 2}, {53, 0}}));
    // The word "set" in the verify cell turns on the flag for reading back what the row sets,
    // while "vr=1.0.7" becomes a check of its own with the name in upper case.
    QVERIFY(first.verifySet);
    QCOMPARE(first.settingChecks, (QList<SettingValue>{{u"VR"_s, u"1.0.7"_s}}));
    // A row without a name is named by its link.
    const BoardRow second = plan->boards[1].row();
    // The plan says just "localhost", so the 2051 in the name shows that the default port is
    // filled in before the name is made.
    QCOMPARE(second.name, u"localhost:2051"_s);
    QVERIFY(!second.comNumber);
    QCOMPARE(second.parameters, (QList<ParameterValue>{{1, 0}}));
}

void PlanTest::jsonReadBoardByBoard_data()
{
    // A JSON plan is read a board at a time; whatever its shape, the verdict is the document's.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("names"); // the boards read, when accepted
    QTest::addColumn<QString>("error");     // what the refusal says, else empty
    // The first name holds brackets, a brace and an escaped quote, the second a closing brace. A
    // reader that looked for the end of a board by counting brackets, without following strings
    // and their escapes, would cut the first board short.
    QTest::newRow("brackets inside strings")
        << QByteArray(R"([{"board": "a],[{\"x", "tcp": "h:1"}, {"board": "b}", "tcp": "h:2"}])")
        << QStringList{u"a],[{\"x"_s, u"b}"_s} << QString();
    // The mark and the blank space before the array, around the colon and after the end must all
    // be passed over.
    QTest::newRow("byte order mark and blank space")
        << QByteArray("\xEF\xBB\xBF \r\n[ {\"tcp\" : \"h:1\"} ]\n") << QStringList{u"h:1"_s}
        << QString();
    // Keys beside "boards" are let through at the top level, unlike unknown keys inside a board.
    // The "]" in the note is text and must not close the inner array.
    QTest::newRow("an object with other keys")
        << QByteArray(R"({"note": {"a": [1, "]"]}, "boards": [{"tcp": "h:1"}], "v": 2})")
        << QStringList{u"h:1"_s} << QString();
    QTest::newRow("the boards key spelt with an escape")
        << QByteArray(R"({"boa\u0072ds": [{"tcp": "h:1"}]})") << QStringList{u"h:1"_s} << QString();
    // An empty array is a valid document to parsePlan and gives zero boards. In readsFiles,
    // readPlan refuses a CSV file that has a header and no rows.
    QTest::newRow("no boards") << QByteArray("[]") << QStringList{} << QString();
    // The first board is complete and correct by the time the comma is met. Even so no plan comes
    // back, because a fault anywhere in the document refuses all of it.
    QTest::newRow("a trailing comma")
        << QByteArray(R"([{"tcp": "h:1"},])") << QStringList{} << u"not JSON"_s;
    QTest::newRow("something after the plan")
        << QByteArray(R"([{"tcp": "h:1"}] x)") << QStringList{} << u"not JSON"_s;
    QTest::newRow("left open") << QByteArray(R"([{"tcp": "h:1"})") << QStringList{}
                               << u"not JSON"_s;
    QTest::newRow("a board that is no object")
        << QByteArray(R"([{"tcp": "h:1"}, 5])") << QStringList{}
        << u"board 2 (line 1): must be an object"_s;
    QTest::newRow("boards that are no array") << QByteArray(R"({"boards": {"tcp": "h:1"}})")
                                              << QStringList{} << u"must be an array of boards"_s;
    // The unknown key "x" in board 1 comes first in the text, yet the key given twice in board 2
    // is what gets reported. Faults of the document as a whole must win over faults of a single
    // board, although boards are read one by one.
    QTest::newRow("a key twice goes before a wrong board")
        << QByteArray(R"([{"tcp": "h:1", "x": 1}, {"tcp": "h:2", "tcp": "h:3"}])") << QStringList{}
        << u"the key \"tcp\" comes twice"_s;
    // The same order of precedence for broken syntax: board 1 has the unknown key "x", but the
    // missing value in board 2 makes the text no JSON, and that is the verdict.
    QTest::newRow("text that is not JSON goes before a wrong board")
        << QByteArray(R"([{"tcp": "h:1", "x": 1}, {"tcp": }])") << QStringList{} << u"not JSON"_s;
    // Named by its number and the line its object starts on.
    QTest::newRow("a wrong board")
        << QByteArray("[{\"tcp\": \"h:1\"},\n\n {\"tcp\": \"h:2\", \"x\": 1}]") << QStringList{}
        << u"board 2 (line 3): \"x\" is none of"_s;
}

void PlanTest::jsonReadBoardByBoard()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, names);
    QFETCH(QString, error);
    QString why;
    const auto plan = parsePlan(content, PlanFormat::Json, &why);
    // The error column decides whether a refusal is expected, not the names: the row "no boards"
    // is accepted with an empty list of names.
    if (!error.isEmpty()) {
        QVERIFY(!plan);
        QVERIFY2(why.contains(error), qPrintable(why));
        return;
    }
    QVERIFY2(plan, qPrintable(why));
    QStringList got;
    for (const BoardPlan &board : plan->boards)
        got << board.name();
    QCOMPARE(got, names);
}

// One row with both links is split by kind: numbered parameters go to the TCP steps and two-letter
// settings to the serial steps. The checks in the verify cell are split the same way, so 4=0 is
// read over TCP and mn=VLM over serial.
void PlanTest::stepsOfARow()
{
    QString error;
    const auto plan = parsePlan("tcp,serial,1,53,22,li,mc,verify\n"
                                "h,COM2,1,0,1,10.0.0.9,40:D8:55:10:40:01,set 4=0 mn=VLM\n",
                                PlanFormat::Csv, &error);
    QVERIFY2(plan, qPrintable(error));
    const BoardPlan &board = plan->boards.front();
    // The acknowledge first, so that how the board answers the other writes is known.
    QCOMPARE(stepLabels(board.tcpSteps()),
             (QStringList{u"set 53=0"_s, u"set 1=1"_s, u"set 22=1"_s, u"verify 53=0"_s,
                          u"verify 1=1"_s, u"verify 22=1"_s, u"verify 4=0"_s}));
    // Settings are written in column order, then read back in that order because of the word
    // "set". The check on mn comes last and has no write before it.
    QCOMPARE(
        stepLabels(board.serialSteps()),
        (QStringList{u"set li=10.0.0.9"_s, u"set mc=40:D8:55:10:40:01"_s, u"verify li=10.0.0.9"_s,
                     u"verify mc=40:D8:55:10:40:01"_s, u"verify mn=VLM"_s}));
}

// The word "none" leaves the write without any check. The second row lists 4=1 without the word
// "set", so parameter 1 is written but not read back; in stepsOfARow the word "set" keeps both
// kinds.
void PlanTest::verifyNone()
{
    QString error;
    const auto plan = parsePlan("tcp,1,verify\nh,1,none\nh,1,4=1\n", PlanFormat::Csv, &error);
    QVERIFY2(plan, qPrintable(error));
    QCOMPARE(stepLabels(plan->boards[0].tcpSteps()), QStringList{u"set 1=1"_s});
    // Checks of its own replace the read-back of what the row sets.
    QCOMPARE(stepLabels(plan->boards[1].tcpSteps()), (QStringList{u"set 1=1"_s, u"verify 4=1"_s}));
}

void PlanTest::restartOrdersTheLegs_data()
{
    QTest::addColumn<QByteArray>("content");
    // One text per leg, made of the link and the step labels joined by commas, in the order in
    // which the legs run.
    QTest::addColumn<QStringList>("legs"); // each leg's link and steps; empty: refused
    QTest::addColumn<QString>("refusal");
    // Shared by the CSV rows below. With the verify cell left empty the values set are read back,
    // which is why the expected legs contain verify steps nobody asked for in the plan.
    const QByteArray header = "serial,tcp,li,1,verify,restart\n";
    // Without a restart each link needs a single leg, serial before TCP, and the leg checks its
    // own values directly after writing them.
    const QStringList plain{u"serial: set li=10.0.0.9, verify li=10.0.0.9"_s,
                            u"tcp: set 1=1, verify 1=1"_s};
    // With a restart the checks are split off into legs of their own. All writes on both links
    // come first, then one restart at the end of the TCP writes, and the read-back follows it, so
    // that it shows what the board holds after restarting.
    const QStringList restarted{u"serial: set li=10.0.0.9"_s, u"tcp: set 1=1, restart"_s,
                                u"serial: verify li=10.0.0.9"_s, u"tcp: verify 1=1"_s};
    QTest::newRow("no restart by default") << header + "COM2,h,10.0.0.9,1,,\n" << plain << "";
    QTest::newRow("no") << header + "COM2,h,10.0.0.9,1,,No\n" << plain << "";
    // The cell is " yes " with blanks around it, and the row before has "No" with a capital:
    // blanks and case do not matter.
    QTest::newRow("yes on both links") << header + "COM2,h,10.0.0.9,1,, yes \n" << restarted << "";
    // With no TCP link the restart becomes the last step of the serial writes, and the same link
    // is used again for the check.
    QTest::newRow("serial only: RT over it")
        << QByteArray("serial,li,restart\nCOM2,10.0.0.9,yes\n")
        << QStringList{u"serial: set li=10.0.0.9, restart"_s, u"serial: verify li=10.0.0.9"_s}
        << "";
    // JSON takes its own true as well as the words. The two raw literals are joined into one text
    // by the compiler.
    QTest::newRow("JSON true")
        << QByteArray(R"([{"serial": "COM2", "tcp": "h", "settings": {"li": "10.0.0.9"},)"
                      R"( "parameters": {"1": 1}, "restart": true}])")
        << restarted << "";
    QTest::newRow("JSON \"no\"")
        << QByteArray(R"([{"serial": "COM2", "tcp": "h", "settings": {"li": "10.0.0.9"},)"
                      R"( "parameters": {"1": 1}, "restart": "no"}])")
        << plain << "";
    QTest::newRow("neither") << header + "COM2,h,10.0.0.9,1,,later\n"
                             << QStringList() << u"restart is yes or no, not \"later\""_s;
    // The number 1 is not taken for yes: JSON has to give a word or a boolean, and the message
    // lists the forms it accepts.
    QTest::newRow("JSON number") << QByteArray(R"([{"tcp": "h", "restart": 1}])") << QStringList()
                                 << u"\"restart\" must be \"yes\", \"no\", true or false"_s;
}

void PlanTest::restartOrdersTheLegs()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, legs);
    QFETCH(QString, refusal);
    QString error;
    // The tables of this test write JSON as a bare array, so the first byte tells the formats
    // apart. A JSON row that began with "{" would be read as CSV here.
    const auto plan =
        parsePlan(content, content.startsWith('[') ? PlanFormat::Json : PlanFormat::Csv, &error);
    // An empty list of legs marks a refusal in this table, so an accepted row must list at least
    // one leg.
    if (legs.isEmpty()) {
        QVERIFY(!plan);
        QVERIFY2(error.contains(refusal), qPrintable(error));
        return;
    }
    QVERIFY2(plan, qPrintable(error));
    QStringList got;
    // The flag leg.serial says which of the two step lists belongs to the leg, and just that list
    // is turned into text.
    for (const BoardLeg &leg : plan->boards.front().legs())
        got << (leg.serial ? u"serial: "_s + stepLabels(leg.serialSteps).join(u", "_s)
                           : u"tcp: "_s + stepLabels(leg.tcpSteps).join(u", "_s));
    QCOMPARE(got, legs);
}

void PlanTest::refusals_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("format");
    // Pieces that must all occur in the message, in whatever order. They pin down the place and
    // the cause and leave the rest of the wording free.
    QTest::addColumn<QStringList>("named");
    const int csv = int(PlanFormat::Csv), json = int(PlanFormat::Json);

    QTest::newRow("empty") << QByteArray() << csv << QStringList{u"no header"_s};
    QTest::newRow("unknown column")
        << QByteArray("tcp,relay1\nh,1\n") << csv << QStringList{u"line 1"_s, u"\"relay1\""_s};
    // The message quotes the repeated name. Compare "03 and 3" further down, where two spellings
    // of one parameter clash and both are quoted.
    QTest::newRow("column twice") << QByteArray("tcp,1,1\nh,1,0\n") << csv
                                  << QStringList{u"\"1\" comes twice"_s};
    QTest::newRow("value out of range")
        << QByteArray("tcp,52\nh,0\nh,3\n") << csv << QStringList{u"line 3"_s, u"parameter 52"_s};
    // Port 70000 lies above 65535, the highest a TCP port can be, and the message gives that
    // limit.
    QTest::newRow("bad address") << QByteArray("tcp,li\nh:70000,10.0.0.1\n") << csv
                                 << QStringList{u"line 2"_s, u"65535"_s};
    // Three numbers are not enough for li. The tcp column is more lenient: the clashes test has it
    // accept 127.1.
    QTest::newRow("bad IP") << QByteArray("serial,li\nCOM3,10.0.0\n") << csv
                            << QStringList{u"line 2"_s, u"IPv4"_s};
    // Settings travel over the serial link, so a row with a setting and no serial port could not
    // be carried out and is refused while the plan is read.
    QTest::newRow("setting without serial")
        << QByteArray("tcp,lp\nh,2052\n") << csv << QStringList{u"line 2"_s, u"lp"_s, u"serial"_s};
    // The counterpart of the row above: parameters travel over TCP, so a row with just a serial
    // port cannot set one.
    QTest::newRow("parameter without tcp")
        << QByteArray("serial,1\nCOM3,1\n") << csv << QStringList{u"line 2"_s, u"tcp"_s};
    QTest::newRow("no link") << QByteArray("board,1\nbay,1\n") << csv
                             << QStringList{u"line 2"_s, u"reaches no board"_s};
    QTest::newRow("more cells") << QByteArray("tcp\nh,1\n") << csv
                                << QStringList{u"line 2, column 2: a cell beyond the header's 1 "
                                               u"columns"_s};
    // "none" asks for no checks at all and so contradicts a check in the same cell.
    QTest::newRow("none and checks")
        << QByteArray("tcp,verify\nh,none 1=1\n") << csv << QStringList{u"\"none\" goes alone"_s};
    QTest::newRow("bad check") << QByteArray("tcp,verify\nh,relay=1\n") << csv
                               << QStringList{u"line 2"_s, u"\"relay\""_s};
    // Nothing after the equals sign would leave the version without a value to compare with, so
    // the check is refused instead of being ignored.
    QTest::newRow("empty version check") << QByteArray("serial,verify\nCOM1,vr=\n") << csv
                                         << QStringList{u"checks against nothing"_s};
    QTest::newRow("not JSON") << QByteArray("{\"boards\": [") << json << QStringList{u"not JSON"_s};
    QTest::newRow("no boards array")
        << QByteArray("{\"board\": {}}") << json << QStringList{u"\"boards\""_s};
    QTest::newRow("unknown key") << QByteArray("[{\"tcp\": \"h\", \"relays\": {}}]") << json
                                 << QStringList{u"board 1"_s, u"\"relays\""_s};
    // The first board is fine, and the message has to count on to board 2. A value of 0.5 must be
    // refused and not cut down to 0.
    QTest::newRow("parameter as a fraction")
        << QByteArray("[{\"tcp\": \"h\"}, {\"tcp\": \"h\", \"parameters\": {\"1\": 0.5}}]") << json
        << QStringList{u"board 2"_s, u"whole number"_s};
    QTest::newRow("setting out of range")
        << QByteArray("[{\"serial\": \"COM1\", \"settings\": {\"lp\": 70000}}]") << json
        << QStringList{u"board 1"_s, u"port"_s};
    // Settings and parameters may be JSON numbers, but an address may not: 2051 alone does not
    // become a port on some host.
    QTest::newRow("tcp not a text")
        << QByteArray("[{\"tcp\": 2051}]") << json << QStringList{u"\"tcp\" must be a text"_s};
    // The plan holds a real tab, while the message must show it as the four visible characters
    // \x09. The quotes keep the tab inside the cell.
    QTest::newRow("tab in a value") << QByteArray("serial,li\nCOM1,\"10.0.0.1\t\"\n") << csv
                                    << QStringList{u"line 2"_s, u"\\x09"_s};
    QTest::newRow("DEL in a name")
        << QByteArray("board,tcp\nbay\x7f,h\n") << csv << QStringList{u"\\x7f"_s};
    // Characters that show nothing of themselves: names that look alike, or print otherwise.
    QTest::newRow("right-to-left override in a name")
        << QByteArray("board,tcp\nbay-\u202e10,h\n") << csv
        << QStringList{u"line 2"_s, u"the board name holds the format character U+202E"_s};
    QTest::newRow("zero-width space in a name") << QByteArray("board,tcp\na\u200b,h\n") << csv
                                                << QStringList{u"the format character U+200B"_s};
    QTest::newRow("U+FEFF in a name") << QByteArray("board,tcp\nbay,h:1\nba\ufeffy,h:2\n") << csv
                                      << QStringList{u"line 3"_s, u"the format character U+FEFF"_s};
    QTest::newRow("line separator in a name") << QByteArray("board,tcp\nbay\u2028,h\n") << csv
                                              << QStringList{u"the line separator U+2028"_s};
    // The escape stands in a raw literal, so the JSON reader is what turns it into the separator.
    // The name therefore has to be examined after decoding.
    QTest::newRow("paragraph separator in a JSON name")
        << QByteArray(R"([{"board": "bay\u2029", "tcp": "h"}])") << json
        << QStringList{u"board 1"_s, u"the paragraph separator U+2029"_s};
    // U+E0041 takes two UTF-16 units in a QString. The message must give the whole code point,
    // which looking at one unit at a time would not yield.
    QTest::newRow("format character past the first plane")
        << QByteArray("board,tcp\nbay\U000e0041,h\n") << csv
        << QStringList{u"the format character U+E0041"_s};
    QTest::newRow("line end in a column name")
        << QByteArray("tcp,\"1\n\"\nh,1\n") << csv << QStringList{u"line 1"_s, u"\\x0a"_s};
    // Both headers mean parameter 3, so names must be compared by the parameter they stand for and
    // not by their spelling.
    QTest::newRow("03 and 3") << QByteArray("tcp,3,03\nh,1,0\n") << csv
                              << QStringList{u"\"3\" and \"03\""_s};
    // To JSON these are two different keys. They clash because setting names ignore case, and the
    // message quotes the spelling that came second.
    QTest::newRow("JSON li and LI")
        << QByteArray(R"([{"serial": "COM1", "settings": {"li": "10.0.0.1", "LI": "10.0.0.2"}}])")
        << json << QStringList{u"li is given twice"_s, u"\"LI\""_s};
    QTest::newRow("JSON key twice, escaped") << QByteArray(R"([{"tcp": "h", "t\u0063p": "k"}])")
                                             << json << QStringList{u"\"tcp\" comes twice"_s};
    QTest::newRow("record of nothing known")
        << QByteArray("serial,record\nCOM1,relay\n") << csv << QStringList{u"\"relay\""_s};
    // Recording mc needs the serial link, and this row has just TCP, so the message names both the
    // item and the link it lacks.
    QTest::newRow("record over a missing link")
        << QByteArray("tcp,record\nh,mc\n") << csv << QStringList{u"mc"_s, u"serial"_s};
    QTest::newRow("board not an object")
        << QByteArray("[\"h\"]") << json << QStringList{u"board 1"_s, u"object"_s};
    // What a spreadsheet or a hand leaves: each message names the line and the column, by
    // number and as the header spells it, and a header close to a known name suggests it.
    QTest::newRow("a value, its column as typed")
        << QByteArray("TCP,Li,serial\nh,1.2.3,COM1\n") << csv
        << QStringList{u"line 2, column 2 (Li): \"1.2.3\" is not a value for li"_s};
    // The suggestion is for a word with the same meaning, not a similar spelling, and it explains
    // li to someone who typed "IP".
    QTest::newRow("ip for li") << QByteArray("serial,IP\nCOM1,10.0.0.1\n") << csv
                               << QStringList{u"line 1, column 2: the column \"IP\""_s,
                                              u"did you mean li (the local IP address)?"_s};
    QTest::newRow("a name one letter off")
        << QByteArray("tcp,Bord\nh,b\n") << csv << QStringList{u"did you mean board?"_s};
    // A column without a name is refused when named ones follow it. At the end of the header such
    // columns are dropped, as the next row and spreadsheetLeftovers show.
    QTest::newRow("an unnamed column before named ones")
        << QByteArray("tcp,,1\nh,,1\n") << csv
        << QStringList{u"line 1, column 2: a column without a name"_s};
    // The two unnamed columns at the end are dropped, which leaves a header of 2. The empty third
    // cell does no harm, but the "x" in column 4 has no column to belong to.
    QTest::newRow("a cell under an unnamed last column")
        << QByteArray("tcp,1,,\nh,1,,x\n") << csv
        << QStringList{u"line 2, column 4: a cell beyond the header's 2 columns"_s};
    QTest::newRow("JSON that is not, by line and column")
        << QByteArray("{\"boards\": [{\"tcp\": \"h\",\n  \"parameters\": {\"1\": 1},}]}") << json
        << QStringList{u"line 2, column 27: not JSON: "_s};
}

void PlanTest::spreadsheetLeftovers_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("boards");
    QTest::addColumn<int>("emptyColumns");
    QTest::addColumn<int>("emptyRows");
    // The header has five cells, of which the last three are empty. Of the five rows after it two
    // name a board; the other three hold separators alone or blanks between them, and all three
    // count as empty.
    QTest::newRow("trailing columns and rows of separators")
        << QByteArray("tcp;1;;;\nh:1;1;;;\n;;;;\nh:2;0;;;\n;;;;\n ; ;;;\n") << 2 << 3 << 3;
    // The third header cell is empty and dropped, so "h:1,1" with its two cells fills the plan's
    // columns. The lone comma is the one empty row.
    QTest::newRow("rows shorter than the header")
        << QByteArray("tcp,1,\nh:1,1\n,\n") << 1 << 1 << 1;
    QTest::newRow("nothing left over") << QByteArray("tcp,1\nh:1,1\n") << 1 << 0 << 0;
}

void PlanTest::spreadsheetLeftovers()
{
    QFETCH(QByteArray, content);
    QString error;
    const auto plan = parsePlan(content, PlanFormat::Csv, &error);
    QVERIFY2(plan, qPrintable(error));
    // QTEST compares with the table column of that name, so the three expected counts need no
    // QFETCH.
    QTEST(int(plan->boards.size()), "boards");
    QTEST(plan->emptyColumns, "emptyColumns");
    QTEST(plan->emptyRows, "emptyRows");
}

void PlanTest::refusals()
{
    QFETCH(QByteArray, content);
    QFETCH(int, format);
    QFETCH(QStringList, named);
    QString error;
    // Each plan has to fail inside parsePlan itself. Clashes between rows are found later by
    // checkClashes, so they do not belong in this table.
    QVERIFY(!parsePlan(content, PlanFormat(format), &error));
    for (const QString &part : named)
        QVERIFY2(error.contains(part), qPrintable(error));
}

void PlanTest::formatFromNameOrContent_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("format");
    // The file name wins over the content, and its ending is read without regard to case: CSV text
    // in plan.JSON is still taken for JSON.
    QTest::newRow("json name") << u"plan.JSON"_s << QByteArray("tcp\n") << int(PlanFormat::Json);
    QTest::newRow("csv name") << u"plan.csv"_s << QByteArray("[]") << int(PlanFormat::Csv);
    // A name without a telling ending leaves the decision to the content, and blanks before the
    // bracket are skipped.
    QTest::newRow("array") << u"-"_s << QByteArray("  [{}]") << int(PlanFormat::Json);
    // The ending .txt stands for neither format, so again the content decides, and text that does
    // not start like JSON is CSV.
    QTest::newRow("text") << u"plan.txt"_s << QByteArray("tcp\nh\n") << int(PlanFormat::Csv);
}

void PlanTest::formatFromNameOrContent()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, content);
    QTEST(int(planFormatOf(path, content)), "format");
}

void PlanTest::readsFiles()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString error;
    // A file that cannot be opened must be named in the message.
    QVERIFY(!readPlan(folder.filePath(u"missing.csv"_s), &error));
    QVERIFY2(error.contains(u"missing.csv"_s), qPrintable(error));

    QFile empty(folder.filePath(u"empty.csv"_s));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.write("board,tcp\n");
    // Closing writes out what QFile still buffers. Otherwise readPlan could find the file empty
    // and refuse it for a different reason.
    empty.close();
    QVERIFY(!readPlan(empty.fileName(), &error));
    QVERIFY2(error.contains(u"no board"_s), qPrintable(error));

    // The name has no ending, so this also checks that readPlan passes the content on to the
    // choice of format.
    QFile plan(folder.filePath(u"plan"_s));
    QVERIFY(plan.open(QIODevice::WriteOnly));
    plan.write("[{\"tcp\": \"127.0.0.1\"}]");
    plan.close();
    const auto read = readPlan(plan.fileName(), &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(read->boards.size(), 1);
}

void PlanTest::encodings_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("name"); // empty: refused
    QTest::addColumn<int>("encoding");
    const int utf8 = int(PlanEncoding::Utf8), cp1252 = int(PlanEncoding::Windows1252);
    // The literal is broken after \xad because a hex escape takes in every hex digit that follows,
    // and the next letter is an "a". The other breaks in this table are there for the same reason.
    QTest::newRow("UTF-8") << QByteArray("board,tcp\nba\xc3\xad"
                                         "a,h\n")
                           << u"baía"_s << utf8;
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xef\xbb\xbf"
                                                       "board,tcp\nba\xc3\xad"
                                                       "a,h\n")
                                         << u"baía"_s << utf8;
    // The single byte ED is "í" in Windows-1252. Followed by a plain "a" it is not valid UTF-8,
    // which is what makes the reader fall back.
    QTest::newRow("Windows-1252") << QByteArray("board;tcp\nba\xed"
                                                "a;h\n")
                                  << u"baía"_s << cp1252;
    // The bytes 80, 93 and 94 are the euro sign and the curly quotes in Windows-1252, but control
    // characters in Latin-1, so this row tells the two encodings apart.
    QTest::newRow("Windows-1252 euro and quotes")
        << QByteArray("board,tcp\n\x80\x93x\x94,h\n") << u"€“x”"_s << cp1252;
    // FF alone could be read as Windows-1252, but the text also holds a proper UTF-8 sequence.
    // Falling back would garble that name, so the plan is refused.
    QTest::newRow("UTF-8 beside an invalid byte") << QByteArray("board,tcp\nba\xc3\xad"
                                                                "a,h\nb\xff,h\n")
                                                  << QString() << utf8;
    // The mark declares the text to be UTF-8, so an invalid byte after it is an error and no
    // reason to try another encoding.
    QTest::newRow("the UTF-8 mark and an invalid byte") << QByteArray("\xef\xbb\xbf"
                                                                      "board,tcp\nb\xff,h\n")
                                                        << QString() << utf8;
    QTest::newRow("JSON in Windows-1252") << QByteArray("[{\"board\": \"ba\xed"
                                                        "a\", \"tcp\": \"h\"}]")
                                          << u"baía"_s << cp1252;
}

void PlanTest::encodings()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    QFETCH(int, encoding);
    QString error;
    // The name "-" says nothing about the format, so planFormatOf works from the raw bytes, before
    // any decoding. That suffices because the brackets and separators are plain ASCII.
    const auto plan = parsePlan(content, planFormatOf(u"-"_s, content), &error);
    // For a refused row the encoding column is filled in but not compared.
    if (name.isEmpty()) {
        QVERIFY(!plan);
        QVERIFY2(error.contains(u"not UTF-8"_s) && error.contains(u"line "_s), qPrintable(error));
        return;
    }
    QVERIFY2(plan, qPrintable(error));
    QCOMPARE(plan->boards.front().name(), name);
    QCOMPARE(int(plan->encoding), encoding);
}

void PlanTest::clashes_data()
{
    QTest::addColumn<QByteArray>("content");
    // This is the permission passed to checkClashes, and in accepted rows also the expected answer
    // to whether the first two boards have a link in common. An accepted row with true must
    // therefore put its first two boards on one link.
    QTest::addColumn<bool>("shared");
    QTest::addColumn<QString>("error"); // empty: accepted
    QTest::addColumn<QStringList>("names");
    // Sharing is allowed here and the plan is still refused: the permission covers links, not
    // names that were chosen twice.
    QTest::newRow("names twice") << QByteArray("board,tcp\na,h:1\na,h:2\n") << true
                                 << u"line 2 and line 3 both name the board \"a\""_s
                                 << QStringList{};
    // One name as it looks, however its accents are encoded.
    QTest::newRow("é composed and decomposed")
        << QByteArray("board,tcp\nbay-\u00e9,h:1\nbay-e\u0301,h:2\n") << true
        << u"line 2 and line 3 both name the board"_s << QStringList{};
    // A row named by its link gives way to a row that chose the name.
    QTest::newRow("a name that is another row's link")
        << QByteArray("board,tcp\n127.0.0.2:2051,127.0.0.3\n,127.0.0.2\n") << false << QString()
        << QStringList{u"127.0.0.2:2051"_s, u"127.0.0.2:2051 (line 3)"_s};
    // Host names ignore case. The message gives the address in the spelling of the later row.
    QTest::newRow("one name in two cases")
        << QByteArray("board,tcp\na,LocalHost:5\nb,localhost:5\n") << false
        << u"line 2 and line 3 both reach the TCP address localhost:5"_s << QStringList{};
    // One address under another spelling the client takes: a name as it resolves, an address in
    // any form the socket reads.
    QTest::newRow("a name and its address")
        << QByteArray("board,tcp\na,localhost:4000\nb,127.0.0.1:4000\n") << false
        << u"line 2 and line 3 both reach the TCP address 127.0.0.1:4000 (written localhost:4000 "
           u"on line 2)"_s
        << QStringList{};
    // Neither row writes the address in its plain form, so the message adds it. In the row before,
    // the later spelling already is the plain form and the addition is not needed.
    QTest::newRow("an address and a name, another form")
        << QByteArray("board,tcp\na,127.000.000.001:4000\nb,LOCALHOST:4000\n") << false
        << u"line 2 and line 3 both reach the TCP address LOCALHOST:4000 (written "
           u"127.000.000.001:4000 on line 2; both are 127.0.0.1:4000)"_s
        << QStringList{};
    // 127.1 is the old short form in which the last number fills the remaining bytes, so it stands
    // for 127.0.0.1.
    QTest::newRow("an address in short form")
        << QByteArray("board,tcp\na,127.0.0.1:4000\nb,127.1:4000\n") << false
        << u"line 2 and line 3 both reach the TCP address 127.1:4000"_s << QStringList{};
    QTest::newRow("an IPv4 address mapped into IPv6")
        << QByteArray("board,tcp\na,127.0.0.1:4000\nb,[::ffff:127.0.0.1]:4000\n") << false
        << u"line 2 and line 3 both reach the TCP address [::ffff:127.0.0.1]:4000"_s
        << QStringList{};
    QTest::newRow("IPv6 loopback in two forms")
        << QByteArray("board,tcp\na,[::1]:4000\nb,[0:0::1]:4000\n") << false
        << u"line 2 and line 3 both reach the TCP address [0:0::1]:4000"_s << QStringList{};
    // The port is part of the address: one host on ports 4000 and 4001 makes two links.
    QTest::newRow("one name, two ports")
        << QByteArray("board,tcp\na,localhost:4000\nb,127.0.0.1:4001\n") << false << QString()
        << QStringList{u"a"_s, u"b"_s};
    // Both addresses lead back to this machine, but they are different addresses and must not be
    // merged.
    QTest::newRow("two loopback addresses")
        << QByteArray("board,tcp\na,127.0.0.1:4000\nb,127.0.0.2:4000\n") << false << QString()
        << QStringList{u"a"_s, u"b"_s};
    // The boards share a link under two spellings, so their default names differ already and no
    // line number is added to either.
    QTest::newRow("a name and its address, shared")
        << QByteArray("tcp\nlocalhost:4000\n127.0.0.1:4000\n") << true << QString()
        << QStringList{u"localhost:4000"_s, u"127.0.0.1:4000"_s};
    QTest::newRow("one port") << QByteArray("board,serial\na,COM3\nb,com3\n") << false
                              << u"line 2 and line 3 both reach COM3"_s << QStringList{};
    // Two rows without names would both be called COM3. The first keeps the name and the second
    // gets its line number added, while the TCP row gets the default port.
    QTest::newRow("shared, named by the link")
        << QByteArray("serial,tcp\nCOM3,\nCOM3,\n,h\n") << true << QString()
        << QStringList{u"COM3"_s, u"COM3 (line 3)"_s, u"h:2051"_s};
    QTest::newRow("distinct") << QByteArray("serial,tcp\nCOM3,h:1\nCOM4,h:2\n") << false
                              << QString() << QStringList{u"h:1"_s, u"h:2"_s};
}

void PlanTest::clashes()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, shared);
    QFETCH(QString, error);
    QFETCH(QStringList, names);
    QString why;
    auto plan = parsePlan(content, PlanFormat::Csv, &why);
    QVERIFY2(plan, qPrintable(why));
    const bool accepted = checkClashes(*plan, shared, &why);
    if (!error.isEmpty()) {
        QVERIFY(!accepted);
        // Just the start is compared, so the message may go on, for instance with how the other
        // row spells the address.
        QVERIFY2(why.startsWith(error), qPrintable(why));
        return;
    }
    QVERIFY2(accepted, qPrintable(why));
    QStringList got;
    for (const BoardPlan &board : plan->boards)
        got << board.name();
    QCOMPARE(got, names);
    // Rows that may share a link run one after another: they hold it under one key.
    const QStringList first = linkKeys(*plan, plan->boards[0]);
    const QStringList second = linkKeys(*plan, plan->boards[1]);
    // A board with two links has several keys, and one match is enough to keep the two boards from
    // running at the same time.
    const bool keyInCommon = std::any_of(first.begin(), first.end(),
                                         [&](const QString &k) { return second.contains(k); });
    QCOMPARE(keyInCommon, shared);
}

void PlanTest::linkQueues()
{
    // Rows on one link in the plan's order; a row on two links waits for both. Row 5 is left out
    // of the run and holds nothing; an address under another spelling is the same link.
    QString error;
    auto plan = parsePlan("serial,tcp\nCOM3,\nCOM3,127.0.0.1:7\n,127.1:7\nCOM4,\nCOM4,\nCOM4,\n",
                          PlanFormat::Csv, &error);
    QVERIFY2(plan && checkClashes(*plan, true, &error), qPrintable(error));
    // One flag per row of the plan, in order. Row 4 is false, which takes it out of the queue for
    // COM4.
    LinkQueues links(*plan, {true, true, true, true, false, true});
    // Lists the rows that are first on every link they use and so could run now. Row 4 is not
    // asked about, since it takes no part.
    const auto heading = [&] {
        QList<int> rows;
        for (int i = 0; i < 6; ++i) {
            if (i != 4 && links.heads(i))
                rows << i;
        }
        return rows;
    };
    // Row 1 waits behind row 0 for COM3. Row 2 waits as well, although nobody is using its address
    // yet, because row 1 comes before it in the plan.
    QCOMPARE(heading(), (QList<int>{0, 3}));
    // release returns the rows that come to the head through it. Row 1 now leads COM3 and already
    // led the address, so both its links are free.
    QCOMPARE(links.release(0), QList<int>{1});
    QCOMPARE(heading(), (QList<int>{1, 3}));
    // Row 5 follows directly on row 3, because the row between them is not in the run and would
    // otherwise block COM4 for good.
    QCOMPARE(links.release(3), QList<int>{5});
    QCOMPARE(links.release(1), QList<int>{2}); // COM3 ends there; the address goes on
    QCOMPARE(heading(), (QList<int>{2, 5}));
    QCOMPARE(links.release(2), QList<int>{});
    QCOMPARE(links.release(5), QList<int>{});
    QCOMPARE(heading(), QList<int>{});
}

void PlanTest::comNamesOfOneDevice()
{
    // COM201 and COM202 are override links to one pseudo-terminal (the second through a link of
    // its own), COM203 to another: the first two are one link, however they are spelt.
    QTemporaryDir home;
    const QByteArray homeBefore = qgetenv("XDG_DATA_HOME");
    // The COM names are looked up in a folder below this one, so it is set before the plan is
    // parsed and checked. The links made here thus stay out of the user's own data folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    const QString ports = home.filePath(u"VelmoraBoardTool/ports"_s);
    QVERIFY(QDir().mkpath(ports));
    int masters[2];
    int slaves[2];
    char names[2][128];
    // openpty writes the device path of each slave side into names. Both ends stay open until the
    // checks are done, since the device goes away once its master is closed.
    for (int i = 0; i < 2; ++i)
        QCOMPARE(::openpty(&masters[i], &slaves[i], names[i], nullptr, nullptr), 0);
    const QString first = QString::fromLocal8Bit(names[0]);
    QVERIFY(QFile::link(first, home.filePath(u"adapter"_s)));
    QVERIFY(QFile::link(first, ports + u"/COM201"_s));
    // COM202 reaches the first terminal over two links, COM201 over one. Comparing the targets of
    // the links one step deep would see two devices, so the path has to be followed to its end.
    QVERIFY(QFile::link(home.filePath(u"adapter"_s), ports + u"/COM202"_s));
    QVERIFY(QFile::link(QString::fromLocal8Bit(names[1]), ports + u"/COM203"_s));

    QString error;
    auto plan = parsePlan("serial\nCOM201\nCOM203\nCOM202\n", PlanFormat::Csv, &error);
    QVERIFY2(plan, qPrintable(error));
    QVERIFY(!checkClashes(*plan, false, &error));
    // The message gives both names and the device path they lead to, since the names alone would
    // not show why they clash.
    QVERIFY2(error.startsWith(u"line 2 and line 4 both reach COM202 (written COM201 on line 2; "
                              u"both are %1)"_s.arg(first)),
             qPrintable(error));
    // Allowed to share, they wait for each other; COM203 does not.
    QVERIFY2(checkClashes(*plan, true, &error), qPrintable(error));
    QCOMPARE(linkKeys(*plan, plan->boards[0]), linkKeys(*plan, plan->boards[2]));
    QVERIFY(linkKeys(*plan, plan->boards[0]) != linkKeys(*plan, plan->boards[1]));
    for (int i = 0; i < 2; ++i) {
        ::close(masters[i]);
        ::close(slaves[i]);
    }
    qputenv("XDG_DATA_HOME", homeBefore);
}

void PlanTest::sharedAddresses_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error"); // empty: accepted
    QTest::newRow("one li") << QByteArray("serial,li\nCOM1,10.0.0.21\nCOM2,10.0.0.22\nCOM3,"
                                          "10.0.0.21\n")
                            << u"line 2 and line 4 both give li 10.0.0.21: two boards would end "
                               u"with one address (give --allow-shared-addresses if that is "
                               u"meant)"_s;
    // The last number is read as decimal in spite of its leading zero, so 021 is 21 and the two
    // rows give one address.
    QTest::newRow("one li, spelt two ways")
        << QByteArray("serial,li\nCOM1,10.0.0.021\nCOM2,10.0.0.21\n")
        << u"line 2 and line 3 both give li 10.0.0.21"_s;
    // The message shows the address in upper case here, where the first row is in lower case, and
    // also in the JSON row below, where the second is.
    QTest::newRow("one mc, in two cases")
        << QByteArray("serial,mc\nCOM1,40:d8:55:10:40:01\nCOM2,40:D8:55:10:40:01\n")
        << u"line 2 and line 3 both give mc 40:D8:55:10:40:01"_s;
    QTest::newRow("one li as another's gw") << QByteArray("serial,li,gw\nCOM1,10.0.0.21,10.0.0.1\n"
                                                          "COM2,10.0.0.1,10.0.0.1\n")
                                            << QString();
    // JSON boards are named by number where CSV rows are named by line, and the keys mc and MC are
    // compared as one setting.
    QTest::newRow("a JSON plan")
        << QByteArray(R"([{"serial": "COM1", "settings": {"mc": "40:D8:55:10:40:02"}},)"
                      R"( {"serial": "COM2", "settings": {"MC": "40:d8:55:10:40:02"}}])")
        << u"board 1 and board 2 both give mc 40:D8:55:10:40:02"_s;
}

void PlanTest::sharedAddresses()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    QString why;
    const auto plan =
        parsePlan(content, content.startsWith('[') ? PlanFormat::Json : PlanFormat::Csv, &why);
    QVERIFY2(plan, qPrintable(why));
    const bool accepted = checkSharedAddresses(*plan, &why);
    // Compares both ways, so a plan refused without need fails the test just as one let through
    // does.
    QCOMPARE(accepted, error.isEmpty());
    if (!accepted)
        QVERIFY2(why.startsWith(error), qPrintable(why));
}

// With "bay %2 %1" as the first value, a second pass would put "done" in place of its %2. The text
// is walked through once, so values that look like places stay as they are, and so does the "50%".
void PlanTest::filledInOnePass()
{
    // What a field holds is never filled in again, whatever it looks like.
    QCOMPARE(filled(u"%1  %2  %3", {u"bay %2 %1"_s, u"done"_s, u"50%"_s}),
             u"bay %2 %1  done  50%"_s);
    // "%%" gives one percent sign, and %9 stays in the text because there is one value and no
    // ninth.
    QCOMPARE(filled(u"%% %1 %9", {u"x"_s}), u"% x %9"_s);
    // The line end, the escape character and U+0085 become \x0a, \x1b and \x85. The "[2J" after
    // the escape stays, as it is plain text once the escape character is gone.
    QCOMPARE(escapedText(u"a\nb\x1b[2J\u0085"_s), u"a\\x0ab\\x1b[2J\\x85"_s);
}

// Makes a main function with a QCoreApplication, so the tests need no display. The moc file is
// included after it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(PlanTest)
#include "tst_plan.moc"
