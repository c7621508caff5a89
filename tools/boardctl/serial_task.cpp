#include "tools/boardctl/serial_task.h"

#include "protocol/network_settings_protocol.h"
#include "tools/boardctl/reply_lines.h"
#include "tools/boardctl/setting_arguments.h"

namespace BoardCtl {

SerialTask::SerialTask(int comNumber, QList<SerialStep> steps, int timeoutMs, QObject *parent)
    : QObject(parent), comNumber_(comNumber), steps_(std::move(steps)), client_(timeoutMs, this)
{
}

QString SerialTask::currentStep() const
{
    if (current_ < 0)
        return QStringLiteral("open");
    return current_ < steps_.size() ? steps_[current_].label() : QString();
}

void SerialTask::start()
{
    client_.open(comNumber_, [this](const ExchangeResult &result) {
        if (!result.ok)
            return fail(result.error, result.retryable);
        next();
    });
}

void SerialTask::abort(const QString &error, bool retryable)
{
    fail(error, retryable);
}

void SerialTask::next()
{
    if (outcome_.finished())
        return;
    if (outcome_.stopping() && current_ + 1 < steps_.size()) {
        ++current_;
        outcome_.markInterrupted();
        return fail(QStringLiteral("interrupted before this step"), false);
    }
    if (++current_ >= steps_.size()) {
        client_.close();
        return finish();
    }
    run(steps_[current_]);
}

void SerialTask::run(const SerialStep &step)
{
    const QString line = step.kind == SerialStep::Kind::Set
                             ? NetworkSettingsProtocol::setCommand(step.code, step.value)
                             : step.code;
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
        record(key, value, step.value);
        if (!sameSettingValue(step.code, value, step.value))
            return fail(
                QStringLiteral("the board holds %1, not %2").arg(quoted(value), quoted(step.value)),
                false);
        break;
    case SerialStep::Kind::Factory:
    case SerialStep::Kind::Restart:
        record(QString(), value.isEmpty() ? QStringLiteral("answered") : value);
        break;
    }
    next();
}

void SerialTask::record(const QString &key, const QString &value, const QString &expected)
{
    outcome_.record(currentStep(), key, value, expected);
}

void SerialTask::fail(const QString &error, bool retryable)
{
    if (!outcome_.fail(currentStep(), error, retryable))
        return;
    client_.close();
    finish();
}

void SerialTask::finish()
{
    outcome_.finish(OnFinished);
}

} // namespace BoardCtl
