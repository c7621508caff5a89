// What a board that never ends its lines does to the settings window, through a real
// pseudo-terminal: its bytes come as lines of the device's size, every one of them shown, the
// memory they wait in stays bounded, and the window goes on answering.
#include "tests/support/loop_wait.h"
#include "tests/support/process_gauges.h"
#include "tests/support/relative_cost.h"
#include "tests/support/settings_fixture.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr int Patience = 30000;
constexpr qsizetype DeviceSize = SerialLink::InputQueueSize;

// Printable bytes without CR, LF or space, so the log shows each line whole and in one piece.
QByteArray runWithoutLineEnd(qsizetype size)
{
    QByteArray run(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        run[i] = char('!' + i % 90);
    return run;
}

// The received lines of the log, without their "[Rx] ".
QStringList receivedLines(const SettingsFixture &f)
{
    QStringList lines;
    for (const QString &line : f.logLines()) {
        if (line.startsWith(TrafficLog::RxPrefix))
            lines.append(line.mid(TrafficLog::RxPrefix.size()));
    }
    return lines;
}

// The longest the event loop went without running a 5 ms timer, while it is watched.
class StallWatch
{
public:
    StallWatch()
    {
        QObject::connect(&tick_, &QTimer::timeout,
                         [this] { longest_ = qMax(longest_, since_.restart()); });
        tick_.start(5);
        since_.start();
    }
    qint64 longestMs() const { return longest_; }

private:
    QTimer tick_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

} // namespace

class TestInputBounds : public QObject
{
    Q_OBJECT

private slots:
    void runWithoutLineEndComesInDeviceSizedLines();
    void longLineLeavesTheWindowAnswering();
};

void TestInputBounds::runWithoutLineEndComesInDeviceSizedLines()
{
    PtyBoard board(130);
    QVERIFY(board.isValid());
    SettingsFixture f;
    QVERIFY(f.show());
    f.openPort(130);
    QVERIFY(f.link()->isOpen());

    const QByteArray run = runWithoutLineEnd(1024 * 1024);
    const qsizetype lines = run.size() / DeviceSize;
    qsizetype mostPending = 0;
    // The same bytes as lines that end in LF, the ordinary stream, for a reference.
    QByteArray ordinary = run;
    for (qsizetype i = DeviceSize - 1; i < ordinary.size(); i += DeviceSize)
        ordinary[i] = '\n';
    bool fed = true;
    const auto showAll = [&](const QByteArray &bytes, bool watchPending) {
        f.log()->clear();
        fed = fed && feed(board, bytes, Patience, [&] {
                  if (watchPending)
                      mostPending = qMax(mostPending, f.link()->pendingInput());
              });
        fed = fed && runUntil([&] { return receivedLines(f).size() == lines; }, Patience);
    };
    // A stream faster than a trickle is read while its lines wait for their event, so each event
    // takes as many lines as the link holds, as it does lines that end in LF. Left in the
    // terminal, which holds a few kilobytes, it would come through at one terminal's worth an
    // event: many times slower.
    const RelativeCost::Costs costs = RelativeCost::bestInTurn(
        1, [&] { showAll(run, true); }, [&] { showAll(ordinary, false); });
    QVERIFY(fed);
    // What waits for an LF is never more than the device's size and what one read brings.
    qInfo("at most %lld bytes were pending; all in %s", qlonglong(mostPending),
          qPrintable(costs.describe()));
    QVERIFY2(mostPending < 128 * 1024, qPrintable(QString::number(mostPending)));
    QVERIFY2(costs.within(3, 300), qPrintable(costs.describe()));

    // Every byte, in order, in lines of the device's size.
    const QStringList shown = receivedLines(f);
    for (qsizetype i = 0; i < lines; ++i) {
        if (shown[i] != QString::fromLatin1(run.sliced(i * DeviceSize, DeviceSize)))
            QFAIL(qPrintable(u"line %1 is not the run's bytes %2 to %3"_s.arg(i)
                                 .arg(i * DeviceSize)
                                 .arg((i + 1) * DeviceSize - 1)));
    }
    QCOMPARE(f.link()->pendingInput(), qsizetype(0));

    // The next bytes start a line of their own: up to its LF it is the rest of the cut line,
    // logged and read as no reply; the reply after it is handled.
    QVERIFY(board.write("LI10.4.0.96\r\nLI10.4.0.97\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(f.edit("MaskEdit1")->text(), u"10.4.0.97"_s, Patience);
    QCOMPARE(receivedLines(f).size(), lines + 2);
    QCOMPARE(receivedLines(f).mid(lines), (QStringList{u"LI10.4.0.96"_s, u"LI10.4.0.97"_s}));
    QVERIFY(f.failures.isEmpty());
}

void TestInputBounds::longLineLeavesTheWindowAnswering()
{
    PtyBoard board(131);
    QVERIFY(board.isValid());
    SettingsFixture f;
    QVERIFY(f.show());
    f.openPort(131);
    QVERIFY(f.link()->isOpen());

    // A 300 KB reply before its CR LF.
    const QByteArray value = runWithoutLineEnd(300000 - 2);
    const QByteArray reply = "GW" + value + "\r\n";
    const qsizetype lines = reply.size() / DeviceSize + 1;
    // For a reference, the same bytes in lines of the device's size that end in LF.
    QByteArray ordinary = reply;
    for (qsizetype i = DeviceSize - 1; i < ordinary.size() - 2; i += DeviceSize)
        ordinary[i] = '\n';
    const qsizetype ordinaryLines = ordinary.count('\n');
    const auto longestStall = [&](const QByteArray &bytes, qsizetype expected) {
        f.log()->clear();
        StallWatch watch;
        const bool shown = feed(board, bytes, Patience) &&
                           runUntil([&] { return receivedLines(f).size() == expected; }, Patience);
        return shown ? watch.longestMs() : qint64(Patience);
    };
    const qint64 reference = longestStall(ordinary, ordinaryLines);
    const qint64 stalled = longestStall(reply, lines);
    qInfo("%lld bytes shown; the window was at most %lld ms without answering (%lld ms for the "
          "same bytes in lines)",
          qlonglong(reply.size()), stalled, reference);
    QVERIFY2(stalled <= 4 * reference + 200,
             qPrintable(u"%1 ms against %2 ms"_s.arg(stalled).arg(reference)));

    // The window takes the next click at once, and the link the next reply.
    f.click("Button11");
    QTRY_COMPARE_WITH_TIMEOUT(board.received(), QByteArray("GW\r\n"), Patience);
    QVERIFY(board.write("GW10.0.0.1\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(f.edit("MaskEdit4")->text(), u"10.0.0.1"_s, Patience);

    // The reply's bytes all stand in the log, cut where the device's size cut them.
    const QStringList shown = receivedLines(f);
    QCOMPARE(shown.first(lines).join(QString()), QString::fromLatin1(reply.chopped(2)));
    QVERIFY(f.failures.isEmpty());
}

QTEST_MAIN(TestInputBounds)
#include "tst_input_bounds.moc"
