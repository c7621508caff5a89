/*
 * Builds the failure texts and finds the quoted field again in an invalid-integer one; both
 * directions share one ending, so they stay in step.
 */
#include "protocol/failure.h"

namespace FailureText {

QString asynchronousSocketError(int code)
{
    return QStringLiteral("Asynchronous socket error %1").arg(code);
}

QString socketCallError(const QString &description, int code, const QString &api)
{
    return QStringLiteral("Windows socket error: %1 (%2), on API '%3'")
        .arg(description)
        .arg(code)
        .arg(api);
}

namespace {
const QString InvalidIntegerEnd = QStringLiteral("' is not a valid integer value");
}

QString invalidInteger(const QString &text)
{
    return u'\'' + text + InvalidIntegerEnd;
}

std::optional<std::pair<qsizetype, qsizetype>> invalidIntegerField(QStringView message)
{
    if (message.endsWith(u'.'))
        message.chop(1);
    // The ending alone also starts with a quote; without the size check that one quote would count
    // twice and give length -1.
    if (!message.startsWith(u'\'') || !message.endsWith(InvalidIntegerEnd) ||
        message.size() < InvalidIntegerEnd.size() + 1)
        return std::nullopt;
    // For 4x the message has 33 characters: 33 - 1 - 30 leaves length 2.
    return std::pair<qsizetype, qsizetype>(1, message.size() - 1 - InvalidIntegerEnd.size());
}

QString outputBufferFull()
{
    return QStringLiteral("Output buffer is full. Please check comm status.");
}

} // namespace FailureText
