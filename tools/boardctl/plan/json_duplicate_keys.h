// A key given twice in one JSON object, which QJsonDocument would quietly keep one of: in a
// plan, two values for one board where one was meant.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace BoardCtl {

struct DuplicateKey
{
    QString key;
    int line = 0; // of its second appearance, from 1
};

// The first key that comes twice in one object of a document already known to be valid JSON.
std::optional<DuplicateKey> firstDuplicateKey(const QByteArray &json);

} // namespace BoardCtl
