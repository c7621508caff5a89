// A serial stream of reply lines at 115200 baud into the settings window, in-process with the
// real window on the X server of $DISPLAY, against a bare reader of the same stream.
//
// Usage: vbt-bench-serial product|floor SECONDS
// Prints "cpu_percent=… sent=… logged=…". The far end is a pseudo-terminal made here, attached
// as COM200 through the override folder of a private XDG_DATA_HOME.
#include "application.h"
#include "com_ports.h"
#include "message_presenter.h"
#include "serial_link.h"
#include "settings_window.h"
#include "traffic_log.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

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
#include <thread>

namespace {

constexpr int ComNumber = 200;
constexpr char Reply[] = "LI192.168.0.200\r\n";
constexpr size_t ReplyLength = sizeof Reply - 1;
constexpr double BytesPerSecond = 115200.0 / 10; // 8N1: ten bits a byte

class SilentPresenter : public MessagePresenter
{
public:
    void showError(const QString &, const QString &text) override
    {
        std::fprintf(stderr, "serial bench: failure report: %s\n", qPrintable(text));
    }
};

double cpuSeconds(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Writes one reply line to the master each time the wire would have carried it.
class PacedBoard
{
public:
    PacedBoard(int master, double seconds) : master_(master), seconds_(seconds) {}

    void start()
    {
        thread_ = std::thread([this] { run(); });
    }
    void join() { thread_.join(); }
    int sent() const { return sent_; }
    double cpu() const { return cpu_; }

private:
    void run()
    {
        const double startCpu = cpuSeconds(RUSAGE_THREAD);
        timespec due{};
        ::clock_gettime(CLOCK_MONOTONIC, &due);
        const long stepNs = long(double(ReplyLength) / BytesPerSecond * 1e9);
        const int lines = int(seconds_ * BytesPerSecond / double(ReplyLength));
        for (int i = 0; i < lines; ++i) {
            due.tv_nsec += stepNs;
            while (due.tv_nsec >= 1000000000L) {
                due.tv_nsec -= 1000000000L;
                ++due.tv_sec;
            }
            ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
            if (::write(master_, Reply, ReplyLength) != ssize_t(ReplyLength))
                break;
            ++sent_;
        }
        cpu_ = cpuSeconds(RUSAGE_THREAD) - startCpu;
    }

    int master_;
    double seconds_;
    std::atomic<int> sent_{0};
    double cpu_ = 0;
    std::thread thread_;
};

int countLoggedReplies(const TrafficLog *log)
{
    int count = 0;
    for (QTextBlock block = log->document()->begin(); block.isValid(); block = block.next())
        count += block.text().startsWith(QStringLiteral("[Rx] LI192.168.0.200")) ? 1 : 0;
    return count;
}

void attach(const char *slavePath)
{
    QDir().mkpath(ComPorts::overrideFolder());
    const QString link = ComPorts::overrideFolder() + QStringLiteral("/COM%1").arg(ComNumber);
    QFile::remove(link);
    if (!QFile::link(QString::fromLocal8Bit(slavePath), link)) {
        std::fprintf(stderr, "serial bench: cannot link %s\n", qPrintable(link));
        std::exit(1);
    }
}

int product(int master, const char *slavePath, double seconds)
{
    attach(slavePath);
    SilentPresenter presenter;
    Application application(&presenter);
    application.createWindows();
    SettingsWindow *form = application.settingsWindow();
    form->show();
    if (!QTest::qWaitForWindowExposed(form))
        return 1;
    form->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setCurrentIndex(ComNumber - 1);
    form->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    if (!form->findChild<SerialLink *>(QStringLiteral("VaComm1"))->isOpen()) {
        std::fprintf(stderr, "serial bench: COM%d did not open\n", ComNumber);
        return 1;
    }
    QTest::qWait(100);

    PacedBoard board(master, seconds);
    const double startCpu = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer clock;
    clock.start();
    board.start();
    // The event loop runs as in the program; the stream decides how long.
    QTimer end;
    end.setSingleShot(true);
    end.start(int(seconds * 1000) + 200);
    while (end.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    board.join();
    const double used = cpuSeconds(RUSAGE_SELF) - startCpu - board.cpu();
    const double wall = double(clock.nsecsElapsed()) / 1e9;
    // Anything still on its way gets a moment to arrive before it counts as lost.
    QElapsedTimer grace;
    grace.start();
    const auto *log = form->findChild<TrafficLog *>(QStringLiteral("Memo1"));
    int logged = countLoggedReplies(log);
    QTimer wake;
    wake.start(50);
    while (logged < board.sent() && grace.elapsed() < 2000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        logged = countLoggedReplies(log);
    }
    std::printf("cpu_percent=%.2f sent=%d logged=%d\n", 100.0 * used / wall, board.sent(), logged);
    form->findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    return 0;
}

// The floor: a reader that waits for input and counts the lines, nothing else.
int floor(int master, int slave, double seconds)
{
    PacedBoard board(master, seconds);
    const double startCpu = cpuSeconds(RUSAGE_SELF);
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    board.start();
    int lines = 0;
    char buffer[4096];
    for (;;) {
        pollfd watch{slave, POLLIN, 0};
        if (::poll(&watch, 1, 500) <= 0)
            break; // the stream has ended
        const ssize_t n = ::read(slave, buffer, sizeof buffer);
        if (n <= 0)
            break;
        lines += int(std::count(buffer, buffer + n, '\n'));
    }
    board.join();
    timespec end{};
    ::clock_gettime(CLOCK_MONOTONIC, &end);
    const double wall =
        double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9 - 0.5;
    const double used = cpuSeconds(RUSAGE_SELF) - startCpu - board.cpu();
    std::printf("cpu_percent=%.2f sent=%d logged=%d\n", 100.0 * used / wall, board.sent(), lines);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s product|floor SECONDS\n", argv[0]);
        return 2;
    }
    const bool isProduct = std::strcmp(argv[1], "product") == 0;
    const double seconds = std::atof(argv[2]);
    int master = -1;
    int slave = -1;
    termios raw{};
    cfmakeraw(&raw);
    if (::openpty(&master, &slave, nullptr, &raw, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }
    if (!isProduct)
        return floor(master, slave, seconds);

    // The tool opens the device by its name; this end is not needed open here.
    const char *slavePath = ::ttyname(slave);
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QApplication toolkit(argc, argv);
    initialiseApplication(toolkit);
    const std::string path = slavePath;
    ::close(slave);
    return product(master, path.c_str(), seconds);
}
