/*
 * Turns the text of a JSON plan into boards, each object driving a RowBuilder key by key until
 * finish() makes the BoardPlan. parseJson first tries parseJsonSliced, which parses the text slice
 * by slice; only when that reaches no verdict is the text parsed as one document. Both paths judge
 * a board through jsonBoard. When a fill function returns false, a message in its error argument
 * is about the JSON's shape, while an empty one means that the builder refused the value and holds
 * the message.
 */
#include "tools/boardctl/plan/json_plan.h"

#include "tools/boardctl/cli/plain_text.h"
#include "tools/boardctl/plan/json_duplicate_keys.h"
#include "tools/boardctl/plan/json_elements.h"
#include "tools/boardctl/plan/row_builder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

namespace BoardCtl {

namespace {

// toInteger() gives 0 for a number that is not whole or does not fit 64 bits, so 1.5 is compared
// with 0 and refused, while 3.0 passes and becomes "3". Booleans, nulls, arrays and objects give
// no value.
std::optional<QString> jsonText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble() && value.toDouble() == double(value.toInteger()))
        return QString::number(value.toInteger());
    return std::nullopt;
}

bool fillJsonMap(RowBuilder &row, const QString &key, const QJsonValue &value, QString *error)
{
    if (!value.isObject()) {
        *error = QStringLiteral("\"%1\" must be an object").arg(key);
        return false;
    }
    const QJsonObject map = value.toObject();
    for (auto it = map.begin(); it != map.end(); ++it) {
        const auto text = jsonText(it.value());
        if (!text) {
            *error =
                QStringLiteral("the value of \"%1\" in \"%2\" must be a text or a whole number")
                    .arg(it.key(), key);
            return false;
        }
        const bool done = key == QStringLiteral("settings") ? row.addSetting(it.key(), *text)
                                                            : row.addParameter(it.key(), *text);
        // The row refused the pair; error stays untouched, so that jsonBoard takes the builder's
        // message.
        if (!done)
            return false;
    }
    return true;
}

// A text is split by words(), while array elements are kept whole, so ["a b"] stays one entry. An
// empty array is a valid, empty list, not a failure.
std::optional<QStringList> jsonWords(const QJsonValue &value)
{
    if (value.isString())
        return words(value.toString());
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &word : value.toArray()) {
        if (!word.isString())
            return std::nullopt;
        list << word.toString();
    }
    return list;
}

bool fillJsonKey(RowBuilder &row, const QString &key, const QJsonValue &value, QString *error)
{
    if (key == QStringLiteral("settings") || key == QStringLiteral("parameters"))
        return fillJsonMap(row, key, value, error);
    if (key == QStringLiteral("verify") || key == QStringLiteral("record")) {
        const auto list = jsonWords(value);
        if (!list) {
            *error = QStringLiteral("\"%1\" must be a text or an array of texts").arg(key);
            return false;
        }
        return key == QStringLiteral("record") ? row.addRecord(*list) : row.setVerify(*list);
    }
    if (key == QStringLiteral("restart")) {
        if (value.isBool())
            return row.setRestart(value.toBool() ? QStringLiteral("yes") : QStringLiteral("no"));
        if (!value.isString()) {
            *error = QStringLiteral("\"restart\" must be \"yes\", \"no\", true or false");
            return false;
        }
        return row.setRestart(value.toString());
    }
    // Checked before the value's type, so that an unknown key is reported as unknown even when its
    // value is a number or an object.
    const bool known = key == QStringLiteral("board") || key == QStringLiteral("serial") ||
                       key == QStringLiteral("tcp");
    if (!known) {
        *error =
            QStringLiteral("\"%1\" is none of board, serial, tcp, settings, parameters, verify, "
                           "record, restart")
                .arg(key);
        return false;
    }
    if (!value.isString()) {
        *error = QStringLiteral("\"%1\" must be a text").arg(key);
        return false;
    }
    if (key == QStringLiteral("board"))
        return row.setName(value.toString());
    return key == QStringLiteral("serial") ? row.setSerial(value.toString())
                                           : row.setTcp(value.toString());
}

std::optional<BoardPlan> jsonBoard(const QJsonValue &value, int number, QString *error,
                                   bool fixtureLinks)
{
    const QString where = QStringLiteral("board %1").arg(number);
    if (!value.isObject()) {
        *error = where + QStringLiteral(": must be an object");
        return std::nullopt;
    }
    RowBuilder builder(number, true);
    const QJsonObject object = value.toObject();
    // A board without the key still gets setVerify, with an empty list, before its keys are read.
    if (!object.contains(QStringLiteral("verify")))
        builder.setVerify({});
    // QJsonObject goes through its keys in sorted order, not the text's, so of two wrong keys the
    // one that sorts first is reported.
    for (auto it = object.begin(); it != object.end(); ++it) {
        QString own;
        if (!fillJsonKey(builder, it.key(), it.value(), &own)) {
            *error = own.isEmpty() ? builder.error() : where + QStringLiteral(": ") + own;
            return std::nullopt;
        }
    }
    return builder.finish(error, fixtureLinks);
}

// A text already known to be JSON: false, naming the line, when one object holds a key twice.
bool checkKeysOnce(const QByteArray &content, QString *error)
{
    // A QJsonObject holds one value per key, so a repeated key cannot be seen after parsing and is
    // looked for in the text.
    const auto twice = firstDuplicateKey(content);
    if (!twice)
        return true;
    *error = QStringLiteral("line %1: the key \"%2\" comes twice in one object")
                 .arg(twice->line)
                 .arg(escapedText(twice->key));
    return false;
}

// One value of the text, parsed alone; null when it is not JSON.
std::optional<QJsonValue> sliceValue(const QByteArray &content, const JsonSlice &slice)
{
    // fromJson takes only an object or an array at the top, so brackets make any value the one
    // element of an array. The count then refuses an empty slice, which parses as [], and one
    // holding two values.
    QByteArray wrapped;
    wrapped.reserve(slice.size + 2);
    wrapped += '[';
    wrapped += QByteArrayView(content).sliced(slice.start, slice.size);
    wrapped += ']';
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &parseError);
    if (parseError.error != QJsonParseError::NoError || document.array().size() != 1)
        return std::nullopt;
    return document.array().at(0);
}

// A board's message with the line its object starts on, as an editor shows the file:
// "board 3 (line 12): ...".
QString withLine(const QString &message, int number, const QByteArray &content, qsizetype start)
{
    const QString prefix = QStringLiteral("board %1: ").arg(number);
    // The prefix must match the wording jsonBoard builds; a message without it goes back with no
    // line added.
    if (!message.startsWith(prefix))
        return message;
    const qsizetype line = QByteArrayView(content).first(start).count('\n') + 1;
    return QStringLiteral("board %1 (line %2): ").arg(number).arg(line) +
           message.mid(prefix.size());
}

// The plan read a board at a time, the document never built whole. False when a part is not
// JSON, or not of the plain shape: the whole text is then parsed the usual way, for its own
// message. A plan that is JSON gets the same verdict either way, in the same order: duplicate
// keys first, then the first board that is wrong.
bool parseJsonSliced(const QByteArray &content, std::optional<Plan> *result, QString *error,
                     bool fixtureLinks)
{
    // True means that a verdict was reached, not that the plan is good: a refused plan gives true,
    // no plan and a message. On false, error has not been written.
    std::vector<JsonSlice> others;
    const auto slices = jsonBoardSlices(content, &others);
    if (!slices)
        return false;
    // Parsed only to prove that they are JSON, since jsonBoardSlices finds no more than their
    // extent.
    for (const JsonSlice &other : others) {
        if (!sliceValue(content, other))
            return false;
    }
    Plan plan;
    plan.boards.reserve(qsizetype(slices->size()));
    QString boardError;
    int number = 0;
    for (const JsonSlice &slice : *slices) {
        const auto value = sliceValue(content, slice);
        if (!value)
            return false;
        ++number;
        // After the first wrong board the later slices are still parsed, but not judged: one that
        // is not JSON must send the whole text to the other path, for its syntax message.
        if (!boardError.isEmpty())
            continue;
        auto board = jsonBoard(*value, number, &boardError, fixtureLinks);
        if (board)
            plan.boards << std::move(*board);
        else
            boardError = withLine(boardError, number, content, slice.start);
    }
    // Only after the loop is every part known to be JSON, which checkKeysOnce requires.
    if (!checkKeysOnce(content, error)) {
        *result = std::nullopt;
        return true;
    }
    if (!boardError.isEmpty()) {
        *error = boardError;
        *result = std::nullopt;
        return true;
    }
    *result = std::move(plan);
    return true;
}

} // namespace

std::optional<Plan> parseJson(const QByteArray &content, QString *error, bool fixtureLinks)
{
    std::optional<Plan> sliced;
    if (parseJsonSliced(content, &sliced, error, fixtureLinks))
        return sliced;
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
    if (document.isNull()) {
        // Where an editor shows it: the line, and the column in characters.
        const QByteArrayView before =
            QByteArrayView(content).first(qMin<qsizetype>(parseError.offset, content.size()));
        const qsizetype lineStart = before.lastIndexOf('\n') + 1;
        *error = QStringLiteral("line %1, column %2: not JSON: %3")
                     .arg(before.count('\n') + 1)
                     .arg(QString::fromUtf8(before.sliced(lineStart)).size() + 1)
                     .arg(parseError.errorString());
        return std::nullopt;
    }
    if (!checkKeysOnce(content, error))
        return std::nullopt;
    // An object without "boards" gives an undefined value, which the isArray check below refuses
    // like any other type.
    const QJsonValue boards = document.isArray()
                                  ? QJsonValue(document.array())
                                  : document.object().value(QStringLiteral("boards"));
    if (!boards.isArray()) {
        *error = QStringLiteral("the plan must be an array of boards or an object whose "
                                "\"boards\" is one");
        return std::nullopt;
    }
    Plan plan;
    int number = 0;
    for (const QJsonValue &value : boards.toArray()) {
        const auto board = jsonBoard(value, ++number, error, fixtureLinks);
        if (!board)
            return std::nullopt;
        plan.boards << *board;
    }
    return plan;
}

} // namespace BoardCtl
