// The program as the user runs it (its own binary, its own failure reports, its own boxes) under a
// flood from a board on 127.0.0.1, driven only through the X server the way a technician drives
// it: the address and port typed into the console, "Abrir" clicked, then "Receber" clicked every
// half second while the board sends.
//
// Usage: vbt-bench-shipped-console PROGRAM rest|lines|unpaced|cut SECONDS [PERIOD_US]
//   rest     no flood: the clicks' reference; then a few blocks that fail the reply handler, one
//            at a time, each report dismissed with Enter: the reports' reference
//   lines    whole reply lines as the board writes them, one reply per write, paced (one every
//            PERIOD_US, 100 by default) so that no block is cut inside a reply
//   unpaced  one reply per write, as fast as the connection takes them: where the console falls
//            behind, the connection cuts the writes it holds back where its buffer is full
//   cut      32 KiB writes of whole lines as fast as loopback carries them: the connection cuts
//            them where its buffers are full, so blocks start inside a line, and every such block
//            opens a failure report (by design); each report found standing is dismissed with
//            Enter, as the technician would
// Prints key=value lines, the summary last.
//
// The driver learns where the controls are from the program's own window class, laid out here
// but never shown; it types into the fields only after checking, on the screen, that the host
// field holds what it typed (the field's default is the board's real address, never used here).
#include "bench/bench_stats.h"
#include "bench/flood_peer.h"
#include "tests/support/loopback_listener.h"

#include "app/application.h"
#include "console/console_window.h"
#include "console/parameter_layout.h"
#include "protocol/board_protocol.h"
#include "widgets/message_presenter.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Bool, Status ...) would otherwise clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

namespace {

// The program under test, ended with this driver whatever way it ends.
pid_t programPid = 0;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "shipped console: %s\n", what);
    if (programPid > 0)
        ::kill(programPid, SIGKILL);
    std::_Exit(1);
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

enum class Mode
{
    Rest,
    Lines,
    Unpaced,
    Cut
};

constexpr int LineLength = 13; // "2;1;1;#000042", then CR LF
constexpr int CutChunk = 32768;

// Where the controls are, in the console window's coordinates, from the window class itself.
struct Layout
{
    QSize window;
    QRect hostEdit;
    QRect portEdit;
    QRect openButton;
    QRect readButton;
    QImage hostTyped;   // the host field's inside holding 127.0.0.1
    QImage hostDefault; // ... and holding its default
};

QRect inWindow(const QWidget *control)
{
    return QRect(control->mapTo(control->window(), QPoint(0, 0)), control->size());
}

// The inside of an edit, clear of its frame, where the text is drawn.
QImage editInside(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    return edit->grab()
        .toImage()
        .convertToFormat(QImage::Format_RGB32)
        .copy(edit->rect().adjusted(4, 4, -4, -4));
}

Layout learnLayout()
{
    Layout layout;
    // Laid out only: nothing here can fail, and no box is ever shown by this copy.
    ModalMessagePresenter presenter;
    Application application(&presenter);
    application.createWindows();
    ConsoleWindow *form = application.consoleWindow();
    form->setAttribute(Qt::WA_DontShowOnScreen);
    form->show();
    QCoreApplication::processEvents();
    layout.window = form->size();
    auto *host = form->findChild<QLineEdit *>(QStringLiteral("MaskEdit1"));
    auto *port = form->findChild<QLineEdit *>(QStringLiteral("MaskEdit2"));
    auto *open = form->findChild<QPushButton *>(QStringLiteral("Button1"));
    // The read button of the first row on the page the console opens with.
    auto *pages = form->findChild<QTabWidget *>(QStringLiteral("pgc1"));
    QPushButton *read = nullptr;
    const auto parameters = BoardProtocol::parameters();
    for (std::size_t i = 0; i < parameters.size() && !read; ++i) {
        if (parameters[i].page == pages->currentIndex())
            read = form->findChild<QPushButton *>(ParameterLayout::readButtonName(int(i)));
    }
    if (!host || !port || !open || !read)
        fail("a control of the console is missing");
    layout.hostEdit = inWindow(host);
    layout.portEdit = inWindow(port);
    layout.openButton = inWindow(open);
    layout.readButton = inWindow(read);
    layout.hostTyped = editInside(host, QStringLiteral("127.0.0.1"));
    layout.hostDefault = editInside(host, host->text().isEmpty() ? QStringLiteral("x")
                                                                 : QStringLiteral("192.168.0.200"));
    form->hide();
    return layout;
}

// --- The board ---------------------------------------------------------------------------------

class Board
{
public:
    Board(Mode mode, int periodUs) : mode_(mode), periodUs_(periodUs)
    {
        const LoopbackListener listener = listenOnLoopback(1);
        if (!listener.ok())
            fail("cannot listen on 127.0.0.1");
        listener_ = listener.fd;
        port_ = listener.port;
        thread_ = std::thread([this] { serve(); });
    }
    ~Board()
    {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }

    std::uint16_t port() const { return port_; }
    bool connected() const { return connected_; }
    void startFlood()
    {
        floodStartUs = Bench::nowUs();
        flooding_ = true;
    }
    void stopFlood()
    {
        flooding_ = false;
        floodEndUs = Bench::nowUs();
    }
    // One block that fails the reply handler (a reply cut at its '#').
    void sendBadBlock() { ++badBlocks_; }

    std::atomic<int> requests{0};
    std::atomic<double> lastRequestUs{0};
    std::atomic<long long> replies{0};
    std::atomic<long long> bytes{0};
    std::atomic<double> badSentUs{0};
    std::atomic<int> behind{0}; // times the paced flood fell more than 10 ms behind its schedule
    std::atomic<double> floodStartUs{0};
    std::atomic<double> floodEndUs{0};

private:
    void serve()
    {
        pollfd waitAccept{listener_, POLLIN, 0};
        while (!stop_ && ::poll(&waitAccept, 1, 100) == 0) {
        }
        if (stop_)
            return;
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        if (mode_ != Mode::Cut) {
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        }
        connected_ = true;
        QByteArray out;
        qsizetype written = 0;
        long long next = 0;
        double due = 0;
        bool wasFlooding = false;
        while (!stop_) {
            readRequests(fd);
            if (flooding_ && !wasFlooding)
                due = Bench::nowUs();
            wasFlooding = flooding_;
            if (written == out.size()) {
                out.clear();
                written = 0;
                if (badBlocks_ > 0) {
                    --badBlocks_;
                    out = "#" + QByteArray::number(next++) + "\r\n";
                    badSentUs = Bench::nowUs();
                } else if (flooding_) {
                    out = nextWrite(next, due);
                }
            }
            if (written < out.size()) {
                const ssize_t n = ::send(fd, out.constData() + written,
                                         size_t(out.size() - written), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) {
                    written += n;
                    bytes += n;
                    continue;
                }
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                    break;
            }
            // Room to write, a request, or the time of the next paced reply.
            pollfd watch{fd, short(POLLIN | (written < out.size() ? POLLOUT : 0)), 0};
            int waitMs = 20;
            if (flooding_ && written == out.size() && mode_ == Mode::Lines)
                waitMs = 0;
            ::poll(&watch, 1, waitMs);
            if (waitMs == 0)
                waitUntil(due);
        }
        ::close(fd);
    }

    QByteArray nextWrite(long long &next, double &due)
    {
        if (mode_ == Mode::Cut) {
            QByteArray chunk;
            while (chunk.size() < CutChunk) {
                chunk += FloodPeer::line(int(next++ % 1000000), LineLength) + "\r\n";
                ++replies;
            }
            return chunk;
        }
        if (mode_ == Mode::Lines) {
            const double now = Bench::nowUs();
            if (now < due)
                return {};
            due += periodUs_;
            if (now - due > 10000) {
                ++behind;
                due = now + periodUs_;
            }
        }
        ++replies;
        return FloodPeer::line(int(next++ % 1000000), LineLength) + "\r\n";
    }

    void waitUntil(double dueUs)
    {
        // Short sleeps: the schedule is kept by `due`, not by the sleep's precision.
        const double left = dueUs - Bench::nowUs();
        if (left > 0)
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::min<long>(long(left), 2000)));
    }

    void readRequests(int fd)
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0)
                return;
            const int ends = int(std::count(buffer, buffer + n, '\r'));
            if (ends > 0) {
                lastRequestUs = Bench::nowUs();
                requests += ends;
            }
        }
    }

    Mode mode_;
    int periodUs_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> connected_{false};
    std::atomic<bool> flooding_{false};
    std::atomic<int> badBlocks_{0};
    std::thread thread_;
};

// --- The screen --------------------------------------------------------------------------------

// The X server as the technician's hands and eyes: the program's top-level windows as they are
// mapped and unmapped, the console's damage, and the pointer and keys through XTest.
class XDesk
{
public:
    XDesk()
    {
        display_ = XOpenDisplay(nullptr);
        if (!display_)
            fail("no X display");
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display_, &event, &error, &major, &minor))
            fail("the X server has no XTest");
        if (!XDamageQueryExtension(display_, &damageBase_, &error))
            fail("the X server has no Damage");
        XDamageQueryVersion(display_, &major, &minor);
        root_ = DefaultRootWindow(display_);
        pidAtom_ = XInternAtom(display_, "_NET_WM_PID", False);
        XSelectInput(display_, root_, SubstructureNotifyMask);
        XSync(display_, False);
    }
    ~XDesk() { XCloseDisplay(display_); }

    pid_t launch(const char *program)
    {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ConnectionNumber(display_));
            ::execl(program, program, static_cast<char *>(nullptr));
            std::perror("exec");
            ::_exit(127);
        }
        programPid = pid_;
        return pid_;
    }

    void end()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 300 && ::waitpid(pid_, nullptr, WNOHANG) != pid_; ++i)
            sleepMs(10);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, WNOHANG);
        pid_ = 0;
        programPid = 0;
    }

    // Serves the X events until the condition holds or the time is up; true when it held.
    template <typename Condition> bool serveUntil(Condition done, int timeoutMs)
    {
        const double deadline = Bench::nowUs() + timeoutMs * 1000.0;
        for (;;) {
            while (XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
                handle(event);
            }
            if (done())
                return true;
            const double left = deadline - Bench::nowUs();
            if (left <= 0)
                return false;
            pollfd watch{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&watch, 1, std::min(int(left / 1000) + 1, 2));
        }
    }

    Window console() const { return console_; }
    const std::vector<Window> &boxes() const { return boxes_; }
    int boxesOpened() const { return opened_; }
    double lastBoxMappedUs() const { return lastMappedUs_; }
    double lastUnmappedUs() const { return lastUnmappedUs_; }
    Window lastUnmapped() const { return lastUnmapped_; }

    // Damage over `area` of the console from now on counts.
    void watchArea(const QRect &area)
    {
        area_ = area;
        areaDamagedUs_ = -1;
    }
    double areaDamagedUs() const { return areaDamagedUs_; }

    QPoint origin(Window window)
    {
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(display_, window, root_, 0, 0, &x, &y, &child);
        return {x, y};
    }

    // A click as a hand makes it: held for 100 ms; returns when the release went to the server.
    // `beforeRelease` runs once the press has been drawn.
    double click(QPoint global, const std::function<void()> &beforeRelease = {})
    {
        XTestFakeMotionEvent(display_, DefaultScreen(display_), global.x(), global.y(),
                             CurrentTime);
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XFlush(display_);
        serveUntil([] { return false; }, 100);
        if (beforeRelease)
            beforeRelease();
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XFlush(display_);
        return Bench::nowUs();
    }

    // Returns when the key's release went to the server.
    double key(KeySym symbol, bool control = false)
    {
        const KeyCode code = XKeysymToKeycode(display_, symbol);
        const KeyCode ctrl = XKeysymToKeycode(display_, XK_Control_L);
        if (control)
            XTestFakeKeyEvent(display_, ctrl, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        if (control)
            XTestFakeKeyEvent(display_, ctrl, False, CurrentTime);
        XFlush(display_);
        return Bench::nowUs();
    }

    void type(const QString &text)
    {
        for (QChar c : text) {
            key(c == u'.' ? XK_period : KeySym(XK_0 + (c.unicode() - u'0')));
            sleepMs(5);
        }
    }

    void focus(Window window)
    {
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        XFlush(display_);
    }

    QImage capture(Window window, const QRect &area)
    {
        XImage *image = XGetImage(display_, window, area.x(), area.y(), unsigned(area.width()),
                                  unsigned(area.height()), AllPlanes, ZPixmap);
        if (!image)
            return {};
        QImage copy(area.size(), QImage::Format_RGB32);
        for (int y = 0; y < area.height(); ++y) {
            for (int x = 0; x < area.width(); ++x)
                copy.setPixel(x, y, QRgb(XGetPixel(image, x, y) | 0xff000000u));
        }
        XDestroyImage(image);
        return copy;
    }

private:
    pid_t pidOf(Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char *data = nullptr;
        pid_t pid = -1;
        if (XGetWindowProperty(display_, window, pidAtom_, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &after, &data) == Success &&
            data) {
            if (items == 1 && format == 32)
                pid = pid_t(*reinterpret_cast<unsigned long *>(data));
            XFree(data);
        }
        return pid;
    }

    void handle(const XEvent &event)
    {
        if (event.type == MapNotify && !event.xmap.override_redirect &&
            pidOf(event.xmap.window) == pid_) {
            if (!console_) {
                console_ = event.xmap.window;
                XDamageCreate(display_, console_, XDamageReportRawRectangles);
            } else {
                boxes_.push_back(event.xmap.window);
                ++opened_;
                lastMappedUs_ = Bench::nowUs();
            }
        } else if (event.type == UnmapNotify || event.type == DestroyNotify) {
            const Window window =
                event.type == UnmapNotify ? event.xunmap.window : event.xdestroywindow.window;
            const auto at = std::find(boxes_.begin(), boxes_.end(), window);
            if (at != boxes_.end()) {
                boxes_.erase(at);
                lastUnmapped_ = window;
                lastUnmappedUs_ = Bench::nowUs();
            }
        } else if (event.type == damageBase_ + XDamageNotify) {
            const auto &damage = reinterpret_cast<const XDamageNotifyEvent &>(event);
            const QRect rect(damage.area.x, damage.area.y, damage.area.width, damage.area.height);
            if (damage.drawable == console_ && areaDamagedUs_ < 0 && rect.intersects(area_))
                areaDamagedUs_ = Bench::nowUs();
        }
    }

    Display *display_ = nullptr;
    Window root_ = 0;
    Atom pidAtom_ = 0;
    int damageBase_ = 0;
    pid_t pid_ = 0;
    Window console_ = 0;
    std::vector<Window> boxes_;
    int opened_ = 0;
    double lastMappedUs_ = -1;
    double lastUnmappedUs_ = -1;
    Window lastUnmapped_ = 0;
    QRect area_;
    double areaDamagedUs_ = -1;
};

// How many pixels of two images of one size differ.
int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            count += (a.pixel(x, y) & 0xffffff) != (b.pixel(x, y) & 0xffffff);
    }
    return count;
}

// Types the board's loopback address and port into the console and opens the connection; tries
// the typing again when the host field does not show it.
void connectConsole(XDesk &screen, const Layout &layout, Board &board)
{
    const Window console = screen.console();
    const QPoint at = screen.origin(console);
    const QRect inside = layout.hostEdit.adjusted(4, 4, -4, -4);
    bool typed = false;
    for (int attempt = 0; attempt < 3 && !typed; ++attempt) {
        screen.focus(console);
        screen.serveUntil([] { return false; }, 200);
        screen.click(at + layout.hostEdit.center());
        screen.key(XK_a, true);
        screen.type(QStringLiteral("127.0.0.1"));
        screen.click(at + layout.portEdit.center());
        screen.key(XK_a, true);
        screen.type(QString::number(board.port()));
        screen.serveUntil([] { return false; }, 300);
        // The host field must show what was typed, not its default, before "Abrir".
        const QImage shown = screen.capture(console, inside);
        const int fromTyped = differingPixels(shown, layout.hostTyped);
        const int fromDefault = differingPixels(shown, layout.hostDefault);
        std::fprintf(stderr, "host field: %d pixels off the typed text, %d off the default\n",
                     fromTyped, fromDefault);
        typed = !shown.isNull() && fromTyped * 4 < fromDefault;
    }
    if (!typed)
        fail("the host field does not show 127.0.0.1; nothing was opened");
    screen.click(at + layout.openButton.center());
    if (!screen.serveUntil([&] { return board.connected(); }, 10000))
        fail("the console did not connect to the board on 127.0.0.1");
    screen.serveUntil([] { return false; }, 300);
}

struct Clicks
{
    std::vector<double> handled; // release → the request at the board
    std::vector<double> painted; // release → the button's area on the screen after that
    int made = 0;
    int unanswered = 0;
};

// One click on "Receber": true when the board got its request within the time given.
bool clickRead(XDesk &screen, const Layout &layout, Board &board, Clicks &clicks, int answerMs)
{
    const QPoint at = screen.origin(screen.console()) + layout.readButton.center();
    const int before = board.requests;
    ++clicks.made;
    const double released = screen.click(at, [&] { screen.watchArea(layout.readButton); });
    if (!screen.serveUntil([&] { return board.requests > before; }, answerMs)) {
        ++clicks.unanswered;
        return false;
    }
    const double handled = board.lastRequestUs;
    clicks.handled.push_back(handled - released);
    // The button drawn released: the first damage over it after the release (its press was
    // drawn during the hold).
    if (screen.areaDamagedUs() < 0)
        screen.serveUntil([&] { return screen.areaDamagedUs() >= 0; }, answerMs);
    if (screen.areaDamagedUs() >= 0)
        clicks.painted.push_back(screen.areaDamagedUs() - released);
    return true;
}

struct Reports
{
    std::vector<double> opened;    // the bad block written → its report mapped (rest only)
    std::vector<double> dismissed; // Enter released → the box unmapped
    int dismissals = 0;
    int notDismissed = 0;
};

// Enter on the box on top, as the technician reads it and lets it go.
void dismissTop(XDesk &screen, Reports &reports)
{
    if (screen.boxes().empty())
        return;
    const Window top = screen.boxes().back();
    screen.focus(top);
    sleepMs(20);
    ++reports.dismissals;
    const double released = screen.key(XK_Return);
    if (screen.serveUntil(
            [&] {
                return std::find(screen.boxes().begin(), screen.boxes().end(), top) ==
                       screen.boxes().end();
            },
            5000))
        reports.dismissed.push_back(screen.lastUnmappedUs() - released);
    else
        ++reports.notDismissed;
}

double ms(const std::vector<double> &us, double p)
{
    return Bench::percentile(us, p) / 1000;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s PROGRAM rest|lines|unpaced|cut SECONDS [PERIOD_US]\n",
                     argv[0]);
        return 2;
    }
    const QByteArray name = argv[2];
    if (name != "rest" && name != "lines" && name != "unpaced" && name != "cut")
        fail("no such mode");
    const Mode mode = name == "rest"      ? Mode::Rest
                      : name == "lines"   ? Mode::Lines
                      : name == "unpaced" ? Mode::Unpaced
                                          : Mode::Cut;
    const double seconds = std::clamp(std::atof(argv[3]), 1.0, 600.0);
    const int periodUs = argc > 4 ? std::clamp(std::atoi(argv[4]), 1, 1000000) : 100;

    int toolkitArgc = 1;
    QApplication toolkit(toolkitArgc, argv);
    initialiseApplication(toolkit);
    const Layout layout = learnLayout();

    Board board(mode, periodUs);
    XDesk screen;
    screen.launch(argv[1]);
    if (!screen.serveUntil([&] { return screen.console() != 0; }, 30000))
        fail("the program mapped no window");
    sleepMs(500);
    connectConsole(screen, layout, board);

    Clicks clicks;
    Reports reports;
    constexpr int GapMs = 300;
    const bool flood = mode != Mode::Rest;
    if (flood)
        board.startFlood();
    const double end = Bench::nowUs() + seconds * 1e6;
    while (Bench::nowUs() < end) {
        screen.serveUntil([] { return false; }, GapMs);
        // Where blocks are cut, reports stand and hold the console's input back (by design):
        // a click is given a second, and the report on top is let go.
        const bool cutting = mode == Mode::Cut || mode == Mode::Unpaced;
        clickRead(screen, layout, board, clicks, cutting ? 1000 : 5000);
        if (cutting)
            dismissTop(screen, reports);
    }
    board.stopFlood();
    const int standing = int(screen.boxes().size());
    const int openedInFlood = screen.boxesOpened();
    if (mode == Mode::Rest) {
        // The reports' reference: one block the reply handler refuses, its report, Enter.
        for (int i = 0; i < 10; ++i) {
            const int before = screen.boxesOpened();
            board.sendBadBlock();
            if (!screen.serveUntil([&] { return screen.boxesOpened() > before; }, 5000))
                fail("a refused block opened no report");
            reports.opened.push_back(screen.lastBoxMappedUs() - board.badSentUs);
            sleepMs(200);
            screen.serveUntil([] { return false; }, 50);
            dismissTop(screen, reports);
        }
    }
    const double floodSeconds =
        flood ? std::max(1e-6, (board.floodEndUs - board.floodStartUs) / 1e6) : 0;
    screen.end();
    std::printf("clicks=%d unanswered=%d handled_p50_ms=%.2f handled_max_ms=%.2f "
                "painted_p50_ms=%.2f painted_p99_ms=%.2f painted_max_ms=%.2f "
                "replies_per_s=%.0f kb_per_s=%.1f behind=%d reports_opened=%d "
                "reports_standing=%d report_open_p50_ms=%.2f dismissals=%d not_dismissed=%d "
                "dismiss_p50_ms=%.2f dismiss_max_ms=%.2f\n",
                clicks.made, clicks.unanswered, ms(clicks.handled, 50), ms(clicks.handled, 100),
                ms(clicks.painted, 50), ms(clicks.painted, 99), ms(clicks.painted, 100),
                flood ? double(board.replies) / floodSeconds : 0,
                flood ? double(board.bytes) / 1024 / floodSeconds : 0, board.behind.load(),
                openedInFlood, standing, ms(reports.opened, 50), reports.dismissals,
                reports.notDismissed, ms(reports.dismissed, 50), ms(reports.dismissed, 100));
    return 0;
}
