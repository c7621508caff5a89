// The cutting of serial input into lines: at each LF, and after a run the device's size long.
#include "protocol/line_assembler.h"

#include <QTest>

using Lines = QList<QByteArray>;
using Flags = QList<bool>;

// Feeds byte pieces to a LineAssembler and checks what comes out of append and takeLines against
// worked tables and byte counts. Two rules run through the cases: an LF ends a line and is
// dropped, and a run that reaches the bound is cut there with no byte lost. The slots share no
// state, as each builds its own assembler, so they can run in any order.
class TestLineAssembler : public QObject
{
    Q_OBJECT

private slots:
    void cutsLines_data();
    void cutsLines();
    void accountsForEveryByte();
    void boundsWhatWaitsAtTheDeviceSize();
    void leavesRoomUpToItsHoldLimit();
};

// Each row gives the pieces appended in turn, the lines expected over all of them, and the partial
// line left. A CR is content here, so a CR LF ending leaves its CR on the line.
void TestLineAssembler::cutsLines_data()
{
    QTest::addColumn<qsizetype>("bound");
    QTest::addColumn<Lines>("pieces");
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<Flags>("rests");        // which lines began where a line was cut
    QTest::addColumn<QByteArray>("waiting"); // the partial line left at the end
    QTest::addColumn<bool>("waitingIsRest");

    const QByteArray run(4096, 'x');
    QTest::newRow("nothing") << qsizetype(4096) << Lines{} << Lines{} << Flags{} << QByteArray()
                             << false;
    QTest::newRow("one reply") << qsizetype(4096) << Lines{"LI10.0.0.1\r\n"}
                               << Lines{"LI10.0.0.1\r"} << Flags{false} << QByteArray() << false;
    QTest::newRow("reply in pieces") << qsizetype(4096) << Lines{"LP", "20", "52\r", "\n"}
                                     << Lines{"LP2052\r"} << Flags{false} << QByteArray() << false;
    QTest::newRow("two replies and the start of a third")
        << qsizetype(4096) << Lines{"LI1\r\nSM2\r\nGW"} << Lines{"LI1\r", "SM2\r"}
        << Flags{false, false} << QByteArray("GW") << false;
    QTest::newRow("empty lines") << qsizetype(4096) << Lines{"\n\n"} << Lines{"", ""}
                                 << Flags{false, false} << QByteArray() << false;
    QTest::newRow("CR in the middle stays")
        << qsizetype(4096) << Lines{"DS8\r8\n"} << Lines{"DS8\r8"} << Flags{false} << QByteArray()
        << false;
    // The length 5 is spelled out because the leading NUL would otherwise end the literal at once
    // and leave an empty array.
    QTest::newRow("every byte value but LF stays")
        << qsizetype(4096) << Lines{QByteArray("\x00\x7f\x80\xff\r", 5) + '\n'}
        << Lines{QByteArray("\x00\x7f\x80\xff\r", 5)} << Flags{false} << QByteArray() << false;
    // The run is cut as soon as it reaches the bound, without waiting for a further byte. Nothing
    // is left waiting, yet whatever comes next already counts as a rest.
    QTest::newRow("a run of the device's size is a line")
        << qsizetype(4096) << Lines{run} << Lines{run} << Flags{false} << QByteArray() << true;
    QTest::newRow("one byte more starts the next line")
        << qsizetype(4096) << Lines{run + 'y'} << Lines{run} << Flags{false} << QByteArray("y")
        << true;
    QTest::newRow("an LF right after such a run ends an empty line")
        << qsizetype(4096) << Lines{run + '\n'} << Lines{run, ""} << Flags{false, true}
        << QByteArray() << false;
    QTest::newRow("a line one short of the size, with its LF")
        << qsizetype(4096) << Lines{run.first(4095) + '\n'} << Lines{run.first(4095)}
        << Flags{false} << QByteArray() << false;
    // The first two pieces make 4000 bytes and give no line. The third brings 8500, which is two
    // runs of 4096 and 308 over; the CR joins those 308 and the LF ends them.
    QTest::newRow("a long run in pieces of any size")
        << qsizetype(4096)
        << Lines{QByteArray(1000, 'x'), QByteArray(3000, 'x'), QByteArray(4500, 'x'), "\r\n"}
        << Lines{run, run, QByteArray(308, 'x') + '\r'} << Flags{false, true, true} << QByteArray()
        << false;
    // "g" is a rest because it follows the cut after "def", while "hi" follows an LF and so starts
    // a line of its own.
    QTest::newRow("a small bound")
        << qsizetype(3) << Lines{"abcdefg\nhi\n"} << Lines{"abc", "def", "g", "hi"}
        << Flags{false, true, true, false} << QByteArray() << false;
    QTest::newRow("a bound of one") << qsizetype(1) << Lines{"ab\n"} << Lines{"a", "b", ""}
                                    << Flags{false, true, true} << QByteArray() << false;
}

void TestLineAssembler::cutsLines()
{
    QFETCH(qsizetype, bound);
    QFETCH(Lines, pieces);
    QFETCH(Lines, lines);
    QFETCH(Flags, rests);
    QFETCH(QByteArray, waiting);
    QFETCH(bool, waitingIsRest);

    LineAssembler assembler(bound);
    Lines taken;
    Flags takenRests;
    // Lines are taken after each piece, so a partial line and its flag must survive a takeLines
    // call in between.
    for (const QByteArray &piece : pieces) {
        assembler.append(piece);
        Flags flags;
        const Lines some = assembler.takeLines(&flags);
        QCOMPARE(flags.size(), some.size());
        taken += some;
        takenRests += flags;
        QVERIFY(!assembler.hasLines());
    }
    QCOMPARE(taken, lines);
    QCOMPARE(takenRests, rests);
    QCOMPARE(assembler.partialSize(), waiting.size());
    // The partial line comes out as the start of the next one, still knowing where it began.
    assembler.append("\n");
    Flags flags;
    QCOMPARE(assembler.takeLines(&flags), Lines{waiting});
    QCOMPARE(flags, Flags{waitingIsRest});
    // A cleared assembler starts afresh, whatever was cut before.
    assembler.append(QByteArray(bound, 'z'));
    // The z run has left a finished line and a pending rest mark. Both must go, or the next LF
    // would give two lines, or one flagged as a rest.
    assembler.clear();
    assembler.append("\n");
    QCOMPARE(assembler.takeLines(&flags), Lines{""});
    // The list still held one flag from the take before, so this also needs takeLines to replace
    // its contents, not add to them.
    QCOMPARE(flags, Flags{false});
}

void TestLineAssembler::accountsForEveryByte()
{
    LineAssembler assembler;
    QByteArray stream;
    // Every fifth run has no CR LF and flows into the next one, so line lengths vary and 777-byte
    // pieces end at changing places within them.
    for (int i = 0; i < 3000; ++i)
        stream += QByteArray(i % 97, char('a' + i % 26)) + (i % 5 ? "\r\n" : "");
    qsizetype appended = 0;
    for (qsizetype at = 0; at < stream.size(); at += 777) {
        const QByteArrayView piece =
            QByteArrayView(stream).sliced(at, qMin<qsizetype>(777, stream.size() - at));
        assembler.append(piece);
        appended += piece.size();
        // Nothing taken yet: everything appended is held.
        QCOMPARE(assembler.heldSize(), appended);
    }
    QByteArray rebuilt;
    // A line of the full device size was cut without an LF, since an LF can only end a shorter
    // one. The size alone therefore tells whether to put an LF back.
    for (const QByteArray &line : assembler.takeLines())
        rebuilt += line + (line.size() == LineAssembler::DeviceInputSize ? "" : "\n");
    QCOMPARE(assembler.heldSize(), assembler.partialSize());
    QCOMPARE(rebuilt.size() + assembler.partialSize(), stream.size());
    QVERIFY(stream.startsWith(rebuilt));
}

void TestLineAssembler::boundsWhatWaitsAtTheDeviceSize()
{
    // Ten megabytes without an LF, as a board that ends its lines with CR alone sends them.
    LineAssembler assembler;
    const QByteArray piece(1000, '\r');
    qsizetype lines = 0;
    for (int i = 0; i < 10000; ++i) {
        assembler.append(piece);
        for (const QByteArray &line : assembler.takeLines()) {
            QCOMPARE(line.size(), LineAssembler::DeviceInputSize);
            ++lines;
        }
        // Strictly less, because a run that reaches the size becomes a line at once.
        QVERIFY(assembler.partialSize() < LineAssembler::DeviceInputSize);
    }
    // Ten million bytes make 2441 lines of 4096, with 1664 bytes still waiting.
    QCOMPARE(lines * LineAssembler::DeviceInputSize + assembler.partialSize(), 10000 * 1000);
}

void TestLineAssembler::leavesRoomUpToItsHoldLimit()
{
    LineAssembler assembler;
    QCOMPARE(assembler.holdLimit(), 16 * LineAssembler::DeviceInputSize);
    QCOMPARE(assembler.room(), assembler.holdLimit());
    // Room counts finished lines and the partial one alike: ten cut lines and 5 waiting bytes take
    // 40965 of the 65536.
    assembler.append(QByteArray(10 * 4096 + 5, 'a'));
    QCOMPARE(assembler.room(), 6 * 4096 - 5);
    QVERIFY(!assembler.isFull());
    assembler.append(QByteArray(6 * 4096 - 5, '\n'));
    QCOMPARE(assembler.room(), 0);
    // The first LF ends the five waiting bytes and each further one ends an empty line, hence ten
    // cut lines plus one per LF.
    QVERIFY(assembler.isFull());
    // Taking the lines leaves only the partial line, which is none here.
    QCOMPARE(assembler.takeLines().size(), 10 + 6 * 4096 - 5);
    QCOMPARE(assembler.room(), assembler.holdLimit());

    // A bound of 3 and room for 2 such runs give the limit of 6.
    LineAssembler small(3, 2);
    QCOMPARE(small.holdLimit(), 6);
    small.append("abcdefgh");
    QCOMPARE(small.room(), 0); // past the limit when a reader appends more than the room
    QCOMPARE(small.takeLines(), (Lines{"abc", "def"}));
    // Nothing over the limit was dropped: "gh" still waits and takes 2 of the 6.
    QCOMPARE(small.room(), 4);
}

// No application object is created, as these tests need no event loop.
QTEST_APPLESS_MAIN(TestLineAssembler)
#include "tst_line_assembler.moc"
