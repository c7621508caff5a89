// One board's USB/serial side as a script talks to it, through the settings window's own serial
// link and COM mapping: open the port, then one request line at a time, each answered by a line
// that starts with the request's code, within its own time limit.
//
// As over TCP, a line counts only for the request that was waiting when it arrived; a line with
// another code (a doubled answer, garbage) is passed over, and the last one is named when the
// request then times out. The link reports a failure it meets in its own events (the device
// gone) through the guard this client gives it, which fails the request under way.
#pragma once

#include "core/event_guard.h"
#include "serial/serial_link.h"
#include "tools/boardctl/links/exchange_result.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace BoardCtl {

class SerialBoardClient : public QObject
{
public:
    explicit SerialBoardClient(int timeoutMs, QObject *parent = nullptr);
    ~SerialBoardClient() override;

    void open(int comNumber, ExchangeDone done);
    // Sends the line with CR LF and waits for a line that starts with the code; the value is
    // the rest of that line without its CR. A time limit of its own replaces the client's.
    void request(const QString &code, const QString &line, ExchangeDone done, int timeoutMs = 0);
    void close();

private:
    void linesArrived(const QList<QByteArray> &lines, const QList<bool> &restOfCut);
    void linkFailed(const QString &message);
    void timedOut();
    void finish(const ExchangeResult &result);

    EventGuard guard_;
    SerialLink link_;
    QTimer timer_;
    int timeoutMs_;
    int requestTimeoutMs_ = 0;
    quint64 exchange_ = 0;
    bool waiting_ = false;
    QString code_;
    QString line_;
    QString lastOther_;
    QString broken_;
    ExchangeDone done_;
};

} // namespace BoardCtl
