#include "tools/boardctl/run/board_presence.h"

#include "protocol/network_settings_protocol.h"
#include "tools/boardctl/links/serial_task.h"
#include "tools/boardctl/links/tcp_task.h"

namespace BoardCtl {

BoardPresence::BoardPresence(int comNumber, std::optional<TcpTarget> tcp, int timeoutMs,
                             QObject *parent)
    : QObject(parent), comNumber_(comNumber), tcp_(std::move(tcp)), timeoutMs_(timeoutMs)
{
}

void BoardPresence::look(std::function<void(const Presence &)> done)
{
    done_ = std::move(done);
    auto *serial = new SerialTask(
        comNumber_, {SerialStep{SerialStep::Kind::Record, NetworkSettingsProtocol::MacAddress, {}}},
        timeoutMs_, this);
    serial->onFinished = [this, serial](const TaskOutcome &outcome) {
        serial->deleteLater();
        const QString mac = outcome.ok && !outcome.records.isEmpty()
                                ? outcome.records.front().value.toUpper()
                                : QString();
        if (mac.isEmpty())
            return done_(Presence{});
        if (!tcp_)
            return done_(Presence{true, mac});
        // The serial task has closed its port before the TCP side is asked.
        QMetaObject::invokeMethod(
            this, [this, mac] { lookTcp(mac); }, Qt::QueuedConnection);
    };
    serial->start();
}

void BoardPresence::lookTcp(const QString &mac)
{
    auto *tcp = new TcpTask(*tcp_, {TcpStep{TcpStep::Kind::Read, 53, 0, {}}}, timeoutMs_, this);
    tcp->onFinished = [this, tcp, mac](const TaskOutcome &outcome) {
        tcp->deleteLater();
        done_(outcome.ok ? Presence{true, mac} : Presence{});
    };
    tcp->start();
}

} // namespace BoardCtl
