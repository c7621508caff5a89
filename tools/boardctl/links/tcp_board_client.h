// One board's Ethernet side as a script talks to it: connect, then one exchange at a time, each
// with its own time limit.
//
// The protocol carries no request numbers: a reply is known by its type and address. So a line
// counts only for the exchange that was waiting when it arrived, and lines that answer nothing
// (another client's relay change, a doubled reply, garbage) are passed over. The last of those
// is kept for the message of an exchange that then times out.
#pragma once

#include "tools/boardctl/links/exchange_result.h"
#include "tools/boardctl/links/reply_lines.h"
#include "tools/boardctl/steps/board_targets.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class QTcpSocket;

namespace BoardCtl {

class TcpBoardClient : public QObject
{
public:
    // The answer's value when the line is the awaited reply; no value for any other line.
    using Matcher = std::function<std::optional<QString>(const QString &line)>;

    // How long a raw command's answer may pause before it counts as complete.
    static constexpr int QuietMs = 250;
    static constexpr int MaxGatheredLines = 1000;

    explicit TcpBoardClient(int timeoutMs, QObject *parent = nullptr);
    ~TcpBoardClient() override;

    void open(const TcpTarget &target, ExchangeDone done);
    // Sends the message with its CR and waits for the line the matcher takes.
    void request(const QString &message, Matcher matcher, ExchangeDone done);
    // Sends the message and waits only until the connection has taken it.
    void post(const QString &message, ExchangeDone done);
    // Sends the message and gathers every line until the board pauses, for at most the time
    // limit and MaxGatheredLines lines (then the result is marked cut); the value is the lines,
    // each followed by LF. No answer at all is not a failure here; a board that closes the
    // connection before saying anything is.
    void gather(const QString &message, ExchangeDone done);
    // Ends the connection and any exchange, which then reports nothing.
    void close();

private:
    enum class Waiting
    {
        Nothing,
        Connection,
        Reply,
        Written,
        Lines
    };

    bool begin(Waiting waiting, const QString &message, ExchangeDone done);
    void finish(const ExchangeResult &result);
    void received();
    void written();
    void socketFailed();
    void timedOut();
    QString gatheredText() const;

    QTcpSocket *socket_;
    QTimer timer_;
    ReplyLines lines_;
    int timeoutMs_;
    Waiting waiting_ = Waiting::Nothing;
    quint64 exchange_ = 0;
    Matcher matcher_;
    ExchangeDone done_;
    QString message_;
    QString lastOther_;
    QStringList gathered_;
    QElapsedTimer gathering_;
    QString broken_; // why the connection is no use any more
};

} // namespace BoardCtl
