/*
 * Everything here runs on the event loop of the thread that built the object: a readable socket
 * leads to one append, the append makes Qt post an UpdateRequest to the log, and the event filter
 * passes that request on or swallows it. A swallowed request is made up for by heldFrame_, whose
 * timeout sends a new one past the filter.
 */
#include "bench/fair_log.h"

#include "tests/support/loopback_listener.h"
#include "widgets/form_fonts.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTest>
#include <QTextBlock>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int FrameIntervalMs = 33;
constexpr int ReceiveBufferSize = 16 * 1024;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "fair log: %s\n", what);
    std::exit(1);
}

} // namespace

FairLog::FairLog(std::uint16_t port) : log_(std::make_unique<QPlainTextEdit>())
{
    log_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    log_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    log_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    log_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    log_->setUndoRedoEnabled(false);
    log_->setFont(FormFonts::courierNew());
    log_->resize(634, 87);
    log_->installEventFilter(this);
    heldFrame_.setSingleShot(true);
    heldFrame_.setTimerType(Qt::PreciseTimer);
    connect(&heldFrame_, &QTimer::timeout, this, [this] { paintHeldFrame(); });
    log_->show();
    if (!QTest::qWaitForWindowExposed(log_.get()))
        fail("the log was never shown");

    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Set before connect(), because TCP settles its window scaling from the buffer size during the
    // handshake.
    const int size = ReceiveBufferSize;
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    const sockaddr_in address = loopbackAddress(port);
    if (::connect(fd_, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        fail("cannot connect to 127.0.0.1");
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    readable_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(readable_, &QSocketNotifier::activated, this, [this] { read(); });
}

FairLog::~FairLog()
{
    // The notifier goes first, so that it never watches a closed descriptor.
    delete readable_;
    ::close(fd_);
}

bool FairLog::endsWith(const QString &lastLine) const
{
    const QTextBlock last = log_->document()->lastBlock();
    // Text ending in a newline leaves an empty last block, so the line before it is complete. A
    // line cut in mid-read leaves a non-empty one and gives false.
    return last.text().isEmpty() && last.previous().text().endsWith(lastLine);
}

void FairLog::read()
{
    int pending = 0;
    if (::ioctl(fd_, FIONREAD, &pending) != 0 || pending <= 0)
        pending = 1; // an end of stream or an error: the read below tells which
    QByteArray bytes(pending, Qt::Uninitialized);
    const ssize_t n = ::recv(fd_, bytes.data(), size_t(bytes.size()), 0);
    if (n <= 0) {
        // At the end of the stream the socket stays readable, and an enabled notifier would fire
        // without pause; only EAGAIN keeps it on.
        readable_->setEnabled(n < 0 && errno == EAGAIN);
        return;
    }
    bytes.truncate(n);
    bytes.replace("\r\n", "\n");
    log_->appendPlainText(QStringLiteral("[Rx] ") + QString::fromLatin1(bytes));
}

bool FairLog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != log_.get() || event->type() != QEvent::UpdateRequest || releasing_)
        return QObject::eventFilter(watched, event);
    // The frame already due will paint this change too.
    if (heldFrame_.isActive())
        return true;
    // A frame begun 10 ms ago gives a wait of 23 ms; one begun 40 ms ago, or none yet, gives 0 and
    // paints now.
    const qint64 wait =
        sinceFrame_.isValid() ? std::max<qint64>(0, FrameIntervalMs - sinceFrame_.elapsed()) : 0;
    if (wait == 0) {
        sinceFrame_.start();
        return QObject::eventFilter(watched, event);
    }
    heldFrame_.start(int(wait));
    return true;
}

void FairLog::paintHeldFrame()
{
    sinceFrame_.start();
    // sendEvent() returns only after the filter has run, so the flag covers exactly this one
    // request.
    releasing_ = true;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(log_.get(), &request);
    releasing_ = false;
}
