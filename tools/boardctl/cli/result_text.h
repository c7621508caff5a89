// How the board's answers are shown: one line of text per answer, "KEY=VALUE" first so that a
// script can cut it, then what the value means; or the same as JSON.
#pragma once

#include "tools/boardctl/links/task_outcome.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace BoardCtl {

// "1=0<TAB>Desligado<TAB>Estado do relé - Endereço lógico #1" for a parameter,
// "li=10.0.0.5<TAB>Endereço IP Local" for a setting, "factory: restored" for a command; a raw
// line's answer as it came. What the board sent is spelt out where it holds control characters.
QString recordText(const StepRecord &record);

QJsonObject recordJson(const StepRecord &record);
QJsonArray recordsJson(const QList<StepRecord> &records);

} // namespace BoardCtl
