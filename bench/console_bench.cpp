// The console window under load, in-process, with the real windows on the X server of $DISPLAY.
//
//   roundtrip PORT COUNT   "Receber" clicked → request → the board's reply → radio group set;
//                          PORT 0 uses the minimal board of flood_peer's kind in this process
//   ingest product|floor LINES
//                          LINES short lines from a loopback board into the traffic log, or the
//                          same lines fed to a bare QPlainTextEdit in batches of 100 (the floor);
//                          for the product also the lateness of a 10 ms timer and click latency
//   burst FILLED           cost per line of 1,000-line bursts into a log holding FILLED lines
//   memory product|floor   RSS growth per 10,000 logged lines of 40 characters
//
// Every mode prints key=value lines for bench/run.py.
#include "bench_stats.h"
#include "flood_peer.h"
#include "loopback_listener.h"

#include "application.h"
#include "client_socket.h"
#include "console_window.h"
#include "form_fonts.h"
#include "message_presenter.h"
#include "radio_group.h"
#include "traffic_log.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <thread>

namespace {

constexpr int FloodLineLength = 13; // "2;1;1;#000042"
constexpr int MemoryLineLength = 40;
constexpr int BatchOfFloor = 100;
constexpr qint64 TimeLimitMs = 120000;

// Failure reports are counted, not shown: a flood cut at any byte gives blocks that fail to parse.
class CountingPresenter : public MessagePresenter
{
public:
    void showError(const QString &, const QString &) override { ++shown; }
    int shown = 0;
};

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "console bench: %s\n", what);
    std::exit(1);
}

double nowUs(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1000.0;
}

// Runs the event loop as the program's own loop would (sleeping until something happens) until
// the condition holds; gives up (and the run) after the time limit.
template <typename Condition> void serveUntil(Condition done)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake; // so that the time limit is looked at even when nothing else happens
    wake.start(100);
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (clock.elapsed() > TimeLimitMs)
            fail("timed out");
    }
}

long residentKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A control of the console by the name the board's documentation gives it.
template <typename Control> Control *control(const ConsoleWindow *form, const char16_t *name)
{
    auto *found = form->findChild<Control *>(QString::fromUtf16(name));
    if (!found)
        fail("a control of the console is missing");
    return found;
}

// The console, connected to a board on 127.0.0.1.
struct Console
{
    CountingPresenter presenter;
    Application application{&presenter};
    ConsoleWindow *form = nullptr;

    explicit Console(quint16 port)
    {
        application.createWindows();
        form = application.consoleWindow();
        form->show();
        if (!QTest::qWaitForWindowExposed(form))
            fail("the console window was never shown");
        control<QLineEdit>(form, u"MaskEdit1")->setText(QStringLiteral("127.0.0.1"));
        control<QLineEdit>(form, u"MaskEdit2")->setText(QString::number(port));
        control<QPushButton>(form, u"Button1")->click();
        ClientSocket *link = control<ClientSocket>(form, u"ClientSocket1");
        serveUntil([link] { return link->isConnected(); });
    }

    // True once the log's last complete line is the one given.
    bool logEndsWith(const QString &lastLine) const
    {
        const QTextBlock last = control<TrafficLog>(form, u"Memo1")->document()->lastBlock();
        return last.text().isEmpty() && last.previous().text().endsWith(lastLine);
    }
};

// The far end of the round trip when no simulator is given: reads a request up to its CR and
// answers "2;1;1;" CR LF, on a thread of its own.
class EchoBoard
{
public:
    EchoBoard()
    {
        const LoopbackListener listener = listenOnLoopback(1);
        if (!listener.ok())
            fail("cannot listen on 127.0.0.1");
        listener_ = listener.fd;
        port_ = listener.port;
        thread_ = std::thread([this] { serve(); });
    }
    ~EchoBoard()
    {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    quint16 port() const { return port_; }

private:
    void serve()
    {
        const int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0)
            return;
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        char buffer[256];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                if (buffer[i] == '\r' && ::write(fd, "2;1;1;\r\n", 8) != 8)
                    break;
            }
        }
        ::close(fd);
    }

    int listener_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
};

int roundTrip(quint16 port, int count)
{
    std::unique_ptr<EchoBoard> echo;
    if (port == 0) {
        echo = std::make_unique<EchoBoard>();
        port = echo->port();
    }
    Console console(port);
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

// What a user would see of the flood: the lateness of a 10 ms timer, and how long a click on
// "Receber" waits for its handler.
struct Responsiveness
{
    QTimer ticker;
    QElapsedTimer clock;
    std::vector<double> lateness;
    std::vector<double> clickWaits;
    double lastTick = 0;
    double clickPostedAt = -1;
    int ticks = 0;

    explicit Responsiveness(ConsoleWindow *form)
    {
        clock.start();
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, [this, form] { tick(form); });
        QObject::connect(control<QPushButton>(form, u"Button5"), &QPushButton::clicked, [this] {
            if (clickPostedAt >= 0)
                clickWaits.push_back(nowUs(clock) - clickPostedAt);
            clickPostedAt = -1;
        });
    }

    void start()
    {
        lastTick = nowUs(clock);
        ticker.start();
    }

    void tick(ConsoleWindow *form)
    {
        const double now = nowUs(clock);
        lateness.push_back(std::max(0.0, now - lastTick - 10000.0));
        lastTick = now;
        // Every 10th tick, a click goes into the queue like one from the window system.
        if (++ticks % 10 == 0 && clickPostedAt < 0)
            postClick(control<QPushButton>(form, u"Button5"));
    }

    void postClick(QPushButton *button)
    {
        const QPointF centre = QRectF(button->rect()).center();
        const QPointF global = button->mapToGlobal(centre);
        clickPostedAt = nowUs(clock);
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, centre,
                                                            global, Qt::LeftButton, Qt::LeftButton,
                                                            Qt::NoModifier));
        QCoreApplication::postEvent(button,
                                    new QMouseEvent(QEvent::MouseButtonRelease, centre, global,
                                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }
};

int ingestProduct(int lines)
{
    FloodPeer peer;
    Console console(peer.port());
    ConsoleWindow *form = console.form;
    Responsiveness watch(form);
    const QString last = QString::fromLatin1(FloodPeer::line(lines - 1, FloodLineLength));
    QElapsedTimer clock;
    watch.start();
    clock.start();
    peer.send(0, lines, FloodLineLength);
    serveUntil([&] { return console.logEndsWith(last); });
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    watch.ticker.stop();
    std::printf("lines_per_s=%.0f timer_p99_ms=%.2f timer_max_ms=%.2f click_p99_ms=%.2f "
                "click_max_ms=%.2f clicks=%zu reports=%d\n",
                lines / seconds, Bench::percentile(watch.lateness, 99) / 1000,
                Bench::percentile(watch.lateness, 100) / 1000,
                Bench::percentile(watch.clickWaits, 99) / 1000,
                Bench::percentile(watch.clickWaits, 100) / 1000, watch.clickWaits.size(),
                console.presenter.shown);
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

// The toolkit's floor: the same lines, joined 100 at a time, each batch one append followed by
// one pass of the event loop (which paints it).
template <typename Progress>
double feedFloor(QPlainTextEdit &log, int first, int lines, int length, Progress progress)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = first; i < first + lines; i += BatchOfFloor) {
        QStringList batch;
        for (int j = i; j < std::min(i + BatchOfFloor, first + lines); ++j)
            batch.append(QString::fromLatin1(FloodPeer::line(j, length)));
        log.appendPlainText(batch.join(u'\n'));
        QCoreApplication::processEvents();
        progress(i + BatchOfFloor - first);
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

int ingestFloor(int lines)
{
    const auto log = bareLog();
    const double seconds = feedFloor(*log, 0, lines, FloodLineLength, [](int) {});
    std::printf("lines_per_s=%.0f\n", lines / seconds);
    return 0;
}

int burst(int filled)
{
    constexpr int BurstLines = 1000;
    constexpr int Bursts = 15;
    FloodPeer peer;
    Console console(peer.port());
    auto sendAndWait = [&](int first, int count) {
        const QString last =
            QString::fromLatin1(FloodPeer::line(first + count - 1, FloodLineLength));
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

int memory(bool product)
{
    constexpr int Step = 10000;
    constexpr int Steps = 10;
    std::vector<long> resident;
    if (product) {
        FloodPeer peer;
        Console console(peer.port());
        resident.push_back(residentKb());
        for (int s = 0; s < Steps; ++s) {
            const QString last =
                QString::fromLatin1(FloodPeer::line((s + 1) * Step - 1, MemoryLineLength));
            peer.send(s * Step, Step, MemoryLineLength);
            serveUntil([&] { return console.logEndsWith(last); });
            QTest::qWait(50);
            resident.push_back(residentKb());
        }
    } else {
        const auto log = bareLog();
        resident.push_back(residentKb());
        for (int s = 0; s < Steps; ++s) {
            feedFloor(*log, s * Step, Step, MemoryLineLength, [](int) {});
            QTest::qWait(50);
            resident.push_back(residentKb());
        }
    }
    const double total = double(resident.back() - resident.front());
    const double first = double(resident[1] - resident[0]);
    const double lastStep = double(resident[Steps] - resident[Steps - 1]);
    std::printf("kb_per_10k=%.1f first_10k_kb=%.1f last_10k_kb=%.1f\n", total / Steps, first,
                lastStep);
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
    if (mode == u"ingest" && args.size() == 3)
        return args[1] == u"floor" ? ingestFloor(args[2].toInt()) : ingestProduct(args[2].toInt());
    if (mode == u"burst" && args.size() == 2)
        return burst(args[1].toInt());
    if (mode == u"memory" && args.size() == 2)
        return memory(args[1] == u"product");
    std::fprintf(stderr, "usage: console-bench roundtrip PORT COUNT | ingest product|floor LINES |"
                         " burst FILLED | memory product|floor\n");
    return 2;
}
