/*
 * Scans a JSON text once, byte by byte, to find a key repeated within one object. A stack holds an
 * entry for each object or array still open, so equal keys in different objects do not clash.
 * Strings are passed over whole, which keeps brackets, commas and quotes inside them from
 * disturbing the stack.
 */
#include "tools/boardctl/plan/json_duplicate_keys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QSet>

namespace BoardCtl {

namespace {

struct Container
{
    bool object = false;
    // True after "{" and after each comma of an object, false once the key is read, which tells a
    // key from a string value.
    bool expectingKey = false;
    QSet<QString> keys;
};

// A string's text from its opening quote to its closing one, escapes resolved.
QString decodedString(const QByteArray &json, qsizetype open, qsizetype close, bool escaped)
{
    const QByteArray raw = json.mid(open, close - open + 1);
    if (!escaped)
        return QString::fromUtf8(raw.mid(1, raw.size() - 2));
    return QJsonDocument::fromJson('[' + raw + ']').array().at(0).toString();
}

} // namespace

std::optional<DuplicateKey> firstDuplicateKey(const QByteArray &json)
{
    QList<Container> open;
    int line = 1;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '\n') {
            ++line;
        } else if (c == '"') {
            const qsizetype start = i;
            bool escaped = false;
            for (++i; i < json.size() && json[i] != '"'; ++i) {
                if (json[i] == '\\') {
                    escaped = true;
                    // Passes over the escaped character, so \" does not end the string.
                    ++i;
                }
            }
            if (open.isEmpty() || !open.back().object || !open.back().expectingKey)
                continue;
            Container &object = open.back();
            object.expectingKey = false;
            const QString key = decodedString(json, start, i, escaped);
            if (object.keys.contains(key))
                return DuplicateKey{key, line};
            object.keys.insert(key);
        } else if (c == '{' || c == '[') {
            open.append(Container{c == '{', c == '{', {}});
        } else if (c == '}' || c == ']') {
            if (!open.isEmpty())
                open.removeLast();
        } else if (c == ',' && !open.isEmpty() && open.back().object) {
            open.back().expectingKey = true;
        }
    }
    return std::nullopt;
}

} // namespace BoardCtl
