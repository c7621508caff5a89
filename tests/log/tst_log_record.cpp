// The traffic log's record: every entry whole and in order whatever its characters, the oldest
// dropped first and counted, and little memory an entry.
#include "log/log_record.h"

#include "tests/support/process_gauges.h"

#include <QList>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One entry as a test reads it back. The defaulted equality compares time and text together, so an
// entry with the right text but another entry's time still fails.
struct Logged
{
    qint64 at;
    QString text;
    bool operator==(const Logged &other) const = default;
};

// Copies the record out in the order forEach visits it, so comparing the result with an expected
// list checks order as well as content.
QList<Logged> entries(const LogRecord &record)
{
    QList<Logged> all;
    record.forEach([&all](qint64 at, const QString &text) { all.append({at, text}); });
    return all;
}

} // namespace

namespace QTest {
// Lets a failed QCOMPARE print the time and text of the entries that differ; Qt Test frees the
// returned string.
template <> char *toString(const Logged &logged)
{
    return QTest::toString(u"%1 %2"_s.arg(logged.at).arg(logged.text));
}
} // namespace QTest

// Each test builds its own LogRecord, so no state passes from one to the next.
class LogRecordTest : public QObject
{
    Q_OBJECT

private slots:
    void keepsEntriesWholeAndInOrder_data();
    void keepsEntriesWholeAndInOrder();
    void dropsTheOldestFirst();
    void dropsForCharactersToo();
    void clearingForgetsTheDroppedToo();
    void anEntryCostsLittleMemory();
};

void LogRecordTest::keepsEntriesWholeAndInOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << u"[Rx] 2;1;1;"_s;
    QTest::newRow("empty") << QString();
    // A NUL stands inside this text, so the length has to come from the array, less its
    // terminator; reading up to the first NUL would cut the row to "[Rx] ".
    static constexpr char16_t controls[] = u"[Rx] \0\a\x1b[31m\x7f\r\n2;2;0;\r\n";
    QTest::newRow("controls and line ends")
        << QStringView(controls, std::size(controls) - 1).toString();
    QTest::newRow("every one-byte character") << [] {
        QString all;
        for (char16_t c = 0; c < 0x100; ++c)
            all.append(QChar(c));
        return all;
    }();
    QTest::newRow("Windows-1252 beyond Latin-1") << u"[Rx] \u20AC\u201C\u2122\u0178"_s;
    // Each of these characters takes two UTF-16 units, and characters() is expected to count
    // units, as QString::size() does.
    QTest::newRow("surrogate pairs") << u"[Tx] \U0001F600\U0001F680"_s;
    QTest::newRow("long") << u"[Rx] "_s + u"0123456789"_s.repeated(10000);
}

void LogRecordTest::keepsEntriesWholeAndInOrder()
{
    QFETCH(QString, text);
    LogRecord record;
    record.append(1, u"[Tx] before"_s, 1);
    // The block count is the caller's word: 3 is passed for every row, even the empty text, and
    // the total below must be 1 + 3 + 1.
    record.append(2, text, 3);
    record.append(3, u"[Rx] after \u00E9"_s, 1);
    const QList<Logged> expected = {{1, u"[Tx] before"_s}, {2, text}, {3, u"[Rx] after \u00E9"_s}};
    QCOMPARE(entries(record), expected);
    QCOMPARE(record.size(), 3);
    QCOMPARE(record.blocks(), 5);
    QCOMPARE(record.characters(), 11 + text.size() + 12);
}

void LogRecordTest::dropsTheOldestFirst()
{
    LogRecord record;
    for (int i = 0; i < 10; ++i)
        record.append(100 + i, u"entry %1"_s.arg(i), 2);
    // The result counts blocks, not entries: 20 blocks against a limit of 10 lose entries 100 to
    // 104.
    QCOMPARE(record.dropOldestBeyond(10, 1000), 10); // five entries of two blocks each
    QCOMPARE(record.size(), 5);
    QCOMPARE(record.blocks(), 10);
    QCOMPARE(record.droppedEntries(), 5);
    QCOMPARE(record.lastDroppedAtMs(), 104);
    QCOMPARE(entries(record).first(), (Logged{105, u"entry 5"_s}));
    QCOMPARE(entries(record).last(), (Logged{109, u"entry 9"_s}));
    QCOMPARE(record.dropOldestBeyond(10, 1000), 0); // already within
    // Entries after a drop still read back whole, narrow and wide alike.
    record.append(110, u"wide \u20AC"_s, 1);
    record.append(111, u"narrow"_s, 1);
    // The five old entries hold 10 blocks and the two new ones 2. Dropping 105 to 108 takes 8 of
    // the 12, which leaves exactly the 4 allowed.
    QCOMPARE(record.dropOldestBeyond(4, 1000), 8);
    const QList<Logged> expected = {
        {109, u"entry 9"_s}, {110, u"wide \u20AC"_s}, {111, u"narrow"_s}};
    QCOMPARE(entries(record), expected);
}

void LogRecordTest::dropsForCharactersToo()
{
    LogRecord record;
    for (int i = 0; i < 10; ++i)
        record.append(i, QString(100, QChar(u'a' + i)), 1);
    // Only whole entries go: six drops would leave 400 characters, still over 350, so a seventh
    // goes and "h" comes first. The block limit is never reached here.
    QCOMPARE(record.dropOldestBeyond(1000, 350), 7);
    QCOMPARE(record.characters(), 300);
    QCOMPARE(entries(record).first().text, QString(100, u'h'));
}

void LogRecordTest::clearingForgetsTheDroppedToo()
{
    LogRecord record;
    record.append(1, u"a"_s, 1);
    record.append(2, u"b"_s, 1);
    record.dropOldestBeyond(1, 1000);
    QCOMPARE(record.droppedEntries(), 1);
    record.clear();
    QCOMPARE(record.size(), 0);
    QCOMPARE(record.droppedEntries(), 0);
    QCOMPARE(record.characters(), 0);
    // A cleared record must take new entries, with nothing of the old text showing through.
    record.append(3, u"c"_s, 1);
    QCOMPARE(entries(record), (QList<Logged>{{3, u"c"_s}}));
}

void LogRecordTest::anEntryCostsLittleMemory()
{
    if (ProcessGauges::Instrumented)
        QSKIP("a sanitizer's allocator: heap sizes would mean nothing");
    const QString line = u"[Rx] 2;1;1;abcdefghijklmnopqrstuvwx00000"_s; // 40 characters
    constexpr int count = 10000;
    LogRecord record;
    const std::size_t before = ProcessGauges::heapInUse();
    for (int i = 0; i < count; ++i)
        record.append(i, line, 1);
    // The record is still alive here, so its buffers count, spare capacity included. For 40
    // characters the bound below is 2 * (40 + 16) = 112 bytes.
    const double perEntry = double(ProcessGauges::heapInUse() - before) / count;
    qInfo("%d entries of %lld characters: %.1f bytes each", count, qlonglong(line.size()),
          perEntry);
    // The characters, one byte each, and the sixteen bytes of bookkeeping, with room to grow.
    QVERIFY(perEntry <= 2 * (line.size() + 16));
}

QTEST_MAIN(LogRecordTest)
#include "tst_log_record.moc"
