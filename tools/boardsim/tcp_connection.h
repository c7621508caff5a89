// One console connected to the board: its messages in, its answers out, and the reset the fault
// plan may ask for.
#pragma once

#include "tools/boardsim/board_messages.h"
#include "tools/boardsim/fault_plan.h"
#include "tools/boardsim/message_splitter.h"
#include "tools/boardsim/timed_writer.h"

#include <QObject>
#include <QString>

#include <functional>

class QTcpSocket;

namespace BoardSim {

class TcpConnection : public QObject
{
public:
    // The channel names the connection in the traffic log.
    TcpConnection(QTcpSocket *socket, QString channel, const FaultPlan &faults,
                  QObject *parent = nullptr);

    // Answers one message; set by the TCP side, which knows the other connections.
    std::function<void(TcpConnection *, const QByteArray &message)> onMessage;
    // The connection is over and may be deleted.
    std::function<void(TcpConnection *)> onGone;

    void sendAnswer(const BoardAnswer &answer);
    // A relay change some other client caused.
    void sendReport(const QByteArray &report);
    // What a restarting board does: out with what it still owes, then an orderly close.
    void closeGracefully();

private:
    void readable();
    void write(const QByteArray &bytes);
    void reset();
    void finished();

    QTcpSocket *socket_;
    QString channel_;
    const FaultPlan &faults_;
    MessageSplitter splitter_;
    TimedWriter writer_;
    int messages_ = 0;
    int answers_ = 0;
    bool closing_ = false;
};

} // namespace BoardSim
