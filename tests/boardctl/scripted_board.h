// A board on 127.0.0.1 played by the test: every message it receives (cut at CR or LF) is kept,
// and the test's script says what it answers to each, at once or after a while. It takes any
// number of connections, one after another or at once, and counts them.
#pragma once

#include "protocol/board_protocol.h"

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <sys/socket.h>

class ScriptedBoard
{
public:
    // What to send back for a message: bytes (possibly none), or a reset of the connection.
    struct Answer
    {
        QByteArray bytes;
        bool reset = false;
        int delayMs = 0;
    };

    using Script = std::function<Answer(const QByteArray &message)>;

    explicit ScriptedBoard(Script script = {}) : script_(std::move(script))
    {
        QVERIFY(server_.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
    }

    quint16 port() const { return server_.serverPort(); }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }
    int connections() const { return connections_; }
    // From now on every connection is closed as soon as it is accepted, before a byte is read.
    void closeOnConnect() { closeOnConnect_ = true; }
    // Every message so far, each followed by the CR it came with, across connections.
    QByteArray received() const { return received_; }

    // A board that holds every parameter at its factory value, answers reads and
    // acknowledges writes while 53 is on, as the simulator does.
    static Script regularBoard(std::map<int, int> values = {})
    {
        auto state = std::make_shared<std::map<int, int>>(std::move(values));
        // Every parameter of the table, at its factory value unless given.
        for (const BoardProtocol::Parameter &parameter : BoardProtocol::parameters())
            state->try_emplace(parameter.address, parameter.factoryValue);
        return [state](const QByteArray &message) -> Answer {
            const QList<QByteArray> fields = message.split(';');
            if (fields.size() < 2)
                return {};
            const int address = fields[1].toInt();
            if (!state->count(address))
                return {};
            const QByteArray reply = "2;" + fields[1] + ';';
            if (fields[0] == "2")
                return {reply + QByteArray::number(state->at(address)) + ";\r\n"};
            if (fields[0] == "1" && fields.size() >= 3) {
                (*state)[address] = fields[2].toInt();
                if (state->at(BoardProtocol::AcknowledgeAddress) != 0)
                    return {reply + fields[2] + ";\r\n"};
            }
            return {};
        };
    }

private:
    void accept()
    {
        while (QTcpSocket *socket = server_.nextPendingConnection()) {
            ++connections_;
            socket->setParent(&server_);
            if (closeOnConnect_) {
                socket->disconnectFromHost();
                continue;
            }
            auto pending = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket, pending] { read(socket, *pending); });
        }
    }

    void read(QTcpSocket *socket, QByteArray &pending)
    {
        for (char c : socket->readAll()) {
            if (c != '\r' && c != '\n') {
                pending.append(c);
                continue;
            }
            received_ += pending + c;
            const QByteArray message = std::exchange(pending, {});
            if (!script_)
                continue;
            const Answer answer = script_(message);
            if (answer.reset) {
                const linger hard{1, 0};
                ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard,
                             sizeof hard);
                socket->abort();
                return;
            }
            if (answer.bytes.isEmpty())
                continue;
            if (answer.delayMs == 0)
                socket->write(answer.bytes);
            else
                QTimer::singleShot(answer.delayMs, socket,
                                   [socket, bytes = answer.bytes] { socket->write(bytes); });
        }
    }

    Script script_;
    QTcpServer server_;
    QByteArray received_;
    int connections_ = 0;
    bool closeOnConnect_ = false;
};
