// From the release of a real click on "Receber" to the radio item the board's answer selects being
// on the screen: the click goes through the X server (XTest), the answer comes from a board on
// 127.0.0.1, and "on the screen" is the window's damage over that item, seen by a second X client.
//
// Usage: vbt-bench-click-paint product|bare CLICKS
//   product  the console window of the whole application, relay 1's row on page "ts1"
//   bare     the reference: a bare Qt window with a group of radio buttons and a button, and a raw
//            non-blocking socket read through a QSocketNotifier, which paints every change at once
// Prints "median_us=… p99_us=… max_us=… clicks=… missed=…".
//
// Each click is made as a hand makes it: the pointer rests on the button, the button is held down
// for 100 ms and let go, and the next click comes 150 ms later. Before each click the selection is
// cleared (and that painted), so the answer is a change the window has to show.
#include "bench/bench_stats.h"
#include "bench/console_session.h"
#include "bench/echo_board.h"
#include "bench/paint_watch.h"
#include "bench/x_probe.h"
#include "tests/support/loopback_listener.h"

#include "app/application.h"
#include "widgets/radio_group.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSocketNotifier>
#include <QTabWidget>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

constexpr int WarmUpClicks = 20;
constexpr int HoldMs = 100;
constexpr int GapMs = 150;
constexpr int AnswerTimeoutMs = 2000;

// What a click is made on and what it should bring to the screen.
struct Target
{
    QWidget *window = nullptr;
    QPushButton *button = nullptr;
    // Clears the selection; the answer to a click sets it again.
    std::function<void()> clear;
    // The item the answer selects, once one has been answered.
    std::function<QWidget *()> selectedItem;
};

// The reference: the same controls on a bare window, and the board read the simplest way.
class BareWindow : public QWidget
{
public:
    explicit BareWindow(quint16 port)
    {
        setWindowTitle(QStringLiteral("Bare window"));
        setFixedSize(634, 432);
        auto *box = new QGroupBox(QStringLiteral(" Rele 1 "), this);
        box->setGeometry(11, 130, 490, 41);
        for (int i = 0; i < 3; ++i) {
            auto *item = new QRadioButton(QStringLiteral("Item %1").arg(i), box);
            item->setGeometry(8 + 160 * i, 16, 150, 17);
            items_.addButton(item, i);
        }
        button_ = new QPushButton(QStringLiteral("Receber"), this);
        button_->setGeometry(562, 140, 55, 25);
        connectTo(port);
        connect(button_, &QPushButton::clicked, this, [this] { ask(); });
    }
    ~BareWindow() override
    {
        delete readable_;
        ::close(fd_);
    }

    QPushButton *button() const { return button_; }
    QWidget *selectedItem() const { return items_.checkedButton(); }
    void clear()
    {
        QAbstractButton *checked = items_.checkedButton();
        if (!checked)
            return;
        items_.setExclusive(false);
        checked->setChecked(false);
        items_.setExclusive(true);
    }

private:
    void connectTo(quint16 port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = loopbackAddress(port);
        if (::connect(fd_, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
            Bench::fail("the bare window cannot connect to 127.0.0.1");
        const int on = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
        readable_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(readable_, &QSocketNotifier::activated, this, [this] { read(); });
    }

    void ask()
    {
        if (::send(fd_, "2;1;\r", 5, MSG_NOSIGNAL) != 5)
            Bench::fail("the bare window's request did not go out");
    }

    // "2;1;V;" CR LF selects item V.
    void read()
    {
        char buffer[4096];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        pending_.append(buffer, n);
        qsizetype end;
        while ((end = pending_.indexOf("\r\n")) >= 0) {
            const QList<QByteArray> fields = pending_.left(end).split(';');
            pending_.remove(0, end + 2);
            if (fields.size() >= 3)
                if (QAbstractButton *item = items_.button(fields[2].toInt()))
                    item->setChecked(true);
        }
    }

    int fd_ = -1;
    QSocketNotifier *readable_ = nullptr;
    QByteArray pending_;
    QButtonGroup items_;
    QPushButton *button_ = nullptr;
};

QRect areaInWindow(const QWidget *widget)
{
    const QRect local = widget->rect();
    return QRect(widget->mapTo(widget->window(), local.topLeft()), local.size());
}

QPoint centreOnScreen(const QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void onGuiThread(QObject *context, std::function<void()> call)
{
    QMetaObject::invokeMethod(context, std::move(call), Qt::QueuedConnection);
}

// The clicks, on the probe's thread; returns the samples (release → painted, µs) and the misses.
std::vector<double> clickAll(const Target &target, QRect item, unsigned long window, int clicks,
                             PaintWatch &paint, int &missed)
{
    XProbe probe(window);
    probe.moveTo(centreOnScreen(target.button));
    probe.waitForQuiet(100, 2000);
    std::vector<double> samples;
    for (int i = 0; i < WarmUpClicks + clicks; ++i) {
        paint.seen = false;
        onGuiThread(target.window, target.clear);
        probe.waitForDamage(
            item, [] { return true; }, AnswerTimeoutMs);
        probe.waitForQuiet(50, 1000);
        probe.press();
        sleepMs(HoldMs);
        const double released = probe.release();
        const double painted = probe.waitForDamage(
            item, [&paint] { return paint.seen.load(); }, AnswerTimeoutMs);
        if (painted < 0)
            ++missed;
        else if (i >= WarmUpClicks)
            samples.push_back(painted - released);
        sleepMs(GapMs);
    }
    return samples;
}

int measure(const Target &target, int clicks)
{
    // The first answer shows which item it selects; then the window settles.
    target.button->click();
    Bench::serveUntil([&] { return target.selectedItem() != nullptr; }, 10000);
    QWidget *item = target.selectedItem();
    auto *checked = qobject_cast<QAbstractButton *>(item);
    if (!checked)
        Bench::fail("the selected item is no button");
    PaintWatch paint(item, [checked] { return checked->isChecked(); });
    const QRect area = areaInWindow(item);
    const unsigned long window = target.window->winId();
    QTest::qWait(200);

    std::vector<double> samples;
    int missed = 0;
    std::atomic<bool> done{false};
    std::thread clicker([&] {
        samples = clickAll(target, area, window, clicks, paint, missed);
        done = true;
    });
    Bench::serveUntil([&] { return done.load(); }, 30000 + qint64(clicks) * 3000);
    clicker.join();
    // An answer held for the next frame shows as one past a frame's length.
    const auto late =
        std::count_if(samples.begin(), samples.end(), [](double us) { return us > 16000; });
    std::printf("median_us=%.1f p99_us=%.1f max_us=%.1f clicks=%zu missed=%d late=%td\n",
                Bench::percentile(samples, 50), Bench::percentile(samples, 99),
                Bench::percentile(samples, 100), samples.size(), missed, late);
    return 0;
}

int product(int clicks)
{
    EchoBoard board;
    Bench::Console console(board.port());
    ConsoleWindow *form = console.form;
    Bench::control<QTabWidget>(form, u"pgc1")
        ->setCurrentWidget(Bench::control<QWidget>(form, u"ts1"));
    auto *relay1 = Bench::control<RadioGroup>(form, u"RadioGroup3");
    Target target;
    target.window = form;
    target.button = Bench::control<QPushButton>(form, u"Button9");
    target.clear = [relay1] { relay1->setItemIndex(-1); };
    target.selectedItem = [relay1]() -> QWidget * {
        const int index = relay1->itemIndex();
        return index < 0 ? nullptr : relay1->buttons().at(index);
    };
    target.clear();
    return measure(target, clicks);
}

int bare(int clicks)
{
    EchoBoard board;
    BareWindow window(board.port());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        Bench::fail("the bare window was never shown");
    Target target;
    target.window = &window;
    target.button = window.button();
    target.clear = [&window] { window.clear(); };
    target.selectedItem = [&window] { return window.selectedItem(); };
    return measure(target, clicks);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication toolkit(argc, argv);
    initialiseApplication(toolkit);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 2 && (args[0] == u"product" || args[0] == u"bare")) {
        const int clicks = std::clamp(args[1].toInt(), 1, 2000);
        return args[0] == u"product" ? product(clicks) : bare(clicks);
    }
    std::fprintf(stderr, "usage: vbt-bench-click-paint product|bare CLICKS\n");
    return 2;
}
