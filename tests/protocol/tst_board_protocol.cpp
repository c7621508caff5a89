// The board command protocol's pure parts: message texts, reply reading and clamping.
#include "protocol/board_protocol.h"
#include "protocol/failure.h"

#include <QTest>

#include <algorithm>

using namespace BoardProtocol;

// Holds fixed tables of inputs and expected results against the protocol functions, and checks the
// parameter table against itself. Qt Test calls each slot ending in _data first, then its namesake
// once per row, where QFETCH picks up the columns by name and type. The slots share no state, so
// none depends on another having run.
class BoardProtocolTest : public QObject
{
    Q_OBJECT

private slots:
    void parameterTable();
    void messages_data();
    void messages();
    void readsReplies_data();
    void readsReplies();
    void selection_data();
    void selection();
};

void BoardProtocolTest::parameterTable()
{
    // Each address is one parameter's, found by it; the addresses themselves are pinned values.
    int highest = 0;
    // Comparing pointers asks for the table's own element, not an equal copy. Two parameters with
    // one address would fail here, as the lookup can return only one of them.
    for (const Parameter &p : parameters()) {
        QCOMPARE(parameterAt(p.address), &p);
        highest = std::max(highest, p.address);
    }
    QCOMPARE(parameterAt(highest + 1), nullptr);
    QCOMPARE(parameterAt(0), nullptr);
    // Each page holds an upper row, a lower one or both, never two in one place, and a factory
    // value is one of the items. (That the documented pages hold both is a pinned value.)
    QList<int> rowsOnPage(int(pages().size()), 0);
    for (const Parameter &p : parameters()) {
        QVERIFY(p.page >= 0 && p.page < int(pages().size()));
        QVERIFY(p.row == 0 || p.row == 1);
        // An upper row adds 1 and a lower one 10, so the sum tells the cases apart: 11 is one of
        // each, 2 is two upper rows, 20 two lower ones and 0 an empty page.
        rowsOnPage[p.page] += p.row == 0 ? 1 : 10;
        QVERIFY(p.factoryValue >= 0 && p.factoryValue < p.items.size());
    }
    for (int rows : rowsOnPage)
        QVERIFY2(rows == 1 || rows == 10 || rows == 11, qPrintable(QString::number(rows)));
}

void BoardProtocolTest::messages_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    QTest::newRow("write") << writeRequest(21, 1) << u"1;21;1;"_qs;
    QTest::newRow("write no selection") << writeRequest(1, -1) << u"1;1;-1;"_qs;
    QTest::newRow("read") << readRequest(4) << u"2;4;"_qs;
    QTest::newRow("read 53") << readRequest(53) << u"2;53;"_qs;
    QTest::newRow("read 52") << readRequest(52) << u"2;52;"_qs;
    QTest::newRow("factory") << restoreFactoryParameters() << u"3;3;"_qs;
    QTest::newRow("restart") << restartBoard() << u"3;1;"_qs;
}

void BoardProtocolTest::messages()
{
    QFETCH(QString, message);
    QFETCH(QString, expected);
    QCOMPARE(message, expected);
}

// The failure column holds just the quoted field; empty means that no failure is expected. In rows
// without a reply, address and value are fillers that are not compared.
void BoardProtocolTest::readsReplies_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<bool>("isReply");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("failure");
    QTest::newRow("reply") << u"2;21;1;"_qs << true << 21 << 1 << QString();
    QTest::newRow("trailing CR LF ignored") << u"2;1;1;\r\n"_qs << true << 1 << 1 << QString();
    QTest::newRow("second reply ignored") << u"2;1;1;2;2;1;"_qs << true << 1 << 1 << QString();
    QTest::newRow("negative value") << u"2;1;-5;"_qs << true << 1 << -5 << QString();
    // $15 is hexadecimal, 1 * 16 + 5 = 21, and blanks before a field are allowed.
    QTest::newRow("hex and blanks") << u" 2; $15; 0x1;"_qs << true << 21 << 1 << QString();
    QTest::newRow("type 1") << u"1;1;1;"_qs << false << 0 << 0 << QString();
    // x is no number, yet no failure is raised: a type of 3 ends the reading before the second
    // field is converted.
    QTest::newRow("type 3 stops before the rest") << u"3;x;"_qs << false << 0 << 0 << QString();
    // The last field counts only when a semicolon closes it; without one it reads as empty, hence
    // the '' rather than a value of 1.
    QTest::newRow("no closing semicolon") << u"2;1;1"_qs << false << 0 << 0 << u"''"_qs;
    QTest::newRow("empty block") << QString() << false << 0 << 0 << u"''"_qs;
    QTest::newRow("CR LF only") << u"\r\n"_qs << false << 0 << 0 << u"''"_qs;
    QTest::newRow("text without semicolon") << u"hello"_qs << false << 0 << 0 << u"''"_qs;
    QTest::newRow("OK") << u"OK;1;1;"_qs << false << 0 << 0 << u"'OK'"_qs;
    QTest::newRow("leading CR LF") << u"\r\n2;1;1;"_qs << false << 0 << 0 << u"'\r\n2'"_qs;
    QTest::newRow("bad address") << u"2;a;1;"_qs << false << 0 << 0 << u"'a'"_qs;
    QTest::newRow("bad value") << u"2;1;1x;"_qs << false << 0 << 0 << u"'1x'"_qs;
}

void BoardProtocolTest::readsReplies()
{
    QFETCH(QString, block);
    QFETCH(bool, isReply);
    QFETCH(int, address);
    QFETCH(int, value);
    QFETCH(QString, failure);
    try {
        const auto reply = readReply(block);
        QVERIFY2(failure.isEmpty(), "no failure raised");
        QCOMPARE(reply.has_value(), isReply);
        if (reply) {
            QCOMPARE(reply->address, address);
            QCOMPARE(reply->value, value);
        }
    } catch (const Failure &f) {
        // Also catches a failure in a row that expects none: the failure column is empty there, so
        // the expected text lacks the quoted field and the comparison fails.
        QCOMPARE(f.text(), failure + u" is not a valid integer value"_qs);
    }
}

// The result stays within -1 to items - 1: 7 among 3 items gives 2, and -5 gives -1.
void BoardProtocolTest::selection_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("selection");
    QTest::newRow("in range") << 1 << 2 << 1;
    QTest::newRow("past the end") << 7 << 3 << 2;
    QTest::newRow("at the end") << 2 << 2 << 1;
    QTest::newRow("largest") << 2147483647 << 2 << 1;
    QTest::newRow("minus one") << -1 << 2 << -1;
    QTest::newRow("below minus one") << -5 << 2 << -1;
    QTest::newRow("smallest") << int(-2147483647 - 1) << 3 << -1;
}

void BoardProtocolTest::selection()
{
    QFETCH(int, value);
    QFETCH(int, items);
    QFETCH(int, selection);
    QCOMPARE(selectionFor(value, items), selection);
}

QTEST_APPLESS_MAIN(BoardProtocolTest)
#include "tst_board_protocol.moc"
