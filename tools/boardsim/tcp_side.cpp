/*
 * Accepts consoles, gives each a TcpConnection and has answerBoardMessage() work on their messages
 * against one shared store. The answer goes back to the sender, and its reports go to the other
 * entries of connections_. A connection that ends is taken off that list through onGone. For a
 * restart, stop() ends the connections but keeps address_ and port_, which listenAgain() needs.
 */
#include "tools/boardsim/tcp_side.h"

#include "tools/boardsim/board_messages.h"
#include "tools/boardsim/sim_log.h"
#include "tools/boardsim/tcp_connection.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace BoardSim {

namespace {

QString listenError(const QTcpServer &server, const QHostAddress &address, quint16 port)
{
    if (server.serverError() == QAbstractSocket::AddressInUseError)
        return QStringLiteral(
                   "Port %1 on %2 is already in use (another simulator or program holds it); "
                   "stop it or choose another port with --port.")
            .arg(port)
            .arg(address.toString());
    return QStringLiteral("Cannot listen on %1 port %2: %3.")
        .arg(address.toString())
        .arg(port)
        .arg(server.errorString());
}

} // namespace

TcpSide::TcpSide(ParameterStore &store, const FaultPlan &faults, QString logPrefix, QObject *parent)
    : QObject(parent), store_(store), faults_(faults), logPrefix_(std::move(logPrefix)),
      server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, [this] { accept(); });
}

// connections_ is destroyed before the QObject base deletes the child connections, so a late
// onGone would have remove() work on a dead list.
TcpSide::~TcpSide()
{
    // The connections go with their parent; none may call back into a side half torn down.
    for (TcpConnection *connection : connections_)
        connection->onGone = nullptr;
}

bool TcpSide::listen(const QHostAddress &address, quint16 port, QString *error)
{
    if (!server_->listen(address, port)) {
        *error = listenError(*server_, address, port);
        return false;
    }
    address_ = address;
    // When port 0 was asked for, serverPort() gives the one really taken, and listenAgain() then
    // asks for that one. A failed attempt leaves both fields as they were, so it can be repeated.
    port_ = server_->serverPort();
    return true;
}

void TcpSide::release()
{
    server_->close();
    port_ = 0;
}

bool TcpSide::listenAgain(QString *error)
{
    return listen(address_, port_, error);
}

void TcpSide::stop()
{
    server_->close();
    // The loop walks a copy because closeGracefully() can reach remove() before it returns, and
    // that takes the entry out of connections_.
    for (TcpConnection *connection : QList<TcpConnection *>(connections_))
        connection->closeGracefully();
}

void TcpSide::accept()
{
    // One newConnection signal may stand for several waiting sockets, so the queue is emptied
    // here.
    while (QTcpSocket *socket = server_->nextPendingConnection()) {
        auto *connection = new TcpConnection(
            socket, logPrefix_ + QStringLiteral("tcp#%1").arg(nextId_++), faults_, this);
        connection->onMessage = [this](TcpConnection *from, const QByteArray &message) {
            handle(from, message);
        };
        connection->onGone = [this](TcpConnection *gone) { remove(gone); };
        connections_.append(connection);
    }
}

void TcpSide::handle(TcpConnection *from, const QByteArray &message)
{
    const BoardAnswer answer = answerBoardMessage(store_, message);
    from->sendAnswer(answer);
    for (TcpConnection *other : connections_) {
        if (other == from)
            continue;
        for (const QByteArray &report : answer.toOthers)
            other->sendReport(report);
    }
    // The restart comes last so that the answer and the reports are already with their writers; if
    // the callback calls stop(), closeGracefully() flushes them.
    if (answer.restart && onRestart)
        onRestart();
}

void TcpSide::remove(TcpConnection *connection)
{
    connections_.removeOne(connection);
    // The call comes from inside the connection's own finished(), possibly beneath its readable(),
    // so deletion waits for the event loop.
    connection->deleteLater();
}

} // namespace BoardSim
