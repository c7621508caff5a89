/*
 * Builds each failure's wording as a plain string with its details filled in; nothing is thrown
 * here, so throwing is left to the caller, as strToInt does with the text of invalidInteger.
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

QString invalidInteger(const QString &text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

QString outputBufferFull()
{
    return QStringLiteral("Output buffer is full. Please check comm status.");
}

} // namespace FailureText
