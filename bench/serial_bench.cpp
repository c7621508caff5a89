// The settings window on a serial stream, in-process with the real window on the X server of
// $DISPLAY; the far end is a pseudo-terminal made here, attached as COM200 through the override
// folder of a private XDG_DATA_HOME.
//
//   stream product|floor BAUD SECONDS
//       reply lines ("LI192.168.0.200" CR LF) paced as the wire would carry them at BAUD, 8N1;
//       "floor" is the fair reference: a reader that wakes every 33 ms (the frame the tool
//       paints at) and takes everything pending at once; "view" is that reader with a bare
//       QPlainTextEdit the size of the settings window's log, one append per wake-up, painted as
//       Qt paints; "document" is that reader with the QPlainTextEdit never shown, which is what
//       keeping the lines in a text document costs before anything is painted.
//       Prints "cpu_percent=… sent=… logged=…".
//   longline RUN_BYTES LINES LINE_BYTES
//       as fast as the pseudo-terminal takes it: RUN_BYTES without LF, then LINES lines of
//       LINE_BYTES each ending in LF, while a hand clicks "Receber" through the X server every
//       half second; every byte is checked in the log as it is added. Prints the worst click,
//       the memory and the bytes found in the log against those sent.
#include "bench/bench_stats.h"
#include "bench/paint_watch.h"
#include "bench/x_probe.h"

#include "app/application.h"
#include "log/log_display.h"
#include "log/traffic_log.h"
#include "serial/com_ports.h"
#include "serial/serial_link.h"
#include "settings/settings_window.h"
#include "widgets/form_fonts.h"
#include "widgets/message_presenter.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

namespace {

constexpr int ComNumber = 200;
constexpr char Reply[] = "LI192.168.0.200\r\n";
constexpr size_t ReplyLength = sizeof Reply - 1;
// How long the far end may go on past its schedule before it gives up: a reader that stops
// reading cannot keep the benchmark waiting for ever.
constexpr double OverrunSeconds = 60;

class SilentPresenter : public MessagePresenter
{
public:
    void showError(const QString &, const QString &text) override
    {
        std::fprintf(stderr, "serial bench: failure report: %s\n", qPrintable(text));
    }
};

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "serial bench: %s\n", what);
    std::exit(1);
}

double cpuSeconds(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double monotonicSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

long residentKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The far end on the master side, on a thread of its own. Writes never block: the master is
// non-blocking and each write waits in poll() for room until a deadline, so the thread always
// ends, whatever the reader does. What the tool sends is read and thrown away meanwhile, so its
// output queue never fills.
class FarEnd
{
public:
    explicit FarEnd(int master) : master_(master)
    {
        allow(0);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~FarEnd() { join(); }

    void start(std::function<void(FarEnd &)> script)
    {
        thread_ = std::thread([this, script = std::move(script)] {
            const double startCpu = cpuSeconds(RUSAGE_THREAD);
            script(*this);
            cpu_ = cpuSeconds(RUSAGE_THREAD) - startCpu;
            done_ = true;
        });
    }
    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }
    bool done() const { return done_; }
    bool gaveUp() const { return gaveUp_; }
    double cpu() const { return cpu_; }
    // Gives the far end this many seconds from now, and the overrun beyond them.
    void allow(double seconds) { deadline_ = monotonicSeconds() + seconds + OverrunSeconds; }

    // Writes all of it; false when the deadline passed first.
    bool write(const char *data, size_t size)
    {
        while (size > 0) {
            const ssize_t n = ::write(master_, data, size);
            if (n > 0) {
                data += n;
                size -= size_t(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            if (!waitForRoom())
                return false;
        }
        return true;
    }

private:
    bool waitForRoom()
    {
        for (;;) {
            const double left = deadline_ - monotonicSeconds();
            if (left <= 0) {
                gaveUp_ = true;
                return false;
            }
            pollfd watch{master_, POLLIN | POLLOUT, 0};
            if (::poll(&watch, 1, std::min(100, int(left * 1000) + 1)) < 0 && errno != EINTR)
                return false;
            if (watch.revents & POLLIN)
                drain();
            if (watch.revents & POLLOUT)
                return true;
        }
    }

    void drain()
    {
        char sink[4096];
        while (::read(master_, sink, sizeof sink) > 0) {
        }
    }

    int master_;
    std::atomic<double> deadline_{0};
    std::atomic<bool> done_{false};
    std::atomic<bool> gaveUp_{false};
    double cpu_ = 0;
    std::thread thread_;
};

// One reply line each time the wire would have carried it at this speed.
struct PacedReplies
{
    double baud;
    double seconds;
    std::atomic<int> sent{0};

    void operator()(FarEnd &far)
    {
        const double bytesPerSecond = baud / 10; // 8N1: ten bits a byte
        const long stepNs = long(double(ReplyLength) / bytesPerSecond * 1e9);
        const int lines = int(seconds * bytesPerSecond / double(ReplyLength));
        timespec due{};
        ::clock_gettime(CLOCK_MONOTONIC, &due);
        for (int i = 0; i < lines; ++i) {
            due.tv_nsec += stepNs;
            while (due.tv_nsec >= 1000000000L) {
                due.tv_nsec -= 1000000000L;
                ++due.tv_sec;
            }
            ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
            if (!far.write(Reply, ReplyLength))
                return;
            ++sent;
        }
    }
};

void attach(const char *slavePath)
{
    QDir().mkpath(ComPorts::overrideFolder());
    const QString link = ComPorts::overrideFolder() + QStringLiteral("/COM%1").arg(ComNumber);
    QFile::remove(link);
    if (!QFile::link(QString::fromLocal8Bit(slavePath), link))
        fail("cannot link the pseudo-terminal as a COM port");
}

// The settings window of a whole application, its port open on the pseudo-terminal.
struct Settings
{
    SilentPresenter presenter;
    Application application{&presenter};
    SettingsWindow *form = nullptr;

    explicit Settings(const char *slavePath)
    {
        attach(slavePath);
        application.createWindows();
        form = application.settingsWindow();
        form->show();
        if (!QTest::qWaitForWindowExposed(form))
            fail("the settings window was never shown");
        form->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setCurrentIndex(ComNumber - 1);
        form->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        if (!form->findChild<SerialLink *>(QStringLiteral("VaComm1"))->isOpen())
            fail("COM200 did not open");
        QTest::qWait(100);
    }
    ~Settings() { form->findChild<QPushButton *>(QStringLiteral("Button2"))->click(); }

    TrafficLog *log() const { return form->findChild<TrafficLog *>(QStringLiteral("Memo1")); }
};

// Serves the event loop as the program does until the condition holds or the time is up.
template <typename Condition> bool serveUntil(Condition done, double limitSeconds)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(50);
    while (!done()) {
        if (clock.elapsed() > qint64(limitSeconds * 1000))
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

int countLoggedReplies(const TrafficLog *log)
{
    int count = 0;
    for (QTextBlock block = log->document()->begin(); block.isValid(); block = block.next())
        count += block.text().startsWith(QStringLiteral("[Rx] LI192.168.0.200")) ? 1 : 0;
    return count;
}

int streamProduct(int master, const char *slavePath, double baud, double seconds)
{
    Settings settings(slavePath);
    const TrafficLog *log = settings.log();
    PacedReplies replies{baud, seconds};
    if (seconds * baud / 10 / double(ReplyLength) >
        double(TrafficLog::ScrollbackLines - TrafficLog::ScrollbackLines / TrafficLog::TrimShare))
        fail("a stream that long would be trimmed from the log before it is counted");
    FarEnd far(master);
    far.allow(seconds);
    const double startCpu = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer clock;
    clock.start();
    far.start(std::ref(replies));
    // The event loop runs as in the program until the far end has written its last line, which
    // it does on time unless the machine holds it up: then it catches up, or gives up in the end.
    serveUntil([&] { return far.done(); }, seconds + OverrunSeconds + 10);
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    const double used = cpuSeconds(RUSAGE_SELF) - startCpu - far.cpu();
    far.join();
    // Anything still on its way gets a moment to arrive before it counts as lost.
    serveUntil([&] { return countLoggedReplies(log) >= replies.sent; }, 2);
    std::printf("cpu_percent=%.2f sent=%d logged=%d wall_s=%.2f gave_up=%d\n", 100.0 * used / wall,
                replies.sent.load(), countLoggedReplies(log), wall, int(far.gaveUp()));
    return 0;
}

// The fair floor: wakes every 33 ms, takes everything pending, counts the lines.
int streamFloor(int master, int slave, double baud, double seconds)
{
    PacedReplies replies{baud, seconds};
    FarEnd far(master);
    far.allow(seconds);
    ::fcntl(slave, F_SETFL, ::fcntl(slave, F_GETFL) | O_NONBLOCK);
    const double startCpu = cpuSeconds(RUSAGE_SELF);
    const double start = monotonicSeconds();
    far.start(std::ref(replies));
    int lines = 0;
    char buffer[65536];
    timespec due{};
    ::clock_gettime(CLOCK_MONOTONIC, &due);
    for (;;) {
        due.tv_nsec += 33'000'000L;
        while (due.tv_nsec >= 1000000000L) {
            due.tv_nsec -= 1000000000L;
            ++due.tv_sec;
        }
        ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
        const bool last = far.done();
        ssize_t n;
        while ((n = ::read(slave, buffer, sizeof buffer)) > 0)
            lines += int(std::count(buffer, buffer + n, '\n'));
        if (last)
            break;
    }
    const double wall = monotonicSeconds() - start;
    const double used = cpuSeconds(RUSAGE_SELF) - startCpu - far.cpu();
    far.join();
    std::printf("cpu_percent=%.2f sent=%d logged=%d wall_s=%.2f gave_up=%d\n", 100.0 * used / wall,
                replies.sent.load(), lines, wall, int(far.gaveUp()));
    return 0;
}

// The floor with a view: the same reader on a timer of the event loop, each batch one append to
// a bare QPlainTextEdit, which Qt paints on the next pass as it does for any widget.
int streamView(int master, int slave, double baud, double seconds, bool shown)
{
    QPlainTextEdit view;
    view.setUndoRedoEnabled(false);
    view.setFont(FormFonts::courierNew());
    view.resize(342, 78);
    if (shown) {
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            fail("the view was never shown");
    }
    ::fcntl(slave, F_SETFL, ::fcntl(slave, F_GETFL) | O_NONBLOCK);
    PacedReplies replies{baud, seconds};
    FarEnd far(master);
    far.allow(seconds);
    int lines = 0;
    QByteArray pending;
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake, &QTimer::timeout, [&] {
        char buffer[65536];
        ssize_t n;
        while ((n = ::read(slave, buffer, sizeof buffer)) > 0)
            pending.append(buffer, n);
        const qsizetype end = pending.lastIndexOf('\n');
        if (end < 0)
            return;
        QString text = QString::fromLatin1(pending.left(end));
        pending.remove(0, end + 1);
        lines += int(text.count(u'\n')) + 1;
        text.remove(u'\r');
        text.replace(u'\n', QStringLiteral("\n[Rx] "));
        view.appendPlainText(QStringLiteral("[Rx] ") + text);
    });
    const double startCpu = cpuSeconds(RUSAGE_SELF);
    const double start = monotonicSeconds();
    far.start(std::ref(replies));
    wake.start(33);
    serveUntil([&] { return far.done(); }, seconds + OverrunSeconds + 10);
    const double wall = monotonicSeconds() - start;
    const double used = cpuSeconds(RUSAGE_SELF) - startCpu - far.cpu();
    far.join();
    serveUntil([&] { return lines >= replies.sent; }, 2);
    std::printf("cpu_percent=%.2f sent=%d logged=%d wall_s=%.2f gave_up=%d\n", 100.0 * used / wall,
                replies.sent.load(), lines, wall, int(far.gaveUp()));
    return 0;
}

// --- One long run without LF, then long lines --------------------------------------------------

// The byte at this offset of the stream, LFs not counted: printable, no CR, no reply code.
char patternAt(qint64 offset)
{
    static constexpr char Alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    return Alphabet[offset % (sizeof Alphabet - 1)];
}

// Writes the run and the lines, in chunks, as fast as the pseudo-terminal takes them.
struct LongLines
{
    qint64 runBytes;
    int lines;
    qint64 lineBytes;
    std::atomic<qint64> written{0};

    void operator()(FarEnd &far)
    {
        constexpr qint64 Chunk = 65536;
        qint64 offset = 0;
        QByteArray chunk;
        auto put = [&](qint64 count, bool endLine) {
            for (qint64 left = count; left > 0;) {
                const qint64 size = std::min(left, Chunk);
                chunk.resize(size);
                for (qint64 i = 0; i < size; ++i)
                    chunk[i] = patternAt(offset + i);
                if (!far.write(chunk.constData(), size_t(size)))
                    return false;
                offset += size;
                left -= size;
                written = offset;
            }
            return !endLine || far.write("\n", 1);
        };
        if (!put(runBytes, false))
            return;
        for (int i = 0; i < lines; ++i) {
            if (!put(lineBytes, true))
                return;
        }
    }
};

// Reads every entry as the log adds it and checks it against the stream: the received bytes in
// order, each line after its "[Rx] " prefix (a piece of a longer one after the indent), the
// window's own "[Tx] " lines left aside.
class LogAudit : public QObject
{
public:
    explicit LogAudit(QTextDocument *document) : document_(document)
    {
        connect(document, &QTextDocument::contentsChange, this,
                [this](int position, int, int added) { audit(position, added); });
    }

    qint64 bytes = 0;
    qint64 mismatches = 0;
    qint64 firstMismatch = -1;

private:
    void audit(int position, int added)
    {
        if (added <= 0)
            return;
        QTextCursor cursor(document_);
        cursor.setPosition(position);
        cursor.setPosition(position + added, QTextCursor::KeepAnchor);
        const QString text = cursor.selectedText();
        for (QStringView block : QStringView(text).split(QChar::ParagraphSeparator))
            auditBlock(block);
    }

    void auditBlock(QStringView block)
    {
        QStringView payload;
        if (block.startsWith(TrafficLog::RxPrefix))
            payload = block.sliced(TrafficLog::RxPrefix.size());
        else if (block.startsWith(LogDisplay::ContinuationIndent))
            payload = block.sliced(LogDisplay::ContinuationIndent.size());
        else
            return; // empty, or a line the window sent
        for (const QChar c : payload) {
            if (c.unicode() != uchar(patternAt(bytes))) {
                ++mismatches;
                if (firstMismatch < 0)
                    firstMismatch = bytes;
            }
            ++bytes;
        }
    }

    QTextDocument *document_;
};

// Clicks "Receber" through the X server every half second until told to stop, timing each from
// the release to the button on the screen released after its handler ran.
class Clicker
{
public:
    explicit Clicker(QPushButton *button)
        : window_(button->window()->winId()),
          area_(QRect(button->mapTo(button->window(), QPoint(0, 0)), button->size())),
          centre_(button->mapToGlobal(button->rect().center())),
          painted_(button, [this, button] { return handled_ && !button->isDown(); })
    {
        QObject::connect(button, &QPushButton::clicked, [this] { handled_ = true; });
        thread_ = std::thread([this] { run(); });
    }
    ~Clicker() { finish(); }

    void finish()
    {
        stop_ = true;
        if (!thread_.joinable())
            return;
        serveUntil([this] { return done_.load(); }, 15);
        thread_.join();
    }

    std::vector<double> samples;
    int missed = 0;
    long peakKb = 0;

private:
    void run()
    {
        XProbe probe(window_);
        probe.moveTo(centre_);
        while (!stop_) {
            sample(400);
            if (stop_)
                break;
            probe.press();
            sample(100);
            handled_ = false;
            painted_.seen = false;
            const double released = probe.release();
            const double shown = probe.waitForDamage(
                area_, [this] { return painted_.seen.load(); }, 5000);
            if (shown < 0)
                ++missed;
            else
                samples.push_back(shown - released);
        }
        done_ = true;
    }

    // Waits, noting the memory every 20 ms meanwhile.
    void sample(int ms)
    {
        for (int waited = 0; waited < ms; waited += 20) {
            peakKb = std::max(peakKb, residentKb());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    unsigned long window_;
    QRect area_;
    QPoint centre_;
    std::atomic<bool> handled_{false};
    PaintWatch painted_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

int longLines(int master, const char *slavePath, qint64 runBytes, int lines, qint64 lineBytes)
{
    Settings settings(slavePath);
    LogAudit audit(settings.log()->document());
    const long startKb = residentKb();
    const qint64 total = runBytes + qint64(lines) * lineBytes;
    LongLines stream{runBytes, lines, lineBytes};
    FarEnd far(master);
    QElapsedTimer clock;
    long settleKb = 0;
    std::vector<double> clicks;
    int missed = 0;
    long peakKb = 0;
    {
        Clicker clicker(settings.form->findChild<QPushButton *>(QStringLiteral("Button5")));
        clock.start();
        far.allow(240);
        far.start(std::ref(stream));
        serveUntil([&] { return far.done() && audit.bytes >= total; }, 300);
        far.join();
        settleKb = residentKb();
        clicker.finish();
        clicks = clicker.samples;
        missed = clicker.missed;
        peakKb = clicker.peakKb;
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    std::printf("sent=%lld logged=%lld mismatched=%lld first_mismatch=%lld seconds=%.1f "
                "mb_per_s=%.2f rss_start_mb=%.1f rss_peak_mb=%.1f rss_end_mb=%.1f "
                "click_p50_ms=%.2f click_max_ms=%.2f clicks=%zu clicks_missed=%d gave_up=%d\n",
                (long long)stream.written.load(), (long long)audit.bytes,
                (long long)audit.mismatches, (long long)audit.firstMismatch, seconds,
                double(stream.written.load()) / seconds / 1e6, double(startKb) / 1024,
                double(std::max<long>(peakKb, settleKb)) / 1024, double(settleKb) / 1024,
                Bench::percentile(clicks, 50) / 1000, Bench::percentile(clicks, 100) / 1000,
                clicks.size(), missed, int(far.gaveUp()));
    return 0;
}

[[noreturn]] void usage(const char *program)
{
    std::fprintf(
        stderr,
        "usage: %s stream product|floor|view|document BAUD SECONDS | longline RUN_BYTES LINES "
        "LINE_BYTES\n",
        program);
    std::exit(2);
}

} // namespace

int main(int argc, char *argv[])
{
    const bool stream = argc == 5 && std::strcmp(argv[1], "stream") == 0;
    const bool longline = argc == 5 && std::strcmp(argv[1], "longline") == 0;
    if (!stream && !longline)
        usage(argv[0]);
    int master = -1;
    int slave = -1;
    termios raw{};
    cfmakeraw(&raw);
    if (::openpty(&master, &slave, nullptr, &raw, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }
    const bool floor = stream && std::strcmp(argv[2], "floor") == 0;
    if (floor)
        return streamFloor(master, slave, std::atof(argv[3]), std::atof(argv[4]));

    // The tool opens the device by its name; this end is not needed open here.
    const std::string path = ::ttyname(slave);
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QApplication toolkit(argc, argv);
    initialiseApplication(toolkit);
    if (stream && (std::strcmp(argv[2], "view") == 0 || std::strcmp(argv[2], "document") == 0))
        return streamView(master, slave, std::atof(argv[3]), std::atof(argv[4]),
                          std::strcmp(argv[2], "view") == 0);
    ::close(slave);
    if (stream)
        return streamProduct(master, path.c_str(), std::atof(argv[3]), std::atof(argv[4]));
    return longLines(master, path.c_str(), std::atoll(argv[2]), std::atoi(argv[3]),
                     std::atoll(argv[4]));
}
