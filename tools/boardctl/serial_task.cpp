/*
 * Works through the steps for one COM port: start opens it, run sends a step's request, and
 * answered judges and records the reply. Each outcome leads to either fail or next, never both.
 * Link failures pass on the client's retryable flag, while a value that differs from the one
 * wanted is marked as not retryable.
 */
#include "tools/boardctl/serial_task.h"

#include "protocol/network_settings_protocol.h"
#include "tools/boardctl/reply_lines.h"
#include "tools/boardctl/setting_arguments.h"

namespace BoardCtl {

SerialTask::SerialTask(int comNumber, QList<SerialStep> steps, int timeoutMs, QObject *parent)
    : StepRunner(std::move(steps), QStringLiteral("open"), parent), comNumber_(comNumber),
      client_(timeoutMs, this)
{
}

void SerialTask::start()
{
    client_.open(comNumber_, [this](const ExchangeResult &result) {
        if (!result.ok)
            return fail(result.error, result.retryable);
        next();
    });
}

void SerialTask::run(const SerialStep &step)
{
    // Only a set carries a value; the other kinds send the bare code, and the reply is matched by
    // the code either way.
    const QString line = step.kind == SerialStep::Kind::Set
                             ? NetworkSettingsProtocol::setCommand(step.code, step.value)
                             : step.code;
    // The step is captured by copy, as the answer may come after run has returned.
    client_.request(step.code, line, [this, step](const ExchangeResult &result) {
        if (!result.ok)
            return fail(result.error, result.retryable);
        answered(step, result.value);
    });
}

void SerialTask::answered(const SerialStep &step, const QString &value)
{
    const QString key = step.code.toLower();
    switch (step.kind) {
    case SerialStep::Kind::Query:
    case SerialStep::Kind::Record:
    case SerialStep::Kind::Version:
    case SerialStep::Kind::Model:
        record(key, value);
        break;
    case SerialStep::Kind::Set:
        if (!sameSettingValue(step.code, value, step.value))
            return fail(QStringLiteral("the board kept %1").arg(quoted(value)), false);
        record(key, value, step.value);
        break;
    case SerialStep::Kind::Check:
        // Recorded before the comparison, unlike a set, so that the value found is kept even when
        // the check fails.
        record(key, value, step.value);
        if (!sameSettingValue(step.code, value, step.value))
            return fail(
                QStringLiteral("the board holds %1, not %2").arg(quoted(value), quoted(step.value)),
                false);
        break;
    case SerialStep::Kind::Factory:
    case SerialStep::Kind::Restart:
        // The empty key makes this a plain result rather than a setting, and a reply without a
        // value is recorded as "answered".
        record(QString(), value.isEmpty() ? QStringLiteral("answered") : value);
        break;
    }
    next();
}

} // namespace BoardCtl
