/*
 * Runs one timed exchange at a time over a Qt TCP socket and reports its result through a
 * callback. An exchange notes what it waits for, writes its message and starts the timer; the
 * socket's signals and the timer then lead to finish(), which clears the state before it calls
 * back. The exchange counter lets code that has just called back see whether the callback began
 * something new. Once the connection is lost, the kept reason fails later exchanges at once, until
 * open() clears it.
 */
#include "tools/boardctl/links/tcp_board_client.h"

#include "protocol/board_protocol.h"
#include "protocol/wire_text.h"
#include "tools/boardctl/cli/plain_text.h"

#include <QTcpSocket>

#include <algorithm>

namespace BoardCtl {

TcpBoardClient::TcpBoardClient(int timeoutMs, QObject *parent)
    : QObject(parent), socket_(new QTcpSocket(this)), timeoutMs_(timeoutMs)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { timedOut(); });
    connect(socket_, &QTcpSocket::connected, this, [this] {
        // Each request is one short line and the next waits for its answer: no coalescing.
        socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (waiting_ == Waiting::Connection)
            finish(ExchangeResult::success());
    });
    connect(socket_, &QTcpSocket::readyRead, this, [this] { received(); });
    connect(socket_, &QTcpSocket::bytesWritten, this, [this] { written(); });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this] { socketFailed(); });
}

TcpBoardClient::~TcpBoardClient()
{
    // Dropped before the abort, whose signals could otherwise call back into an owner that is
    // being destroyed.
    done_ = nullptr;
    socket_->abort();
}

void TcpBoardClient::open(const TcpTarget &target, ExchangeDone done)
{
    broken_.clear();
    waiting_ = Waiting::Connection;
    done_ = std::move(done);
    ++exchange_;
    timer_.start(timeoutMs_);
    socket_->connectToHost(target.host, quint16(target.port));
}

// Common start of the three exchanges that send something. The callback is stored first, so that a
// refusal also goes through finish(): on a broken link the callback has already run, with a
// retryable failure, when this returns.
bool TcpBoardClient::begin(Waiting waiting, const QString &message, ExchangeDone done)
{
    done_ = std::move(done);
    message_ = message;
    ++exchange_;
    // An earlier reason is kept, as it says more than this one.
    if (broken_.isEmpty() && socket_->state() != QAbstractSocket::ConnectedState)
        broken_ = QStringLiteral("not connected");
    if (!broken_.isEmpty()) {
        finish(ExchangeResult::failure(broken_, true));
        return false;
    }
    waiting_ = waiting;
    lastOther_.clear();
    gathered_.clear();
    timer_.start(timeoutMs_);
    const quint64 exchange = exchange_;
    socket_->write(toWireText(message + BoardProtocol::MessageEnd));
    // Out now rather than on the event loop's next pass, which would cost every exchange a
    // second wait. The flush may already end a post through the socket's report of the bytes
    // written; a post begun inside that report gets no report of its own, so it is ended here.
    socket_->flush();
    if (exchange_ == exchange)
        written();
    return true;
}

void TcpBoardClient::request(const QString &message, Matcher matcher, ExchangeDone done)
{
    matcher_ = std::move(matcher);
    begin(Waiting::Reply, message, std::move(done));
}

void TcpBoardClient::post(const QString &message, ExchangeDone done)
{
    begin(Waiting::Written, message, std::move(done));
}

void TcpBoardClient::gather(const QString &message, ExchangeDone done)
{
    gathering_.start();
    begin(Waiting::Lines, message, std::move(done));
}

void TcpBoardClient::close()
{
    timer_.stop();
    // The state is cleared first, so whatever the abort signals finds no exchange to end.
    waiting_ = Waiting::Nothing;
    done_ = nullptr;
    broken_ = QStringLiteral("closed");
    socket_->abort();
}

void TcpBoardClient::finish(const ExchangeResult &result)
{
    timer_.stop();
    waiting_ = Waiting::Nothing;
    matcher_ = nullptr;
    // The callback may start the next exchange at once.
    const ExchangeDone done = std::exchange(done_, nullptr);
    if (done)
        done(result);
}

void TcpBoardClient::received()
{
    const quint64 exchange = exchange_;
    const QStringList lines = lines_.take(socket_->readAll());
    for (const QString &line : lines) {
        // Lines that came with the answer belong to no later request.
        if (exchange_ != exchange)
            return;
        if (waiting_ == Waiting::Lines) {
            gathered_ << line;
            const qint64 left = timeoutMs_ - gathering_.elapsed();
            if (gathered_.size() >= MaxGatheredLines || left <= 0) {
                ExchangeResult result = ExchangeResult::success(gatheredText());
                result.cut = true;
                finish(result);
                return;
            }
            // Each line restarts the pause, but not past the overall limit: with a limit of 1000
            // ms and 900 used up, the timer gets 100 ms instead of QuietMs.
            timer_.start(int(std::min<qint64>(QuietMs, left)));
            continue;
        }
        const std::optional<QString> value =
            waiting_ == Waiting::Reply ? matcher_(line) : std::nullopt;
        if (value) {
            finish(ExchangeResult::success(*value));
            continue;
        }
        // Also reached by the rest of a batch after its answer, when the callback began no new
        // exchange; begin() clears it.
        lastOther_ = line;
    }
}

void TcpBoardClient::written()
{
    // Bytes may be reported in several parts, so a post ends only once the socket's buffer is
    // empty. Requests and gatherings pass through here too and go on waiting for lines.
    if (waiting_ == Waiting::Written && socket_->bytesToWrite() == 0)
        finish(ExchangeResult::success());
}

void TcpBoardClient::socketFailed()
{
    const QAbstractSocket::SocketError error = socket_->error();
    if (waiting_ == Waiting::Connection) {
        broken_ = socket_->errorString();
        // A host name that cannot be found is the one connection failure reported as not worth a
        // retry.
        finish(ExchangeResult::failure(broken_, error != QAbstractSocket::HostNotFoundError));
        return;
    }
    broken_ = error == QAbstractSocket::RemoteHostClosedError
                  ? QStringLiteral("the board closed the connection")
                  : QStringLiteral("the connection failed: ") + socket_->errorString();
    // Whatever the board said before it went still counts; an exchange it starts fails at once.
    const quint64 exchange = exchange_;
    if (socket_->bytesAvailable() > 0)
        received();
    // If those lines completed the exchange and its callback began another, the members no longer
    // describe the one that was cut off.
    if (exchange_ != exchange)
        return;
    if (waiting_ == Waiting::Lines && !gathered_.isEmpty())
        finish(ExchangeResult::success(gatheredText()));
    else if (waiting_ != Waiting::Nothing) {
        ExchangeResult result = ExchangeResult::failure(
            broken_ + QStringLiteral(" before answering ") + quoted(message_), true);
        result.closedByBoard = error == QAbstractSocket::RemoteHostClosedError;
        finish(result);
    }
}

QString TcpBoardClient::gatheredText() const
{
    // Lines "a" and "b" become a, LF, b, LF; the join alone would leave the last one without its
    // LF.
    return gathered_.isEmpty() ? QString() : gathered_.join(u'\n') + u'\n';
}

void TcpBoardClient::timedOut()
{
    switch (waiting_) {
    case Waiting::Nothing:
        return;
    case Waiting::Connection:
        // The attempt is dropped before the callback runs: the callback may open the same socket
        // again, and an abort after it would end the new attempt.
        socket_->abort();
        broken_ = QStringLiteral("no connection");
        finish(ExchangeResult::failure(QStringLiteral("no connection within %1 ms").arg(timeoutMs_),
                                       true));
        return;
    case Waiting::Lines: {
        // A pause after a line lands here as well: with a limit of 2000 ms, lines that stop at 300
        // ms end the gathering at about 550 ms, uncut.
        ExchangeResult result = ExchangeResult::success(gatheredText());
        // The quiet pause ends a gathering; the time limit cuts one.
        result.cut = gathering_.elapsed() >= timeoutMs_ && !gathered_.isEmpty();
        finish(result);
        return;
    }
    case Waiting::Written:
        finish(ExchangeResult::failure(filled(u"the connection did not take %1 within %2 ms",
                                              {quoted(message_), QString::number(timeoutMs_)}),
                                       true));
        return;
    case Waiting::Reply: {
        QString error = filled(u"no answer to %1 within %2 ms",
                               {quoted(message_), QString::number(timeoutMs_)});
        if (!lastOther_.isEmpty())
            error += QStringLiteral(" (the last line it sent was %1)").arg(quoted(lastOther_));
        ExchangeResult result = ExchangeResult::failure(error, true);
        result.timedOut = true;
        finish(result);
        return;
    }
    }
}

} // namespace BoardCtl
