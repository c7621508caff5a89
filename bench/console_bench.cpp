// The console window under load, in-process, with the real windows on the X server of $DISPLAY.
//
//   roundtrip PORT COUNT   "Receber" clicked → request → the board's reply → radio group set;
//                          PORT 0 uses the minimal board of echo_board's kind in this process
//   ingest product|fair|batch LINES
//                          LINES short lines from a loopback board into the traffic log; "fair" is
//                          a bare QPlainTextEdit fed the tool's way (fair_log.h), "batch" the same
//                          lines appended to a bare QPlainTextEdit 100 at a time, each batch
//                          painted before the next
//   burst FILLED           cost per line of 1,000-line bursts into a log holding FILLED lines
//   memory product|fair|batch
//                          RSS growth per 10,000 logged lines of 40 characters
//   flood limit|nolimit|unpaced SECONDS
//                          a loopback board sending as fast as loopback carries for SECONDS, in
//                          writes of 32 KiB, with the log's own scrollback limit or with none, or
//                          in writes of one reply each with the limit ("unpaced"); the reports
//                          counted are the blocks that begin inside a line; per second the lines,
//                          the memory and the lateness of a 10 ms timer, and clicks on "Receber"
//                          made through the X server every half second, answered when the button is
//                          on the screen released
//
// Every mode prints key=value lines for bench/run.py, the summary last.
#include "bench/bench_stats.h"
#include "bench/console_session.h"
#include "bench/echo_board.h"
#include "bench/fair_log.h"
#include "bench/flood_peer.h"
#include "bench/paint_watch.h"
#include "bench/x_probe.h"

#include "widgets/form_fonts.h"
#include "widgets/radio_group.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <atomic>
#include <cstdio>
#include <limits>
#include <thread>

namespace {

using Bench::control;
using Bench::fail;
using Bench::serveUntil;

constexpr int FloodLineLength = 13; // "2;1;1;#000042"
constexpr int MemoryLineLength = 40;
constexpr int LinesPerBatch = 100;

double nowUs(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1000.0;
}

QString floodLine(int index, int length = FloodLineLength)
{
    return QString::fromLatin1(FloodPeer::line(index, length));
}

int roundTrip(quint16 port, int count)
{
    std::unique_ptr<EchoBoard> echo;
    if (port == 0) {
        echo = std::make_unique<EchoBoard>();
        port = echo->port();
    }
    Bench::Console console(port);
    ConsoleWindow *form = console.form;
    control<QTabWidget>(form, u"pgc1")->setCurrentWidget(control<QWidget>(form, u"ts1"));
    auto *relay1 = control<RadioGroup>(form, u"RadioGroup3");
    auto *readRelay1 = control<QPushButton>(form, u"Button9");
    constexpr int WarmUp = 500;
    std::vector<double> samples;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < WarmUp + count; ++i) {
        // No selection: whatever the board reports is a change the window must show.
        relay1->setItemIndex(-1);
        const double start = nowUs(clock);
        readRelay1->click();
        serveUntil([relay1] { return relay1->itemIndex() != -1; });
        if (i >= WarmUp)
            samples.push_back(nowUs(clock) - start);
    }
    std::printf("median_us=%.2f p99_us=%.2f reports=%d\n", Bench::percentile(samples, 50),
                Bench::percentile(samples, 99), console.presenter.shown);
    return 0;
}

// The lateness of a 10 ms timer while the event loop is busy with something else.
struct TimerLateness
{
    QTimer ticker;
    QElapsedTimer clock;
    std::vector<double> lateness;
    double lastTick = 0;
    std::function<void()> onTick;

    TimerLateness()
    {
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, [this] { tick(); });
    }

    void start()
    {
        clock.start();
        lastTick = nowUs(clock);
        ticker.start();
    }

    void tick()
    {
        const double now = nowUs(clock);
        lateness.push_back(std::max(0.0, now - lastTick - 10000.0));
        lastTick = now;
        if (onTick)
            onTick();
    }
};

int ingestProduct(int lines)
{
    FloodPeer peer;
    Bench::Console console(peer.port());
    TimerLateness watch;
    const QString last = floodLine(lines - 1);
    QElapsedTimer clock;
    watch.start();
    clock.start();
    peer.send(0, lines, FloodLineLength);
    serveUntil([&] { return console.logEndsWith(last); });
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    watch.ticker.stop();
    std::printf("lines_per_s=%.0f timer_p99_ms=%.2f timer_max_ms=%.2f reports=%d\n",
                lines / seconds, Bench::percentile(watch.lateness, 99) / 1000,
                Bench::percentile(watch.lateness, 100) / 1000, console.presenter.shown);
    return 0;
}

int ingestFair(int lines)
{
    FloodPeer peer;
    FairLog fair(peer.port());
    const QString last = floodLine(lines - 1);
    QElapsedTimer clock;
    clock.start();
    peer.send(0, lines, FloodLineLength);
    serveUntil([&] { return fair.endsWith(last); });
    std::printf("lines_per_s=%.0f\n", lines / (double(clock.nsecsElapsed()) / 1e9));
    return 0;
}

// A plain text view set up like the console's log: its size, its font, word wrap, scroll bar.
std::unique_ptr<QPlainTextEdit> bareLog()
{
    auto log = std::make_unique<QPlainTextEdit>();
    log->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    log->setUndoRedoEnabled(false);
    log->setFont(FormFonts::courierNew());
    log->resize(634, 87);
    log->show();
    if (!QTest::qWaitForWindowExposed(log.get()))
        fail("the bare log was never shown");
    return log;
}

// The old reference: the same lines made in this process, joined 100 at a time, each batch one
// append followed by one pass of the event loop (which paints it). No socket, no pacing.
double feedBatches(QPlainTextEdit &log, int first, int lines, int length)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = first; i < first + lines; i += LinesPerBatch) {
        QStringList batch;
        for (int j = i; j < std::min(i + LinesPerBatch, first + lines); ++j)
            batch.append(floodLine(j, length));
        log.appendPlainText(batch.join(u'\n'));
        QCoreApplication::processEvents();
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

int ingestBatches(int lines)
{
    const auto log = bareLog();
    const double seconds = feedBatches(*log, 0, lines, FloodLineLength);
    std::printf("lines_per_s=%.0f\n", lines / seconds);
    return 0;
}

int burst(int filled)
{
    constexpr int BurstLines = 1000;
    constexpr int Bursts = 15;
    FloodPeer peer;
    Bench::Console console(peer.port());
    auto sendAndWait = [&](int first, int count) {
        const QString last = floodLine(first + count - 1);
        QElapsedTimer clock;
        clock.start();
        peer.send(first, count, FloodLineLength);
        serveUntil([&] { return console.logEndsWith(last); });
        return double(clock.nsecsElapsed()) / 1000.0;
    };
    sendAndWait(0, filled);
    std::vector<double> perLine;
    for (int b = 0; b < Bursts; ++b) {
        // Lets the last burst's frame go out before the next one is timed.
        QTest::qWait(20);
        perLine.push_back(sendAndWait(filled + b * BurstLines, BurstLines) / BurstLines);
    }
    std::printf("us_per_line=%.3f\n", Bench::percentile(perLine, 50));
    return 0;
}

// RSS before and after each of ten steps of 10,000 lines.
template <typename Feed> std::vector<long> residentPerStep(Feed feed)
{
    constexpr int Step = 10000;
    constexpr int Steps = 10;
    std::vector<long> resident{Bench::residentKb()};
    for (int s = 0; s < Steps; ++s) {
        feed(s * Step, Step);
        QTest::qWait(50);
        resident.push_back(Bench::residentKb());
    }
    return resident;
}

int memory(const QString &which)
{
    std::vector<long> resident;
    if (which == u"product") {
        FloodPeer peer;
        Bench::Console console(peer.port());
        resident = residentPerStep([&](int first, int count) {
            const QString last = floodLine(first + count - 1, MemoryLineLength);
            peer.send(first, count, MemoryLineLength);
            serveUntil([&] { return console.logEndsWith(last); });
        });
    } else if (which == u"fair") {
        FloodPeer peer;
        FairLog fair(peer.port());
        resident = residentPerStep([&](int first, int count) {
            const QString last = floodLine(first + count - 1, MemoryLineLength);
            peer.send(first, count, MemoryLineLength);
            serveUntil([&] { return fair.endsWith(last); });
        });
    } else {
        const auto log = bareLog();
        resident = residentPerStep(
            [&](int first, int count) { feedBatches(*log, first, count, MemoryLineLength); });
    }
    const size_t steps = resident.size() - 1;
    const double total = double(resident.back() - resident.front());
    const double first = double(resident[1] - resident[0]);
    const double lastStep = double(resident[steps] - resident[steps - 1]);
    std::printf("kb_per_10k=%.1f first_10k_kb=%.1f last_10k_kb=%.1f\n", total / double(steps),
                first, lastStep);
    return 0;
}

// --- The long flood ----------------------------------------------------------------------------

struct FloodSecond
{
    int linesSent = 0;
    long residentKb = 0;
    int blocks = 0;
    std::vector<double> lateness;
};

// Clicks on a button through the X server every half second until told to stop, and times each
// from the release to its handler and to the button being on the screen released.
class FloodClicker
{
public:
    FloodClicker(QPushButton *button)
        : button_(button), window_(button->window()->winId()),
          area_(QRect(button->mapTo(button->window(), QPoint(0, 0)), button->size())),
          centre_(button->mapToGlobal(button->rect().center())),
          painted_(button, [this, button] { return handledAt_ >= 0 && !button->isDown(); })
    {
        QObject::connect(button, &QPushButton::clicked, [this] { handledAt_ = Bench::nowUs(); });
        thread_ = std::thread([this] { run(); });
    }
    ~FloodClicker() { finish(); }

    // Ends the clicks, serving the event loop while the last one is answered.
    void finish()
    {
        stop_ = true;
        if (!thread_.joinable())
            return;
        serveUntil([this] { return done_.load(); }, AnswerLimitMs + 5000);
        thread_.join();
    }

    std::vector<double> handled;
    std::vector<double> painted;
    std::atomic<int> missed{0};

private:
    static constexpr int GapMs = 400;
    static constexpr int HoldMs = 100;
    static constexpr int AnswerLimitMs = 5000;

    void run()
    {
        XProbe probe(window_);
        probe.moveTo(centre_);
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(GapMs));
            if (stop_)
                break;
            probe.press();
            std::this_thread::sleep_for(std::chrono::milliseconds(HoldMs));
            handledAt_ = -1;
            painted_.seen = false;
            const double released = probe.release();
            const double shown = probe.waitForDamage(
                area_, [this] { return painted_.seen.load(); }, AnswerLimitMs);
            if (shown < 0) {
                ++missed;
                continue;
            }
            handled.push_back(handledAt_ - released);
            painted.push_back(shown - released);
        }
        done_ = true;
    }

    QPushButton *button_;
    unsigned long window_;
    QRect area_;
    QPoint centre_;
    std::atomic<double> handledAt_{-1};
    PaintWatch painted_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Least-squares slope of memory over the seconds given, in MB/s.
double residentSlope(const std::vector<FloodSecond> &seconds, size_t from)
{
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = from; i < seconds.size(); ++i) {
        const double x = double(i);
        const double y = double(seconds[i].residentKb) / 1024;
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double d = n * sxx - sx * sx;
    return n < 2 || d == 0 ? 0 : (n * sxy - sx * sy) / d;
}

// The mean memory over the seconds [from, to), in MB.
double meanResidentMb(const std::vector<FloodSecond> &seconds, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(seconds[i].residentKb) / 1024;
    return to > from ? sum / double(to - from) : 0;
}

// The first second in which the log was trimmed (it held fewer blocks than before), or -1.
int secondLimitReached(const std::vector<FloodSecond> &seconds)
{
    int most = 0;
    for (size_t i = 0; i < seconds.size(); ++i) {
        if (seconds[i].blocks < most)
            return int(i);
        most = std::max(most, seconds[i].blocks);
    }
    return -1;
}

int flood(bool limited, double duration, int linesPerWrite)
{
    // Memory is looked at from this many seconds after the first trim, once the document's
    // allocations have settled.
    constexpr int SettleSeconds = 5;
    FloodPeer peer;
    peer.setLinesPerWrite(linesPerWrite);
    Bench::Console console(peer.port());
    ConsoleWindow *form = console.form;
    TrafficLog *log = console.log();
    if (!limited)
        log->setScrollbackLimit(std::numeric_limits<qsizetype>::max() / 2,
                                std::numeric_limits<qsizetype>::max() / 2);
    control<QTabWidget>(form, u"pgc1")->setCurrentWidget(control<QWidget>(form, u"ts1"));
    QTest::qWait(200);

    std::vector<FloodSecond> seconds(1);
    TimerLateness watch;
    watch.onTick = [&] {
        seconds.back().lateness.push_back(watch.lateness.back());
        if (watch.clock.elapsed() < qint64(seconds.size()) * 1000)
            return;
        seconds.back().linesSent = peer.sent();
        seconds.back().residentKb = Bench::residentKb();
        seconds.back().blocks = log->document()->blockCount();
        seconds.emplace_back();
    };
    QElapsedTimer clock;
    int sent = 0;
    {
        FloodClicker clicker(control<QPushButton>(form, u"Button9"));
        watch.start();
        clock.start();
        peer.sendFor(0, duration, FloodLineLength);
        serveUntil([&] { return clock.elapsed() >= qint64(duration * 1000); },
                   qint64(duration * 1000) + 60000);
        // The flood is over once the peer has written its last chunk and the log shows it.
        serveUntil([&] { return !peer.sending(); }, 60000);
        sent = peer.sent();
        const QString last = floodLine(sent - 1);
        serveUntil([&] { return console.logEndsWith(last); }, 60000);
        const double took = double(clock.nsecsElapsed()) / 1e9;
        watch.ticker.stop();
        clicker.finish();
        seconds.pop_back(); // the one begun last is not whole

        int previous = 0;
        double worstP99 = 0;
        for (size_t i = 0; i < seconds.size(); ++i) {
            const FloodSecond &s = seconds[i];
            const double p99 = Bench::percentile(s.lateness, 99) / 1000;
            worstP99 = std::max(worstP99, p99);
            std::printf("second=%zu lines=%d rss_mb=%.1f blocks=%d timer_p99_ms=%.2f "
                        "timer_max_ms=%.2f\n",
                        i + 1, s.linesSent - previous, double(s.residentKb) / 1024, s.blocks, p99,
                        Bench::percentile(s.lateness, 100) / 1000);
            previous = s.linesSent;
        }
        const int limitAt = secondLimitReached(seconds);
        const size_t settled = limitAt < 0
                                   ? seconds.size() / 2
                                   : std::min(seconds.size() - 1, size_t(limitAt + SettleSeconds));
        long lowKb = seconds[settled].residentKb;
        long highKb = lowKb;
        for (size_t i = settled; i < seconds.size(); ++i) {
            lowKb = std::min(lowKb, seconds[i].residentKb);
            highKb = std::max(highKb, seconds[i].residentKb);
        }
        // Memory that grows shows in the last third of the seconds after the limit against the
        // first, whatever the allocator's ups and downs from one second to the next.
        const size_t third = std::max<size_t>(1, (seconds.size() - settled) / 3);
        const double firstThirdMb = meanResidentMb(seconds, settled, settled + third);
        const double lastThirdMb = meanResidentMb(seconds, seconds.size() - third, seconds.size());
        std::printf("lines_per_s=%.0f lines=%d limit_s=%d rss_start_mb=%.1f rss_settled_mb=%.1f "
                    "rss_low_mb=%.1f rss_high_mb=%.1f rss_first_third_mb=%.1f "
                    "rss_last_third_mb=%.1f "
                    "rss_end_mb=%.1f rss_slope_mb_s=%.3f worst_second_timer_p99_ms=%.2f "
                    "timer_max_ms=%.2f click_handled_max_ms=%.2f click_painted_max_ms=%.2f "
                    "click_painted_p50_ms=%.2f clicks=%zu clicks_missed=%d reports=%d\n",
                    sent / took, sent, limitAt + 1, double(seconds.front().residentKb) / 1024,
                    double(seconds[settled].residentKb) / 1024, double(lowKb) / 1024,
                    double(highKb) / 1024, firstThirdMb, lastThirdMb,
                    double(seconds.back().residentKb) / 1024, residentSlope(seconds, settled),
                    worstP99, Bench::percentile(watch.lateness, 100) / 1000,
                    Bench::percentile(clicker.handled, 100) / 1000,
                    Bench::percentile(clicker.painted, 100) / 1000,
                    Bench::percentile(clicker.painted, 50) / 1000, clicker.painted.size(),
                    clicker.missed.load(), console.presenter.shown);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication toolkit(argc, argv);
    initialiseApplication(toolkit);
    const QStringList args = QCoreApplication::arguments().mid(1);
    const QString mode = args.value(0);
    if (mode == u"roundtrip" && args.size() == 3)
        return roundTrip(quint16(args[1].toUInt()), args[2].toInt());
    if (mode == u"ingest" && args.size() == 3) {
        const int lines = std::clamp(args[2].toInt(), 1, 10'000'000);
        if (args[1] == u"fair")
            return ingestFair(lines);
        return args[1] == u"batch" ? ingestBatches(lines) : ingestProduct(lines);
    }
    if (mode == u"burst" && args.size() == 2)
        return burst(args[1].toInt());
    if (mode == u"memory" && args.size() == 2)
        return memory(args[1]);
    if (mode == u"flood" && args.size() == 3)
        return flood(args[1] != u"nolimit", std::clamp(args[2].toDouble(), 1.0, 600.0),
                     args[1] == u"unpaced" ? 1 : 0);
    std::fprintf(stderr,
                 "usage: console-bench roundtrip PORT COUNT | ingest product|fair|batch "
                 "LINES | burst FILLED | memory product|fair|batch | flood limit|nolimit|unpaced "
                 "SECONDS\n");
    return 2;
}
