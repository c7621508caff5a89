// Far ends on 127.0.0.1 for the console's connection: a board that accepts, a port that
// refuses, and a listener that holds a connect pending. Nothing here leaves the machine.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "tests/support/loopback_listener.h"

#include <vector>

// A board on an ephemeral loopback port that takes one connection at a time.
class BoardPeer
{
public:
    BoardPeer() { QVERIFY(server_.listen(QHostAddress::LocalHost, 0)); }
    ~BoardPeer() { delete client_; }

    quint16 port() const { return server_.serverPort(); }
    QString portText() const { return QString::number(port()); }

    // Waits until the console's connection has been accepted.
    bool waitForClient(int timeoutMs = 5000)
    {
        if (client_)
            return true;
        if (!server_.hasPendingConnections() && !server_.waitForNewConnection(timeoutMs))
            return false;
        client_ = server_.nextPendingConnection();
        return client_ != nullptr;
    }

    QTcpSocket *client() const { return client_; }

    void send(const QByteArray &bytes)
    {
        client_->write(bytes);
        client_->flush();
    }

    // Everything received so far, waiting until at least `count` bytes have come.
    QByteArray received(qsizetype count = 0, int timeoutMs = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        while (client_ && buffer_.size() + client_->bytesAvailable() < count &&
               clock.elapsed() < timeoutMs)
            client_->waitForReadyRead(50);
        if (client_)
            buffer_ += client_->readAll();
        return buffer_;
    }

    // Lets the event loop run until the board has received `count` bytes.
    QByteArray receivedWhileServing(qsizetype count, int timeoutMs = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        while (client_ && buffer_.size() < count && clock.elapsed() < timeoutMs) {
            QTest::qWait(5);
            buffer_ += client_->readAll();
        }
        return buffer_;
    }

    void takeReceived() { buffer_.clear(); }

    // An orderly close from the board's side.
    void closeConnection()
    {
        client_->disconnectFromHost();
        client_->close();
    }

    // An abortive close: the board resets the connection.
    void resetConnection()
    {
        const auto fd = NativeSocket(client_->socketDescriptor());
        linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char *>(&hard), sizeof hard);
        client_->abort();
    }

    bool clientSawClose(int timeoutMs = 5000)
    {
        if (!client_)
            return false;
        if (client_->state() != QAbstractSocket::ConnectedState)
            return true;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            client_->waitForReadyRead(50);
            buffer_ += client_->readAll();
            if (client_->state() != QAbstractSocket::ConnectedState)
                return true;
        }
        return false;
    }

private:
    QTcpServer server_;
    QTcpSocket *client_ = nullptr;
    QByteArray buffer_;
};

// A loopback port with nothing listening on it, so a connect there is refused.
inline quint16 refusingPort()
{
    const NativeSocket fd = openStreamSocket();
    sockaddr_in address = loopbackAddress();
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    closeSocket(fd);
    return ntohs(address.sin_port);
}

// A loopback listener that never accepts, its backlog filled, so a further connect to it stays
// pending (the kernel drops the SYN and retries for minutes).
class PendingListener
{
public:
    PendingListener()
    {
        const LoopbackListener listener = listenOnLoopback(0);
        listener_ = listener.fd;
        port_ = listener.port;
        const sockaddr_in address = loopbackAddress(port_);
        // Fill the queue until a connect no longer completes; bounded so it always stops.
        for (int i = 0; i < 16; ++i) {
            const NativeSocket fd = openStreamSocket();
            makeNonBlocking(fd);
            fillers_.push_back(fd);
            ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
            if (waitWritable(fd, 200) == 0) {
                full_ = true;
                break;
            }
        }
    }
    ~PendingListener()
    {
        for (NativeSocket fd : fillers_)
            closeSocket(fd);
        closeSocket(listener_);
    }

    bool full() const { return full_; }
    quint16 port() const { return port_; }

private:
    NativeSocket listener_ = NoSocket;
    quint16 port_ = 0;
    bool full_ = false;
    std::vector<NativeSocket> fillers_;
};
