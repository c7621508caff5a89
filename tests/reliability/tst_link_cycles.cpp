// A thousand opens and closes of each link through its window, as a technician's long day of
// "Abrir" and "Fechar" would be: afterwards no descriptor and no memory may be left behind.
#include "serial/serial_link.h"
#include "tests/support/console_fixture.h"
#include "tests/support/loop_wait.h"
#include "tests/support/process_gauges.h"
#include "tests/support/raw_board.h"
#include "tests/support/settings_fixture.h"

#include <QElapsedTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr int Cycles = 1000;
constexpr int WarmUp = 20; // the toolkit's one-time allocations (fonts, caches) come first
// What a thousand cycles may add to the heap before it counts as growth: a few bytes a cycle of
// the toolkit's own bookkeeping, far below what one lost socket or port object would cost.
constexpr std::size_t HeapSlack = 256 * 1024;
constexpr qint64 TimeLimitMs = 120000;

struct Gauges
{
    int descriptors = ProcessGauges::openDescriptors();
    std::size_t heap = ProcessGauges::heapInUse();
};

void settle()
{
    // Deferred deletions and queued calls of the last cycle run before anything is counted.
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void compareWithStart(const Gauges &start)
{
    settle();
    const Gauges now;
    QCOMPARE(now.descriptors, start.descriptors);
    if (start.heap == 0)
        return; // a sanitizer's allocator; leaks are its own business there
    qInfo("heap after %d cycles: %+lld bytes", Cycles, qint64(now.heap) - qint64(start.heap));
    QVERIFY2(now.heap <= start.heap + HeapSlack,
             qPrintable(u"the heap grew by %1 bytes"_s.arg(qint64(now.heap - start.heap))));
}

} // namespace

class LinkCyclesTest : public QObject
{
    Q_OBJECT

private slots:
    void consoleOpensAndClosesAThousandTimes();
    void serialPortOpensAndClosesAThousandTimes();
};

void LinkCyclesTest::consoleOpensAndClosesAThousandTimes()
{
    RawBoard board;
    ConsoleFixture c;
    c.statuses.clear();
    ConsoleControls::type(c.field(u"MaskEdit1"_s), u"127.0.0.1"_s);
    ConsoleControls::type(c.field(u"MaskEdit2"_s), QString::number(board.port()));
    const auto cycle = [&] {
        QTest::mouseClick(c.button(1), Qt::LeftButton);
        if (!runUntil([&] { return c.isConnected(); }, 5000) || !board.accept())
            return false;
        QTest::mouseClick(c.button(2), Qt::LeftButton);
        board.close();
        return c.form.statusText() == u"Socket disconnected..."_s;
    };
    for (int i = 0; i < WarmUp; ++i)
        QVERIFY(cycle());
    settle();
    c.statuses.clear(); // the recorded status texts are the test's, not the window's
    const Gauges start;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Cycles; ++i) {
        if (!cycle())
            QFAIL(qPrintable(u"cycle %1 did not connect and close"_s.arg(i)));
        c.statuses.clear();
        if (clock.elapsed() > TimeLimitMs * ProcessGauges::SlowFactor)
            QFAIL(qPrintable(u"only %1 cycles within the time limit"_s.arg(i)));
    }
    compareWithStart(start);
    QVERIFY(c.presenter.boxes.isEmpty());
    QVERIFY(c.logText().isEmpty());
}

void LinkCyclesTest::serialPortOpensAndClosesAThousandTimes()
{
    PtyBoard board(180); // a number the fixed COM table has no device for
    QVERIFY(board.isValid());
    SettingsFixture f;
    QVERIFY(f.show());
    const auto cycle = [&] {
        f.openPort(180);
        if (!f.link()->isOpen())
            return false;
        f.click("Button2");
        return !f.link()->isOpen() && f.button("Button1")->isEnabled();
    };
    for (int i = 0; i < WarmUp; ++i)
        QVERIFY(cycle());
    const Gauges start;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Cycles; ++i) {
        if (!cycle())
            QFAIL(qPrintable(u"cycle %1 did not open and close"_s.arg(i)));
        if (clock.elapsed() > TimeLimitMs * ProcessGauges::SlowFactor)
            QFAIL(qPrintable(u"only %1 cycles within the time limit"_s.arg(i)));
    }
    compareWithStart(start);
    QCOMPARE(board.openCount(), 1); // the board's own end alone
    QVERIFY(f.presenter.boxes.isEmpty());
    QVERIFY(f.failures.isEmpty());
}

QTEST_MAIN(LinkCyclesTest)
#include "tst_link_cycles.moc"
