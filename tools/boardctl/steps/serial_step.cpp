#include "tools/boardctl/steps/serial_step.h"

namespace BoardCtl {

QString SerialStep::label() const
{
    const QString key = code.toLower();
    switch (kind) {
    case Kind::Query:
        return QStringLiteral("get ") + key;
    case Kind::Set:
        // Both go in by one arg call, so a percent sign in the value stays as it is.
        return QStringLiteral("set %1=%2").arg(key, value);
    case Kind::Check:
        return QStringLiteral("verify %1=%2").arg(key, value);
    case Kind::Record:
        return QStringLiteral("record ") + key;
    case Kind::Version:
        return QStringLiteral("version");
    case Kind::Model:
        return QStringLiteral("model");
    case Kind::Factory:
        return QStringLiteral("factory");
    case Kind::Restart:
        return QStringLiteral("restart");
    }
    return QString();
}

} // namespace BoardCtl
