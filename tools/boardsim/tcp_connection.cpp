#include "tools/boardsim/tcp_connection.h"

#include "tools/boardsim/sim_log.h"

#include <QTcpSocket>

#include <sys/socket.h>

namespace BoardSim {

TcpConnection::TcpConnection(QTcpSocket *socket, QString channel, const FaultPlan &faults,
                             QObject *parent)
    : QObject(parent), socket_(socket), channel_(std::move(channel)), faults_(faults),
      writer_([this](const QByteArray &bytes) { write(bytes); }, this)
{
    socket_->setParent(this);
    // Each answer, and each half of a split one, is its own segment on the wire.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket_, &QTcpSocket::readyRead, this, [this] { readable(); });
    connect(socket_, &QTcpSocket::disconnected, this, [this] { finished(); });
    logLine(channel_, QStringLiteral("connected from %1:%2")
                          .arg(socket_->peerAddress().toString())
                          .arg(socket_->peerPort()));
}

void TcpConnection::readable()
{
    const QByteArray bytes = socket_->readAll();
    if (closing_)
        return;
    for (const QByteArray &message : splitter_.take(bytes)) {
        logLine(channel_, QStringLiteral("<- ") + spelt(message));
        if (passesLimit(faults_.resetAfter, ++messages_)) {
            reset();
            return;
        }
        if (onMessage)
            onMessage(this, message);
        // onMessage can end in closeGracefully() on this same object, for instance when the
        // message restarts the board; the messages left from this read are then dropped.
        if (closing_)
            return;
    }
}

void TcpConnection::sendAnswer(const BoardAnswer &answer)
{
    if (!answer.note.isEmpty())
        logLine(channel_, QStringLiteral("   ignored: ") + answer.note);
    if (answer.toSender.isEmpty())
        return;
    // answers_ rises only here, so a message that has no answer for its sender does not advance
    // the answer number the fault plan sees.
    writer_.schedule(shapeAnswer(faults_, ++answers_, answer.toSender, answer.companion));
}

void TcpConnection::sendReport(const QByteArray &report)
{
    if (!closing_)
        writer_.schedule({{0, report}});
}

void TcpConnection::write(const QByteArray &bytes)
{
    if (socket_->state() != QAbstractSocket::ConnectedState)
        return;
    logLine(channel_, QStringLiteral("-> ") + spelt(bytes));
    socket_->write(bytes);
    // Now, not on the event loop's next pass: a fleet's loop watches hundreds of sockets, and
    // each pass over them would be paid again for every answer.
    socket_->flush();
}

void TcpConnection::closeGracefully()
{
    if (closing_)
        return;
    // The flush must precede the close, because write() drops bytes once the socket has left the
    // connected state. disconnectFromHost() still sends what the socket has buffered.
    writer_.flushNow();
    closing_ = true;
    logLine(channel_, QStringLiteral("closing"));
    socket_->disconnectFromHost();
}

void TcpConnection::reset()
{
    closing_ = true;
    writer_.clear();
    logLine(channel_, QStringLiteral("resetting the connection (fault)"));
    // No lingering: closing now sends a reset instead of an orderly end.
    const linger hard{1, 0};
    ::setsockopt(int(socket_->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    // abort() closes the descriptor, so the linger option has to be set before it. It may already
    // have run finished() through the disconnected signal; the call below then returns at once.
    socket_->abort();
    finished();
}

void TcpConnection::finished()
{
    if (!onGone)
        return;
    logLine(channel_, QStringLiteral("closed"));
    writer_.clear();
    // Emptying onGone before the call makes this a one-time notice, and the local keeps the
    // callable alive while it runs.
    const auto gone = std::move(onGone);
    onGone = nullptr;
    gone(this);
}

} // namespace BoardSim
