// The reply-code lookup and the values the replies carry into the settings fields.
#include "protocol/network_settings_protocol.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace Protocol = NetworkSettingsProtocol;

// Checks how a board's reply line becomes a change to a settings field, and which values a setting
// may hold. replyIndex() gives the code's place in the reply table, counted from 1, with 0 for no
// match; fieldUpdateFor() yields a field and value only where that place belongs to a setting.
// replyLine() trims received text to its first CR, and isValidValue() judges a value by its kind.
// The settings test ties the tables together by sending each default value through the reply
// lookup.
Q_DECLARE_METATYPE(NetworkSettingsProtocol::ValueKind)

class TestNetworkSettingsProtocol : public QObject
{
    Q_OBJECT

private slots:
    void readsReplies_data();
    void readsReplies();
    void takesReplyLinesUpToTheirFirstCr_data();
    void takesReplyLinesUpToTheirFirstCr();
    void settingsTable();
    void validatesValues_data();
    void validatesValues();
};

void TestNetworkSettingsProtocol::readsReplies_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("fills"); // the code of the setting whose field it fills, if any
    // Compared only where fills is not empty; in the other rows it is a placeholder.
    QTest::addColumn<QString>("value");

    // The twelve codes at their own places.
    QTest::newRow("MC") << u"MC40:D8:55:10:40:01\r"_s << 1 << u"MC"_s << u"40:D8:55:10:40:01"_s;
    QTest::newRow("VR") << u"VR1.0.3\r"_s << 2 << QString() << u""_s;
    QTest::newRow("MN") << u"MNPlaca 4 Saidas\r"_s << 3 << QString() << u""_s;
    QTest::newRow("IM") << u"IM1\r"_s << 4 << QString() << u""_s;
    QTest::newRow("OP") << u"OP1\r"_s << 5 << QString() << u""_s;
    QTest::newRow("LI") << u"LI10.0.0.7\r"_s << 6 << u"LI"_s << u"10.0.0.7"_s;
    QTest::newRow("SM") << u"SM255.255.0.0\r"_s << 7 << u"SM"_s << u"255.255.0.0"_s;
    QTest::newRow("GW") << u"GW10.0.0.1\r"_s << 8 << u"GW"_s << u"10.0.0.1"_s;
    QTest::newRow("DS") << u"DS1.1.1.1\r"_s << 9 << u"DS"_s << u"1.1.1.1"_s;
    QTest::newRow("LP") << u"LP2052\r"_s << 10 << u"LP"_s << u"2052"_s;
    QTest::newRow("RP") << u"RP1\r"_s << 11 << QString() << u""_s;
    QTest::newRow("RH") << u"RH1\r"_s << 12 << QString() << u""_s;

    // Codes that straddle two entries select the one whose second letter they begin with.
    QTest::newRow("CV") << u"CVx\r"_s << 1 << u"MC"_s << u"x"_s;
    // The results fit a search through the codes written end to end, MCVRMNIMOP and so on: RM is
    // found at offset 3, and 3 / 2 + 1 = 2 is the place of VR.
    QTest::newRow("RM") << u"RMx\r"_s << 2 << QString() << u""_s;
    QTest::newRow("NI") << u"NIx\r"_s << 3 << QString() << u""_s;
    QTest::newRow("MO") << u"MOx\r"_s << 4 << QString() << u""_s;
    QTest::newRow("PL") << u"PLx\r"_s << 5 << QString() << u""_s;
    QTest::newRow("IS") << u"IS10.1.1.1\r"_s << 6 << u"LI"_s << u"10.1.1.1"_s;
    QTest::newRow("MG") << u"MGx\r"_s << 7 << u"SM"_s << u"x"_s;
    QTest::newRow("WD") << u"WDx\r"_s << 8 << u"GW"_s << u"x"_s;
    QTest::newRow("SL") << u"SLx\r"_s << 9 << u"DS"_s << u"x"_s;
    // PR occurs at offset 19, across LP and RP, and again at 21, across RP and RH. The first gives
    // 19 / 2 + 1 = 10; the second would give 11, which fills no field.
    QTest::newRow("PR, first of its two places") << u"PR2053\r"_s << 10 << u"LP"_s << u"2053"_s;

    // Lines that change nothing.
    QTest::newRow("lower case") << u"li10.0.0.7\r"_s << 0 << QString() << u""_s;
    QTest::newRow("mixed case") << u"Li10.0.0.7\r"_s << 0 << QString() << u""_s;
    QTest::newRow("not in the table") << u"FR\r"_s << 0 << QString() << u""_s;
    QTest::newRow("lone CR") << u"\r"_s << 0 << QString() << u""_s;
    QTest::newRow("one letter and CR") << u"M\r"_s << 0 << QString() << u""_s;
    // M occurs in the table, so a plain substring search would match it; a code has to be two
    // characters to count. The same goes for the empty line, which such a search finds at offset
    // 0.
    QTest::newRow("one letter without CR") << u"M"_s << 0 << QString() << u""_s;
    QTest::newRow("empty line") << u""_s << 0 << QString() << u""_s;

    // Values reach the field as they came.
    QTest::newRow("code alone empties the field") << u"LI\r"_s << 6 << u"LI"_s << u""_s;
    // An empty value is still an update: the field is cleared, unlike the rows above, where there
    // is no update at all.
    QTest::newRow("code alone without CR") << u"LI"_s << 6 << u"LI"_s << u""_s;
    QTest::newRow("value with spaces")
        << u"LI 10.0.0.7  x\r"_s << 6 << u"LI"_s << u" 10.0.0.7  x"_s;
    QTest::newRow("value without CR") << u"GW10.0.0.1"_s << 8 << u"GW"_s << u"10.0.0.1"_s;
    QTest::newRow("value with other characters")
        << u"DS\t;<b>&amp;\r"_s << 9 << u"DS"_s << u"\t;<b>&amp;"_s;
}

void TestNetworkSettingsProtocol::readsReplies()
{
    QFETCH(QString, line);
    QFETCH(int, index);
    QFETCH(QString, fills);
    QFETCH(QString, value);

    QCOMPARE(Protocol::replyIndex(line), index);
    const auto update = Protocol::fieldUpdateFor(line);
    if (fills.isEmpty()) {
        QVERIFY(!update.has_value());
    } else {
        QVERIFY(update.has_value());
        // The expected field comes from fills, not from the line's own code: CVx has to reach the
        // MC field. The lookup result is dereferenced unchecked, and it is null for a command's
        // code, so fills may name only settings.
        QCOMPARE(update->field, Protocol::fieldOf(*Protocol::settingWithCode(fills)));
        QCOMPARE(update->value, value);
    }
}

void TestNetworkSettingsProtocol::takesReplyLinesUpToTheirFirstCr_data()
{
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("line");
    QTest::newRow("reply with its CR") << u"LI10.0.0.1\r"_s << u"LI10.0.0.1\r"_s;
    QTest::newRow("no CR: the whole line") << u"GW10.0.0.254"_s << u"GW10.0.0.254"_s;
    // The CR ends the line and stays in it; what follows, here 8.8, is dropped.
    QTest::newRow("CR in the middle") << u"DS8.8\r8.8"_s << u"DS8.8\r"_s;
    QTest::newRow("two CRs") << u"LP1\r\r"_s << u"LP1\r"_s;
    QTest::newRow("lone CR") << u"\r"_s << u"\r"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestNetworkSettingsProtocol::takesReplyLinesUpToTheirFirstCr()
{
    QFETCH(QString, received);
    QFETCH(QString, line);
    QCOMPARE(Protocol::replyLine(received), line);
}

void TestNetworkSettingsProtocol::settingsTable()
{
    // Every setting's reply code is the board's: its field is reached through the reply table.
    // Fields are numbered from the top, one per setting, none shared.
    int field = 0;
    for (const Protocol::Setting &setting : Protocol::settings()) {
        // Counts up once per setting, so fields must run 1, 2, 3 in table order; a reordered or
        // shared field fails here.
        QCOMPARE(Protocol::fieldOf(setting), ++field);
        // Compares addresses: the lookup has to return the table's own entry, which is why the
        // loop binds by reference.
        QCOMPARE(Protocol::settingWithCode(setting.code), &setting);
        const auto update = Protocol::fieldUpdateFor(setting.code + setting.defaultText + u'\r');
        QVERIFY2(update.has_value(), qPrintable(setting.code));
        QCOMPARE(update->field, field);
        QVERIFY(Protocol::isValidValue(setting.kind, setting.defaultText));
    }
    // A command is no setting, and its reply fills no field.
    for (const Protocol::Command &command : Protocol::commands()) {
        QCOMPARE(Protocol::settingWithCode(command.code), nullptr);
        // The 1 gives the command's reply a value, so a missing update cannot be put down to an
        // empty one.
        QVERIFY2(!Protocol::fieldUpdateFor(command.code + u"1\r"_s), qPrintable(command.code));
    }
}

void TestNetworkSettingsProtocol::validatesValues_data()
{
    using Kind = Protocol::ValueKind;
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("valid");
    QTest::newRow("ip") << Kind::Ipv4Address << u"10.0.0.7"_s << true;
    QTest::newRow("ip all 255") << Kind::Ipv4Address << u"255.255.255.255"_s << true;
    QTest::newRow("ip part past 255") << Kind::Ipv4Address << u"10.0.0.256"_s << false;
    QTest::newRow("ip three parts") << Kind::Ipv4Address << u"10.0.7"_s << false;
    QTest::newRow("ip trailing dot") << Kind::Ipv4Address << u"10.0.0.7."_s << false;
    QTest::newRow("ip blank") << Kind::Ipv4Address << u" 10.0.0.7"_s << false;
    // U+0661 is the Arabic-Indic digit one: a digit to Unicode-aware checks, but not one of ASCII
    // 0 to 9.
    QTest::newRow("ip other digits") << Kind::Ipv4Address << u"10.0.0.\u0661"_s << false;
    QTest::newRow("port 0") << Kind::Port << u"0"_s << true;
    QTest::newRow("port 65535") << Kind::Port << u"65535"_s << true;
    QTest::newRow("port 65536") << Kind::Port << u"65536"_s << false;
    // QString's own number parsing accepts a leading plus sign, so converting and checking the
    // range would not reject this.
    QTest::newRow("port sign") << Kind::Port << u"+80"_s << false;
    QTest::newRow("port empty") << Kind::Port << u""_s << false;
    QTest::newRow("mac") << Kind::MacAddress << u"40:d8:55:10:40:0A"_s << true;
    QTest::newRow("mac five pairs") << Kind::MacAddress << u"40:D8:55:10:40"_s << false;
    QTest::newRow("mac dashes") << Kind::MacAddress << u"40-D8-55-10-40-00"_s << false;
    QTest::newRow("mac not hex") << Kind::MacAddress << u"40:D8:55:10:40:0G"_s << false;
    // A line end after a value would go out onto the serial link with it.
    QTest::newRow("ip then LF") << Kind::Ipv4Address << u"10.0.0.1\n"_s << false;
    // A regular expression closed with $ also matches before a final newline, so it would let
    // these LF rows through.
    QTest::newRow("port then LF") << Kind::Port << u"2051\n"_s << false;
    QTest::newRow("mac then LF") << Kind::MacAddress << u"40:D8:55:10:40:00\n"_s << false;
}

void TestNetworkSettingsProtocol::validatesValues()
{
    QFETCH(Protocol::ValueKind, kind);
    QFETCH(QString, value);
    QFETCH(bool, valid);
    QCOMPARE(Protocol::isValidValue(kind, value), valid);
}

QTEST_APPLESS_MAIN(TestNetworkSettingsProtocol)
#include "tst_network_settings_protocol.moc"
