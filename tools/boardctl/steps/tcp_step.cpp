/*
 * Builds the text that names an Ethernet step, with numbers in plain decimal: writing 1 to address
 * 53 gives "set 53=1".
 */
#include "tools/boardctl/steps/tcp_step.h"

namespace BoardCtl {

QString TcpStep::label() const
{
    switch (kind) {
    case Kind::Read:
        return QStringLiteral("get %1").arg(address);
    case Kind::Write:
        return QStringLiteral("set %1=%2").arg(address).arg(value);
    case Kind::Check:
        return QStringLiteral("verify %1=%2").arg(address).arg(value);
    case Kind::Record:
        return QStringLiteral("record %1").arg(address);
    case Kind::Factory:
        return QStringLiteral("factory");
    case Kind::Restart:
        return QStringLiteral("restart");
    case Kind::Raw:
        // Appended, not passed through arg, so the line shows as it was given.
        return QStringLiteral("send ") + text;
    }
    return QString();
}

} // namespace BoardCtl
