#include "tools/boardctl/links/serial_board_client.h"

#include "core/event_guard.h"
#include "protocol/network_settings_protocol.h"
#include "protocol/wire_text.h"
#include "serial/com_ports.h"
#include "tools/boardctl/cli/plain_text.h"
#include "tools/boardctl/links/reply_lines.h"

#include <utility>

namespace BoardCtl {

namespace {

// The settings window's serial link fails the way all of the window's code does, by throwing to
// the guard of the event it runs in. The client calls it through a guard of its own, which hands
// the failure back as the call's error, so that nothing is thrown past the call.
template <typename Call> bool linkCall(Call &&call, QString *error)
{
    bool failed = false;
    EventGuard guard([&](const QString &message) {
        failed = true;
        *error = message;
    });
    guard.run(std::forward<Call>(call));
    return !failed;
}

// Which device the number stood for, so that a missing adapter reads as such.
QString openFailureText(int comNumber, const QString &failure)
{
    const QString name = ComPorts::portName(comNumber);
    QString device = ComPorts::devicePath(comNumber);
    if (device.isEmpty())
        device = ComPorts::tableDevice(comNumber);
    if (failure == name + QStringLiteral(" has no device"))
        return device.isEmpty()
                   ? name + QStringLiteral(": no device is known for it")
                   : name + QStringLiteral(" (") + device + QStringLiteral("): no such device");
    if (!device.isEmpty() && !failure.contains(device) && !failure.startsWith(name + u' '))
        return name + QStringLiteral(" (") + device + QStringLiteral("): ") + failure;
    return failure;
}

} // namespace

SerialBoardClient::SerialBoardClient(int timeoutMs, QObject *parent)
    : QObject(parent), guard_([this](const QString &message) { linkFailed(message); }),
      link_(guard_, this), timeoutMs_(timeoutMs)
{
    // The settings window's pacing spares its painting; a client that paints nothing would only
    // wait on it, one slot every round trip.
    link_.setPacedLineEvents(false);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { timedOut(); });
    link_.onLines = [this](const QList<QByteArray> &lines, const QList<bool> &restOfCut) {
        linesArrived(lines, restOfCut);
    };
}

SerialBoardClient::~SerialBoardClient()
{
    done_ = nullptr;
}

void SerialBoardClient::open(int comNumber, ExchangeDone done)
{
    done_ = std::move(done);
    broken_.clear();
    QString failure;
    if (!linkCall([&] { link_.open(comNumber); }, &failure)) {
        broken_ = openFailureText(comNumber, failure);
        return finish(ExchangeResult::failure(broken_, true));
    }
    finish(ExchangeResult::success(ComPorts::devicePath(comNumber)));
}

void SerialBoardClient::request(const QString &code, const QString &line, ExchangeDone done,
                                int timeoutMs)
{
    done_ = std::move(done);
    ++exchange_;
    if (!broken_.isEmpty())
        return finish(ExchangeResult::failure(broken_, true));
    code_ = code;
    line_ = line;
    lastOther_.clear();
    waiting_ = true;
    requestTimeoutMs_ = timeoutMs > 0 ? timeoutMs : timeoutMs_;
    timer_.start(requestTimeoutMs_);
    QString failure;
    if (!linkCall([&] { link_.send(toWireText(line + NetworkSettingsProtocol::LineEnd)); },
                  &failure))
        linkFailed(failure);
}

void SerialBoardClient::close()
{
    timer_.stop();
    waiting_ = false;
    done_ = nullptr;
    link_.close();
    broken_ = QStringLiteral("closed");
}

void SerialBoardClient::linesArrived(const QList<QByteArray> &lines, const QList<bool> &restOfCut)
{
    const quint64 exchange = exchange_;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray &bytes = lines.at(i);
        // Lines that came with the answer belong to no later request.
        if (exchange_ != exchange || !waiting_)
            return;
        // The rest of a line cut at the device's size answers nothing, as in the window.
        if (restOfCut.value(i))
            continue;
        // As the settings window takes it: up to and including its first CR.
        const QString line = NetworkSettingsProtocol::replyLine(fromWireText(bytes));
        if (line.startsWith(code_)) {
            finish(ExchangeResult::success(NetworkSettingsProtocol::replyValue(line)));
            continue;
        }
        if (!line.trimmed().isEmpty())
            lastOther_ = line;
    }
}

void SerialBoardClient::linkFailed(const QString &message)
{
    broken_ = message;
    if (waiting_)
        finish(ExchangeResult::failure(message, true));
}

void SerialBoardClient::timedOut()
{
    if (!waiting_)
        return;
    QString error = filled(u"no answer to %1 within %2 ms",
                           {quoted(line_), QString::number(requestTimeoutMs_)});
    if (!lastOther_.isEmpty())
        error += QStringLiteral(" (the last line it sent was %1)").arg(quoted(lastOther_));
    ExchangeResult result = ExchangeResult::failure(error, true);
    result.timedOut = true;
    finish(result);
}

void SerialBoardClient::finish(const ExchangeResult &result)
{
    timer_.stop();
    waiting_ = false;
    const ExchangeDone done = std::exchange(done_, nullptr);
    if (done)
        done(result);
}

} // namespace BoardCtl
