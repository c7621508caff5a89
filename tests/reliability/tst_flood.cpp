// A board that floods the console with 10 MB as fast as loopback carries it. Every byte must
// reach the log in order, the memory used must be what the log holds (and go when the log is
// cleared), and the window must answer a click within 100 ms all the while.
#include "tests/support/console_fixture.h"
#include "tests/support/log_reading.h"
#include "tests/support/loop_wait.h"
#include "tests/support/process_gauges.h"
#include "tests/support/raw_board.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr qsizetype FloodSize = 10 * 1024 * 1024;

// Printable bytes with no line end, so each received block is one line of the log, and any byte
// lost, doubled or moved shows in the comparison.
QByteArray floodBytes()
{
    QByteArray bytes(FloodSize, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(0x21 + (i * 7 + i / 4093) % 94);
    return bytes;
}

// What the log holds from the board, with the "[Rx] " of each block taken off and the pieces of
// a long block joined back together.
QByteArray loggedBytes(const ConsoleWindow &form, int *blocks)
{
    QByteArray all;
    *blocks = 0;
    for (const QString &entry : LogReading::joinedEntries(*ConsoleControls::log(form))) {
        if (!entry.startsWith(TrafficLog::RxPrefix))
            continue;
        ++*blocks;
        all += entry.sliced(TrafficLog::RxPrefix.size()).toLatin1();
    }
    return all;
}

// Clicks a radio button from the event queue every 20 ms, the way a user's click waits its turn
// behind whatever the window is busy with, and records how long each waited.
class ClickProbe
{
public:
    ClickProbe(QRadioButton *first, QRadioButton *second) : first_(first), second_(second) {}
    ~ClickProbe() { stop(); }

    void start()
    {
        thread_ = std::thread([this] {
            for (int i = 0; running_; ++i) {
                const Clock::time_point posted = Clock::now();
                QRadioButton *target = i % 2 ? second_ : first_;
                QMetaObject::invokeMethod(
                    target,
                    [this, target, posted] {
                        QTest::mouseClick(target, Qt::LeftButton);
                        if (target->isChecked())
                            record(posted);
                    },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    void stop()
    {
        running_ = false;
        if (thread_.joinable())
            thread_.join();
    }
    int answered() const { return answered_; }
    qint64 worstMs() const { return worstMs_; }

private:
    void record(Clock::time_point posted)
    {
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - posted);
        worstMs_ = qMax<qint64>(worstMs_, waited.count());
        ++answered_;
    }

    QRadioButton *first_;
    QRadioButton *second_;
    std::thread thread_;
    std::atomic<bool> running_{true};
    int answered_ = 0; // only touched on the window's thread
    qint64 worstMs_ = 0;
};

} // namespace

class FloodTest : public QObject
{
    Q_OBJECT

private slots:
    void tenMegabytesAsFastAsLoopbackCarriesThem();
};

void FloodTest::tenMegabytesAsFastAsLoopbackCarriesThem()
{
    const QByteArray flood = floodBytes();
    RawBoard board;
    ConsoleFixture c;
    const std::size_t heapBefore = ProcessGauges::heapInUse();
    QVERIFY(c.connectTo(board.port()));
    QVERIFY(board.accept());

    std::size_t heapPeak = heapBefore;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout,
                     [&] { heapPeak = qMax(heapPeak, ProcessGauges::heapInUse()); });
    sampler.start(100);
    const QList<QRadioButton *> items = c.group(1)->buttons();
    // For a reference, the same clicks for a second with the board quiet: how long a click waits
    // on this machine, as busy as it is now, when nothing comes in.
    qint64 quietWorstMs = 0;
    {
        ClickProbe quiet(items[1], items[0]);
        quiet.start();
        runUntil([] { return false; }, 1000);
        quiet.stop();
        runUntil([] { return false; }, 50); // the last queued clicks
        quietWorstMs = quiet.worstMs();
    }
    ClickProbe probe(items[1], items[0]);
    probe.start();

    std::atomic<bool> written{false};
    std::thread writer([&] {
        written = board.write(flood);
        board.close();
    });
    const bool ended = runUntil([&] { return c.form.statusText() == u"Socket disconnected..."_s; },
                                60000 * ProcessGauges::SlowFactor);
    writer.join();
    probe.stop();
    sampler.stop();
    QVERIFY2(ended, "the flood did not end");
    QVERIFY(written);

    int blocks = 0;
    {
        const QByteArray logged = loggedBytes(c.form, &blocks);
        QCOMPARE(logged.size(), flood.size());
        QVERIFY(logged == flood);
    }
    qInfo("%d blocks; %d clicks answered, the slowest after %lld ms (%lld ms with the board quiet)",
          blocks, probe.answered(), probe.worstMs(), quietWorstMs);
    QVERIFY(probe.answered() >= 5);
    // A frame's worth of a stall or so beyond what the machine itself costs a click.
    QVERIFY2(probe.worstMs() <= 3 * quietWorstMs + 100 * ProcessGauges::SlowFactor,
             qPrintable(u"a click waited %1 ms (%2 ms with the board quiet)"_s.arg(probe.worstMs())
                            .arg(quietWorstMs)));

    if (heapBefore == 0)
        return; // a sanitizer's allocator: the sizes below would mean nothing
    const std::size_t logBytes = std::size_t(c.logText().size()) * sizeof(QChar);
    qInfo("heap: %zu MB above the start at the peak for a log of %zu MB",
          (heapPeak - heapBefore) >> 20, logBytes >> 20);
    QVERIFY(heapPeak - heapBefore <= 4 * logBytes);
    QTest::mouseClick(c.button(26), Qt::LeftButton);
    c.presenter.boxes.clear();
    QTest::qWait(0);
    const std::size_t heapAfter = ProcessGauges::heapInUse();
    QVERIFY2(heapAfter <= heapBefore + 4 * 1024 * 1024,
             qPrintable(u"%1 MB still held after clearing the log"_s.arg(
                 qint64(heapAfter - heapBefore) >> 20)));
}

QTEST_MAIN(FloodTest)
#include "tst_flood.moc"
