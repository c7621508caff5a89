// What velmora-boardctl takes from its command line, checked before anything is sent: board
// targets, parameter addresses and values against the parameter table, settings by their kind,
// raw lines, and the command line as a whole.
#include "protocol/board_protocol.h"
#include "protocol/network_settings_protocol.h"
#include "tools/boardctl/cli/cli_options.h"
#include "tools/boardctl/links/reply_lines.h"
#include "tools/boardctl/steps/board_targets.h"
#include "tools/boardctl/steps/parameter_arguments.h"
#include "tools/boardctl/steps/raw_text.h"
#include "tools/boardctl/steps/setting_arguments.h"

#include <algorithm>

#include <QFile>
#include <QTest>

using namespace BoardCtl;
using namespace Qt::StringLiterals;

// Feeds words and whole command lines to the board client's parsers and checks what comes back. Qt
// Test calls a slot ending in _data first, then runs the slot of the same name once for each row,
// where QFETCH and QTEST read the columns by name. Slots without a table carry their cases in
// their bodies. For refused input the tests look for a missing value and also at the message,
// often for the very words it must quote. No slot leaves state for another, so a row or slot can
// be added or moved freely.
class ArgumentsTest : public QObject
{
    Q_OBJECT

private slots:
    void tcpTargets_data();
    void tcpTargets();
    void comPorts_data();
    void comPorts();
    void parameterValues_data();
    void parameterValues();
    void parameterAddresses();
    void settingValues_data();
    void settingValues();
    void sameSettingValues_data();
    void sameSettingValues();
    void rawText_data();
    void rawText();
    void replyLines();
    void parameterReplies_data();
    void parameterReplies();
    void spelledOut_data();
    void spelledOut();
    void commandLines_data();
    void commandLines();
    void stopsInTwoLines_data();
    void stopsInTwoLines();
    void helpAll();
    void commandHelp_data();
    void commandHelp();
    void versionSpellings();
    void helpFitsAConsoleLine_data();
    void helpFitsAConsoleLine();
    void readmeExamplesParse();
};

// A row with an empty host expects a refusal, and its port and shown columns are then never read.
// The refused ports sit just outside the range or are not plain decimal: 0, 65536, 0x10 and
// nothing at all.
void ArgumentsTest::tcpTargets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host"); // empty: refused
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("shown");

    QTest::newRow("host alone") << u"127.0.0.1"_s << u"127.0.0.1"_s << 2051 << u"127.0.0.1:2051"_s;
    QTest::newRow("host and port")
        << u"localhost:2052"_s << u"localhost"_s << 2052 << u"localhost:2052"_s;
    QTest::newRow("IPv6 in brackets") << u"[::1]:2060"_s << u"::1"_s << 2060 << u"[::1]:2060"_s;
    // With more than one colon and no brackets the text is taken whole as the host, so the last
    // "1" is not read as a port. The port falls back to 2051, and the shown form gains brackets to
    // keep host and port apart.
    QTest::newRow("IPv6 bare") << u"::1"_s << u"::1"_s << 2051 << u"[::1]:2051"_s;
    QTest::newRow("port 0") << u"127.0.0.1:0"_s << QString() << 0 << QString();
    QTest::newRow("port too high") << u"127.0.0.1:65536"_s << QString() << 0 << QString();
    QTest::newRow("port in hex") << u"127.0.0.1:0x10"_s << QString() << 0 << QString();
    QTest::newRow("empty port") << u"127.0.0.1:"_s << QString() << 0 << QString();
    QTest::newRow("no host") << u":2051"_s << QString() << 0 << QString();
    QTest::newRow("open bracket") << u"[::1"_s << QString() << 0 << QString();
    QTest::newRow("junk after bracket") << u"[::1]x"_s << QString() << 0 << QString();
}

void ArgumentsTest::tcpTargets()
{
    QFETCH(QString, text);
    QFETCH(QString, host);
    QString error;
    const auto target = parseTcpTarget(text, &error);
    // The refusal must quote the text as it was typed. The early return matters, because the
    // checks further down dereference the target and a refused row has none.
    if (host.isEmpty()) {
        QVERIFY(!target);
        QVERIFY2(error.contains(text), qPrintable(error));
        return;
    }
    // QVERIFY2 leaves the function when it fails, so the dereferences below are reached only with
    // a value.
    QVERIFY2(target, qPrintable(error));
    QCOMPARE(target->host, host);
    QTEST(target->port, "port");
    QTEST(target->text(), "shown");
}

// The accepted range is pinned at both ends: 1 and 256 are taken, 0 and 257 are not. Letter case
// is ignored, and a device path or bare device name does not count as a COM port.
void ArgumentsTest::comPorts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number"); // 0: refused
    QTest::newRow("COM1") << u"COM1"_s << 1;
    QTest::newRow("lower case") << u"com97"_s << 97;
    QTest::newRow("COM256") << u"COM256"_s << 256;
    QTest::newRow("COM0") << u"COM0"_s << 0;
    QTest::newRow("COM257") << u"COM257"_s << 0;
    QTest::newRow("no number") << u"COM"_s << 0;
    QTest::newRow("a device") << u"/dev/no-such-tty"_s << 0;
    QTest::newRow("a device name without its folder") << u"ttyS0"_s << 0;
}

void ArgumentsTest::comPorts()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    QString error;
    const auto port = parseComPort(text, &error);
    // A refusal becomes 0, which cannot be mistaken for a port since COM0 is itself refused. One
    // comparison therefore covers both kinds of row.
    QCOMPARE(port.value_or(0), number);
    // The error must be filled exactly when the port is refused; a message left behind by an
    // accepted name fails here too.
    QCOMPARE(error.isEmpty(), number != 0);
}

// Address 0 marks a refused row, which works because 0 is not an address of the table ("0=0" is
// refused below). The named column holds the part of the refusal that tells the user which word or
// parameter was wrong.
void ArgumentsTest::parameterValues_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("address"); // 0: refused
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("named"); // what the refusal names

    QTest::newRow("relay on") << u"1=1"_s << 1 << 1 << QString();
    QTest::newRow("power-on remembered") << u"52=2"_s << 52 << 2 << QString();
    QTest::newRow("acknowledge off") << u"53=0"_s << 53 << 0 << QString();
    QTest::newRow("LED logic") << u"24=0"_s << 24 << 0 << QString();
    // Parameter 52 takes 2 but not 3, so this pair of rows fixes its upper limit. The message has
    // to quote an item of the parameter's list, not just the number that was given.
    QTest::newRow("past the last item") << u"52=3"_s << 0 << 0 << u"\"Memorizados\""_s;
    QTest::newRow("negative") << u"1=-1"_s << 0 << 0 << u"\"-1\""_s;
    QTest::newRow("not a number") << u"1=on"_s << 0 << 0 << u"\"on\""_s;
    // With nothing after the equals sign there is no value to quote, so the message names the
    // parameter instead.
    QTest::newRow("no value") << u"1="_s << 0 << 0 << u"parameter 1"_s;
    QTest::newRow("unknown address") << u"30=1"_s << 0 << 0 << u"\"30\""_s;
    QTest::newRow("address 0") << u"0=0"_s << 0 << 0 << u"\"0\""_s;
    QTest::newRow("no equals sign") << u"1"_s << 0 << 0 << u"ADDRESS=VALUE"_s;
    QTest::newRow("no address") << u"=1"_s << 0 << 0 << u"\"\""_s;
}

void ArgumentsTest::parameterValues()
{
    QFETCH(QString, word);
    QFETCH(int, address);
    QFETCH(QString, named);
    QString error;
    const auto value = parseParameterValue(word, &error);
    // The message is checked for the row's named text, then the slot returns before value is
    // dereferenced.
    if (address == 0) {
        QVERIFY(!value);
        QVERIFY2(error.contains(named), qPrintable(error));
        return;
    }
    QVERIFY2(value, qPrintable(error));
    QCOMPARE(value->address, address);
    QTEST(value->value, "value");
}

void ArgumentsTest::parameterAddresses()
{
    QString error;
    // "all": every parameter of the table, by address.
    QList<int> all;
    // The expected list is built from the table itself, so a parameter added there needs no change
    // here.
    for (const BoardProtocol::Parameter &parameter : BoardProtocol::parameters())
        all << parameter.address;
    // The table's own order is not relied on: "all" has to come out in ascending address order
    // however the table is arranged.
    std::sort(all.begin(), all.end());
    QCOMPARE(parseParameterAddresses({u"all"_s}, &error), all);
    // Addresses given one by one keep the order in which they were typed; 53 before 1 must not be
    // sorted to 1, 53.
    QCOMPARE(parseParameterAddresses({u"53"_s, u"1"_s}, &error), (QList<int>{53, 1}));
    // One unknown address refuses the whole list, even though the 1 before it is good. The message
    // must quote the wrong word and also mention 21, an address that does exist.
    QVERIFY(!parseParameterAddresses({u"1"_s, u"5"_s}, &error));
    QVERIFY2(error.contains(u"\"5\""_s) && error.contains(u"21"_s), qPrintable(error));
}

// An empty code marks a refused row. In accepted rows the code comes back in upper case whatever
// was typed, while the value stays as it was given.
void ArgumentsTest::settingValues_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("code"); // empty: refused
    QTest::addColumn<QString>("value");

    QTest::newRow("IP address") << u"li=10.0.0.5"_s << u"LI"_s << u"10.0.0.5"_s;
    QTest::newRow("upper-case code") << u"LP=65535"_s << u"LP"_s << u"65535"_s;
    QTest::newRow("port 0") << u"lp=0"_s << u"LP"_s << u"0"_s;
    // The MAC address keeps its mixed case here: "mc" turns into "MC", but "d8" is not turned into
    // "D8". Comparing two spellings is left to sameSettingValue.
    QTest::newRow("MAC") << u"mc=40:d8:55:10:40:0A"_s << u"MC"_s << u"40:d8:55:10:40:0A"_s;
    QTest::newRow("mask") << u"sm=255.255.0.0"_s << u"SM"_s << u"255.255.0.0"_s;
    QTest::newRow("octet too big") << u"gw=10.0.0.256"_s << QString() << QString();
    QTest::newRow("three octets") << u"ds=10.0.0"_s << QString() << QString();
    QTest::newRow("port too high") << u"lp=65536"_s << QString() << QString();
    QTest::newRow("five MAC pairs") << u"mc=40:D8:55:10:40"_s << QString() << QString();
    QTest::newRow("empty value") << u"li="_s << QString() << QString();
    QTest::newRow("unknown code") << u"ip=10.0.0.5"_s << QString() << QString();
    QTest::newRow("version is no setting") << u"vr=1.0"_s << QString() << QString();
    QTest::newRow("no value") << u"li"_s << QString() << QString();
}

void ArgumentsTest::settingValues()
{
    QFETCH(QString, word);
    QFETCH(QString, code);
    QString error;
    const auto value = parseSettingValue(word, &error);
    // These refusals are checked only for having some message; its wording is not fixed by this
    // table.
    if (code.isEmpty()) {
        QVERIFY(!value);
        QVERIFY(!error.isEmpty());
        return;
    }
    QVERIFY2(value, qPrintable(error));
    QCOMPARE(value->code, code);
    QTEST(value->value, "value");
}

// Whether two texts mean the same value depends on the setting's code. Addresses and ports compare
// by number, so "05" equals "5" and "02051" equals "2051"; a MAC ignores letter case; the model
// must match exactly.
void ArgumentsTest::sameSettingValues_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("same");
    QTest::newRow("same address") << u"LI"_s << u"10.0.0.5"_s << u"10.0.0.5"_s << true;
    QTest::newRow("leading zeros") << u"LI"_s << u"10.0.0.05"_s << u"10.0.0.5"_s << true;
    QTest::newRow("other address") << u"GW"_s << u"10.0.0.6"_s << u"10.0.0.5"_s << false;
    QTest::newRow("MAC case") << u"MC"_s << u"40:D8:55:10:40:0A"_s << u"40:d8:55:10:40:0a"_s
                              << true;
    QTest::newRow("port") << u"LP"_s << u"02051"_s << u"2051"_s << true;
    // An answer that is no address at all counts as different, so a plain "OK" is not taken as
    // confirmation of the address that was given.
    QTest::newRow("garbage answer") << u"LI"_s << u"OK"_s << u"10.0.0.5"_s << false;
    QTest::newRow("model exactly") << u"MN"_s << u"vlm-4re-eth"_s << u"VLM-4RE-ETH"_s << false;
}

void ArgumentsTest::sameSettingValues()
{
    QFETCH(QString, code);
    QFETCH(QString, answer);
    QFETCH(QString, given);
    QTEST(sameSettingValue(code, answer, given), "same");
}

// Text is refused if it holds a control character or a character the board's code page cannot
// carry. The empty text is accepted, and so are accented letters and the euro sign.
void ArgumentsTest::rawText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a read") << u"2;52"_s << true;
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("Portuguese") << u"ação"_s << true;
    QTest::newRow("euro sign") << u"€"_s << true;
    // A CR ends a request on the wire, so this one argument would reach the board as two requests,
    // "2;1;" and "2;2;".
    QTest::newRow("CR inside") << u"2;1;\r2;2;"_s << false;
    QTest::newRow("LF") << u"a\nb"_s << false;
    QTest::newRow("tab") << u"a\tb"_s << false;
    QTest::newRow("not in the code page") << u"日本"_s << false;
}

void ArgumentsTest::rawText()
{
    QFETCH(QString, text);
    QString error;
    QTEST(checkRawText(text, &error), "taken");
}

// The calls share one ReplyLines, which keeps an unfinished line between them, so their order is
// part of the test. Each call stands for one read from the port and returns the lines completed by
// it, without their line ends.
void ArgumentsTest::replyLines()
{
    ReplyLines lines;
    QCOMPARE(lines.take("2;1;"), QStringList());
    // The CR alone completes the line: "2;1;" held from the first read plus "0;" gives "2;1;0;"
    // without waiting for an LF.
    QCOMPARE(lines.take("0;\r"), QStringList{u"2;1;0;"_s});
    // The LF at the front belongs to the CR of the read before. It must not produce an empty line
    // ahead of the two real ones.
    QCOMPARE(lines.take("\n2;2;1;\r\n2;3;0;\r\n"), (QStringList{u"2;2;1;"_s, u"2;3;0;"_s}));
    QCOMPARE(lines.take("\r\n\r\n"), QStringList());
    // A run longer than any reply is dropped whole; the line after it is read again.
    QCOMPARE(lines.take(QByteArray(ReplyLines::MaxLine + 10, 'x') + "\r\n2;4;1;\r\n"),
             QStringList{u"2;4;1;"_s});
    // Likewise one that grows too long over two reads; one of the longest length is a line.
    QCOMPARE(lines.take(QByteArray(ReplyLines::MaxLine - 1, 'x')), QStringList());
    // MaxLine - 1 held characters and two more make MaxLine + 1, one too many, so the run is
    // dropped although neither read was too long by itself.
    QCOMPARE(lines.take("xx\r\n2;5;0;\r\n"), QStringList{u"2;5;0;"_s});
    // The same start with a single character added makes exactly MaxLine, which is still a line.
    // The LF with no CR before it ends it as well.
    QCOMPARE(lines.take(QByteArray(ReplyLines::MaxLine - 1, 'y')), QStringList());
    QCOMPARE(lines.take("y\n"), QStringList{QString(ReplyLines::MaxLine, u'y')});
    // The single byte 0xA7 becomes the section sign. Read as UTF-8 a lone 0xA7 would be invalid,
    // so replies must be decoded byte by byte.
    QCOMPARE(lines.take("\xA7\r\n"), QStringList{u"§"_s});
}

// A parameter reply is the code 2, an address and a value, each closed by a semicolon. Anything
// else, including two replies run together or one cut short before its last semicolon, is no
// reply, which the table writes as address 0.
void ArgumentsTest::parameterReplies_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("address"); // 0: no parameter reply
    QTest::addColumn<int>("value");
    QTest::newRow("reply") << u"2;21;1;"_s << 21 << 1;
    QTest::newRow("leading blank") << u" 2;1;1;"_s << 1 << 1;
    QTest::newRow("no final semicolon") << u"2;1;1"_s << 0 << 0;
    QTest::newRow("two replies in one") << u"2;1;1;2;2;0;"_s << 0 << 0;
    QTest::newRow("command acknowledgement") << u"3;3;"_s << 0 << 0;
    QTest::newRow("a write") << u"1;1;1;"_s << 0 << 0;
    QTest::newRow("garbage") << u"~#%&§¿*;@!"_s << 0 << 0;
    QTest::newRow("words") << u"OK;1;1;"_s << 0 << 0;
    QTest::newRow("address not a number") << u"2;x;1;"_s << 0 << 0;
    QTest::newRow("value not a number") << u"2;1;on;"_s << 0 << 0;
    QTest::newRow("empty value") << u"2;1;;"_s << 0 << 0;
    // A dollar sign marks the value as hexadecimal, so "$1" is read as 1 and not refused as text.
    QTest::newRow("hexadecimal value") << u"2;21;$1;"_s << 21 << 1;
}

void ArgumentsTest::parameterReplies()
{
    QFETCH(QString, line);
    QFETCH(int, address);
    const auto reply = parameterReplyIn(line);
    // A missing reply is folded into 0 to match the table's mark for it. The value is compared
    // only when there is a reply to read it from.
    QCOMPARE(reply ? reply->address : 0, address);
    if (reply)
        QTEST(reply->value, "value");
}

// Control characters are written as a backslash, x and two hexadecimal digits, so a board's answer
// cannot drive the terminal it is printed on. Printable characters, accented ones included, pass
// unchanged.
void ArgumentsTest::spelledOut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << u"1.0.7"_s << u"1.0.7"_s;
    QTest::newRow("Portuguese") << u"Memorizados ação"_s << u"Memorizados ação"_s;
    QTest::newRow("escape sequence") << u"\x1b[2J"_s << u"\\x1b[2J"_s;
    QTest::newRow("CR and NUL") << QStringLiteral("a\r\0b") << u"a\\x0d\\x00b"_s;
    QTest::newRow("DEL") << u"\x7f"_s << u"\\x7f"_s;
    // A C1 control such as CSI starts an escape sequence on some terminals all by itself.
    QTest::newRow("C1 CSI") << QString(QChar(0x9B)) + u"31m"_s << u"\\x9b31m"_s;
    QTest::newRow("euro sign stays") << u"€"_s << u"€"_s;
}

void ArgumentsTest::spelledOut()
{
    QFETCH(QString, text);
    // The qualifier is needed: inside this class the plain name finds the test slot, which hides
    // the function of the namespace.
    QTEST(BoardCtl::spelledOut(text), "shown");
}

// An error text marks a line that must be refused, and its step count is then not read. For lines
// that parse, steps is the number of requests the command turns into, one for each address or
// assignment given to get and set.
void ArgumentsTest::commandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error"); // a part of the message; empty: parses
    QTest::addColumn<int>("steps");

    QTest::newRow("get") << QStringList{u"tcp"_s, u"127.0.0.1"_s, u"get"_s, u"1"_s, u"21"_s}
                         << QString() << 2;
    // "all" has to expand to one step per table entry, so the count is taken from the table and
    // follows it when parameters are added.
    QTest::newRow("get all") << QStringList{u"tcp"_s, u"h:2052"_s, u"get"_s, u"all"_s} << QString()
                             << int(BoardProtocol::parameters().size());
    QTest::newRow("set") << QStringList{u"tcp"_s, u"h"_s, u"set"_s, u"1=1"_s, u"53=0"_s}
                         << QString() << 2;
    QTest::newRow("factory") << QStringList{u"tcp"_s, u"h"_s, u"factory"_s} << QString() << 1;
    QTest::newRow("send") << QStringList{u"tcp"_s, u"h"_s, u"send"_s, u"2;52"_s} << QString() << 1;
    QTest::newRow("JSON and a time-out anywhere")
        << QStringList{u"tcp"_s, u"h"_s, u"--json"_s, u"restart"_s, u"--timeout"_s, u"500"_s}
        << QString() << 1;
    QTest::newRow("serial get all") << QStringList{u"serial"_s, u"COM5"_s, u"get"_s, u"all"_s}
                                    << QString() << int(NetworkSettingsProtocol::settings().size());
    QTest::newRow("serial set") << QStringList{u"serial"_s, u"com5"_s, u"set"_s, u"li=10.0.0.5"_s,
                                               u"lp=2051"_s}
                                << QString() << 2;
    QTest::newRow("serial version")
        << QStringList{u"serial"_s, u"COM5"_s, u"version"_s} << QString() << 1;
    // A provision line carries no step list, so its 0 is not compared. Instead the plan path is
    // checked against "plan.csv", which is why the provision rows that parse use that name.
    QTest::newRow("provision") << QStringList{u"provision"_s, u"plan.csv"_s,  u"--jobs"_s,
                                              u"16"_s,        u"--retries"_s, u"0"_s}
                               << QString() << 0;
    QTest::newRow("nothing") << QStringList{} << u"tcp, serial, provision or station"_s << 0;
    QTest::newRow("unknown command") << QStringList{u"ping"_s} << u"\"ping\""_s << 0;
    QTest::newRow("no board") << QStringList{u"tcp"_s} << u"HOST[:PORT]"_s << 0;
    QTest::newRow("no verb") << QStringList{u"tcp"_s, u"h"_s} << u"needs a command"_s << 0;
    QTest::newRow("unknown verb") << QStringList{u"tcp"_s, u"h"_s, u"read"_s, u"1"_s}
                                  << u"\"read\""_s << 0;
    QTest::newRow("get nothing") << QStringList{u"tcp"_s, u"h"_s, u"get"_s} << u"get needs"_s << 0;
    QTest::newRow("unknown address")
        << QStringList{u"tcp"_s, u"h"_s, u"get"_s, u"1"_s, u"99"_s} << u"\"99\""_s << 0;
    QTest::newRow("value out of range")
        << QStringList{u"tcp"_s, u"h"_s, u"set"_s, u"53=2"_s} << u"parameter 53"_s << 0;
    QTest::newRow("factory with words")
        << QStringList{u"tcp"_s, u"h"_s, u"factory"_s, u"now"_s} << u"\"now\""_s << 0;
    QTest::newRow("send two words")
        << QStringList{u"tcp"_s, u"h"_s, u"send"_s, u"2;1;"_s, u"2;2;"_s} << u"one argument"_s << 0;
    // The CR is expected in its spelled-out form, so the message itself does not break the console
    // line.
    QTest::newRow("send a CR") << QStringList{u"tcp"_s, u"h"_s, u"send"_s, u"2;1;\r2;2;"_s}
                               << u"\\x0d"_s << 0;
    QTest::newRow("bad port") << QStringList{u"tcp"_s, u"h:99999"_s, u"get"_s, u"1"_s} << u"65535"_s
                              << 0;
    QTest::newRow("bad COM") << QStringList{u"serial"_s, u"ttyS0"_s, u"get"_s, u"li"_s}
                             << u"COM1 to COM256"_s << 0;
    QTest::newRow("bad setting") << QStringList{u"serial"_s, u"COM5"_s, u"set"_s, u"li=1.2.3"_s}
                                 << u"IPv4"_s << 0;
    QTest::newRow("jobs outside provision")
        << QStringList{u"tcp"_s, u"h"_s, u"get"_s, u"1"_s, u"--jobs"_s, u"4"_s}
        << u"provision only"_s << 0;
    QTest::newRow("time-out 0") << QStringList{u"--timeout"_s, u"0"_s,   u"tcp"_s,
                                               u"h"_s,         u"get"_s, u"1"_s}
                                << u"--timeout"_s << 0;
    QTest::newRow("too many retries")
        << QStringList{u"provision"_s, u"p.csv"_s, u"--retries"_s, u"11"_s} << u"--retries"_s << 0;
    QTest::newRow("two plans") << QStringList{u"provision"_s, u"a.csv"_s, u"b.csv"_s}
                               << u"one plan"_s << 0;
    QTest::newRow("unknown option") << QStringList{u"--fast"_s} << u"fast"_s << 0;
    QTest::newRow("--wait without a restart")
        << QStringList{u"tcp"_s, u"h"_s, u"--wait"_s, u"get"_s, u"1"_s} << u"--wait"_s << 0;
    // The optional time of --wait is attached with an equals sign; further down the option also
    // stands bare after restart. Without a restart both forms are refused, on the TCP and the
    // serial side alike.
    QTest::newRow("--wait on the serial side without a restart")
        << QStringList{u"serial"_s, u"COM5"_s, u"version"_s, u"--wait=500"_s} << u"--wait"_s << 0;
    QTest::newRow("--report without a plan")
        << QStringList{u"tcp"_s, u"h"_s, u"--report"_s, u"r"_s, u"get"_s, u"1"_s}
        << u"--report is for provision and station only."_s << 0;
    QTest::newRow("--only with no name")
        << QStringList{u"provision"_s, u"p.csv"_s, u"--only"_s, u""_s} << u"--only needs"_s << 0;
    // Splitting ",," leaves no names, so it is refused like an empty list instead of selecting
    // nothing.
    QTest::newRow("--only with commas alone")
        << QStringList{u"provision"_s, u"p.csv"_s, u"--only"_s, u",,"_s} << u"--only needs"_s << 0;
    QTest::newRow("--resume from standard input")
        << QStringList{u"provision"_s, u"p.csv"_s, u"--resume"_s, u"-"_s} << u"--resume"_s << 0;
    // "-" is accepted for --report, which writes, whereas the row above refuses it for --resume.
    QTest::newRow("--report to standard output")
        << QStringList{u"provision"_s, u"plan.csv"_s, u"--report"_s, u"-"_s} << QString() << 0;
    QTest::newRow("a line end in a host")
        << QStringList{u"tcp"_s, u"h\n"_s, u"get"_s, u"1"_s} << u"\\x0a"_s << 0;
    QTest::newRow("restart, waiting")
        << QStringList{u"tcp"_s, u"h"_s, u"restart"_s, u"--wait"_s} << QString() << 1;
    QTest::newRow("serial restart, waiting")
        << QStringList{u"serial"_s, u"COM5"_s, u"restart"_s, u"--wait=500"_s} << QString() << 1;
}

// The rows cover two sources of error: values that are out of range or not a number, and options
// that are unknown or lack their value. Both must end in the same short form.
void ArgumentsTest::stopsInTwoLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("--jobs 0") << QStringList{u"provision"_s, u"p.csv"_s, u"--jobs"_s, u"0"_s}
                              << u"--jobs"_s;
    QTest::newRow("--timeout abc")
        << QStringList{u"tcp"_s, u"h"_s, u"get"_s, u"1"_s, u"--timeout"_s, u"abc"_s}
        << u"\"abc\""_s;
    QTest::newRow("unknown option") << QStringList{u"--fast"_s} << u"fast"_s;
    QTest::newRow("option without its value") << QStringList{u"--jobs"_s} << u"jobs"_s;
}

void ArgumentsTest::stopsInTwoLines()
{
    // The message, and one line that points to the help, never the whole help.
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    UsageStop stop;
    QVERIFY(!parseCommandLine(arguments, &stop));
    QVERIFY2(stop.message.contains(message), qPrintable(stop.message));
    // The output is compared whole, not searched, so any extra line of help added to an error
    // fails here.
    QCOMPARE(stop.output, u"Try 'velmora-boardctl --help'.\n"_s);
}

void ArgumentsTest::helpAll()
{
    // Handled as help: printed, and nothing run.
    UsageStop stop;
    // Help wins over the valid command that follows it: no invocation comes back, so the caller
    // has nothing to run.
    QVERIFY(
        !parseCommandLine({u"--help-all"_s, u"tcp"_s, u"127.0.0.1"_s, u"get"_s, u"1"_s}, &stop));
    // An empty message is what tells help from an error, since in both cases nothing is returned
    // and the text to print is in output.
    QVERIFY(stop.message.isEmpty());
    QVERIFY(stop.output.contains(u"Commands:"_s));
}

// The blanks around words such as " get " and " send " keep them from matching inside longer
// words. The options show the split between commands: --jobs belongs to provision, --mac-block to
// station and --wait to tcp and serial.
void ArgumentsTest::commandHelp_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("shown");  // options and verbs the command's help names
    QTest::addColumn<QStringList>("hidden"); // and those it leaves to other commands
    QTest::newRow("tcp") << QStringList{u"tcp"_s, u"--help"_s}
                         << QStringList{u"--wait"_s, u"--timeout"_s, u" send TEXT "_s,
                                        u"Parameter addresses:"_s}
                         << QStringList{u"--jobs"_s, u"--serial"_s, u"COMn version"_s,
                                        u"Setting codes:"_s, u"provision PLAN"_s};
    // Help is recognized at any position, here after the port and a verb that still lacks its
    // codes. The missing codes must not turn the request for help into an error.
    QTest::newRow("serial, after its verb")
        << QStringList{u"serial"_s, u"COM3"_s, u"get"_s, u"-h"_s}
        << QStringList{u"--wait"_s, u"COMn version"_s, u"Setting codes:"_s}
        << QStringList{u"--report"_s, u" send "_s, u"Parameter addresses:"_s};
    QTest::newRow("provision") << QStringList{u"provision"_s, u"--help"_s}
                               << QStringList{u"--jobs"_s, u"--resume"_s, u"provision PLAN"_s}
                               << QStringList{u"--wait"_s, u"--mac-block"_s, u" get "_s};
    QTest::newRow("station") << QStringList{u"station"_s, u"--help-all"_s}
                             << QStringList{u"--mac-block"_s, u"--report"_s, u"--serial"_s}
                             << QStringList{u"--jobs"_s, u"--resume"_s, u"--wait"_s};
}

void ArgumentsTest::commandHelp()
{
    // The command's own help, printed as --help is, with only what that command takes.
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    UsageStop stop;
    QVERIFY(!parseCommandLine(arguments, &stop));
    QVERIFY2(stop.message.isEmpty(), qPrintable(stop.message));
    // The usage line has to name the command that was asked about, which is the first argument in
    // each row.
    QVERIFY2(stop.output.startsWith(u"Usage: velmora-boardctl [options] "_s + arguments.front()),
             qPrintable(stop.output));
    for (const QString &text : shown)
        QVERIFY2(stop.output.contains(text), qPrintable(text + u" missing:\n"_s + stop.output));
    // The search runs over the full text, so a hidden option fails the test even when it is merely
    // mentioned in another option's description.
    for (const QString &text : hidden)
        QVERIFY2(!stop.output.contains(text), qPrintable(text + u" shown:\n"_s + stop.output));
}

void ArgumentsTest::versionSpellings()
{
    // Both letter cases of the short option are accepted. Like help, the version comes back as
    // output with an empty message and no invocation.
    for (const QString &option : {u"-v"_s, u"-V"_s, u"--version"_s}) {
        UsageStop stop;
        QVERIFY2(!parseCommandLine({option}, &stop), qPrintable(option));
        QVERIFY2(stop.message.isEmpty(), qPrintable(stop.message));
        QVERIFY2(stop.output.startsWith(u"velmora-boardctl "_s), qPrintable(stop.output));
    }
}

void ArgumentsTest::helpFitsAConsoleLine_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("--help") << u"--help"_s;
    QTest::newRow("--help-all") << u"--help-all"_s;
    QTest::newRow("tcp --help") << u"tcp --help"_s;
    QTest::newRow("serial --help") << u"serial --help"_s;
    QTest::newRow("provision --help") << u"provision --help"_s;
    QTest::newRow("station --help") << u"station --help"_s;
}

void ArgumentsTest::helpFitsAConsoleLine()
{
    // An 80-column console breaks a longer line wherever the 80th column falls, mid-word; one of
    // exactly 80 leaves an empty line after it on Windows.
    QFETCH(QString, option);
    UsageStop stop;
    // The row's text is cut at its blank into separate arguments: "tcp --help" becomes "tcp" and
    // "--help".
    QVERIFY(!parseCommandLine(option.split(u' '), &stop));
    QVERIFY(stop.message.isEmpty());
    const QStringList lines = stop.output.split(u'\n');
    // Guards the loop below, which would pass without checking anything if the help came out
    // empty.
    QVERIFY(lines.size() > 20);
    for (const QString &line : lines)
        QVERIFY2(line.size() < 80, qPrintable(u"%1 columns: %2"_s.arg(line.size()).arg(line)));
    // The program as it is typed, whatever path started it.
    QVERIFY2(lines.first().startsWith(u"Usage: velmora-boardctl [options]"_s),
             qPrintable(lines.first()));
}

// The table mixes refused and accepted lines; refused ones end at the return, and the others are
// told apart by the type of invocation they produced.
void ArgumentsTest::commandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(int, steps);
    UsageStop stop;
    const auto parsed = parseCommandLine(arguments, &stop);
    if (!error.isEmpty()) {
        QVERIFY(!parsed);
        QVERIFY2(stop.message.contains(error), qPrintable(stop.message));
        return;
    }
    QVERIFY2(parsed, qPrintable(stop.message));
    // The variant's type shows which command was recognized. std::get throws if it holds something
    // other than a provision invocation, so a line parsed as the wrong command cannot slip through
    // the last branch.
    const auto &command = parsed->command;
    if (const auto *tcp = std::get_if<TcpInvocation>(&command))
        QCOMPARE(tcp->steps.size(), steps);
    else if (const auto *serial = std::get_if<SerialInvocation>(&command))
        QCOMPARE(serial->steps.size(), steps);
    else
        QCOMPARE(std::get<ProvisionInvocation>(command).planPath, u"plan.csv"_s);
}

void ArgumentsTest::readmeExamplesParse()
{
    // Each example of the README's client section, pasted into a shell as it stands, is one
    // command line the client takes: no "|" a shell would read as a pipe, no "<" or ">".
    QFile readme(QStringLiteral(VBT_README));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype start = text.indexOf(u"## From the command line"_s);
    QVERIFY(start >= 0);
    const qsizetype block = text.indexOf(u"```sh\n"_s, start);
    // The search starts 6 characters on, past the opening fence and its line end, or it would find
    // that same fence again. If the block is at 100 and the end at 300, the examples are the 194
    // characters from 106.
    const qsizetype end = text.indexOf(u"```"_s, block + 6);
    // indexOf gives -1 for a fence that is not found, so this stops before such a position is used
    // to cut the text.
    QVERIFY(block > 0 && end > block);
    int examples = 0;
    for (const QString &line : text.mid(block + 6, end - block - 6).split(u'\n')) {
        if (!line.startsWith(u"velmora-boardctl "_s))
            continue;
        // A shell's words: split at spaces outside double quotes, up to a comment.
        QStringList words;
        QString word;
        bool quoted = false;
        // Kept apart from word being empty, because a pair of quotes with nothing between them is
        // still an argument. It also lets a "#" in the middle of a word stand for itself.
        bool inWord = false;
        for (const QChar c : line) {
            if (c == u'"') {
                quoted = !quoted;
                inWord = true;
            } else if (!quoted && c == u'#' && !inWord) {
                break;
            } else if (!quoted && c == u' ') {
                // Several blanks in a row add no empty words, because the first one already ends
                // the word.
                if (inWord)
                    words << word;
                word.clear();
                inWord = false;
            } else {
                // Outside quotes these characters mean something to a shell. An example with send
                // 2;52 fails here, while send "2;52" passes and yields the word 2;52.
                QVERIFY2(quoted || (c != u'|' && c != u'<' && c != u'>' && c != u';' && c != u'&'),
                         qPrintable(line));
                word += c;
                inWord = true;
            }
        }
        // The last word has no blank after it to end it, so it is added here.
        if (inWord)
            words << word;
        UsageStop stop;
        // The first word is the program's name, which the parser does not expect. An example that
        // asks for help would fail too, since help returns no invocation.
        QVERIFY2(parseCommandLine(words.mid(1), &stop), qPrintable(line + u": "_s + stop.message));
        ++examples;
    }
    // Without this the test would pass on a block whose lines no longer start with the program's
    // name.
    QVERIFY(examples > 0);
}

// Runs the slots under a QCoreApplication, so no display is needed. The include after it supplies
// the meta-object code that a Q_OBJECT class defined in a .cpp file needs.
QTEST_GUILESS_MAIN(ArgumentsTest)
#include "tst_arguments.moc"
