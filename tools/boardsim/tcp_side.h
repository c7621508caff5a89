// The board's Ethernet side: a TCP server that takes several consoles at once and answers the
// board command protocol, and that goes away for the length of a restart.
#pragma once

#include "tools/boardsim/fault_plan.h"
#include "tools/boardsim/parameter_store.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QTcpServer;

namespace BoardSim {

class TcpConnection;

class TcpSide : public QObject
{
public:
    // The log prefix names the board in a fleet; empty for a board on its own.
    TcpSide(ParameterStore &store, const FaultPlan &faults, QString logPrefix = {},
            QObject *parent = nullptr);
    ~TcpSide() override;

    // Port 0 takes any free port; the port taken stays the board's across restarts.
    bool listen(const QHostAddress &address, quint16 port, QString *error);
    // The restart: every console's connection ends in order and new ones are refused.
    void stop();
    // Gives the port up before anyone connected: a fleet that could not take consecutive ports.
    void release();
    // Back after a restart, on the same address and port.
    bool listenAgain(QString *error);

    quint16 port() const { return port_; }

    std::function<void()> onRestart;

private:
    void accept();
    void handle(TcpConnection *from, const QByteArray &message);
    void remove(TcpConnection *connection);

    ParameterStore &store_;
    const FaultPlan &faults_;
    QString logPrefix_;
    QTcpServer *server_;
    QHostAddress address_;
    quint16 port_ = 0;
    QList<TcpConnection *> connections_;
    int nextId_ = 1;
};

} // namespace BoardSim
