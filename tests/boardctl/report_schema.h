// The client's records held to the schema file the program ships
// (docs/velmora-boardctl-report.schema.json): a small validator of the part of JSON Schema that
// file uses ($ref into $defs, oneOf, type, const, enum, properties, required,
// additionalProperties, items, minimum). A field the schema does not describe fails, so a record
// cannot grow a field the documentation lacks.
#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Checks a JSON value against a schema by walking both together and collecting messages, so an
// empty result means the value conforms. check() starts at the schema's root with the path "$";
// checkValue() resolves a reference, applies the keywords and hands objects to checkObject(),
// which calls it back for each field with a longer path such as "$.a[0]". The loaded schema is the
// only state and does not change after construction. A keyword the walk does not know is ignored,
// so a schema that starts using a new one needs it added here.
class ReportSchema
{
public:
    // The schema file of this source tree, read once.
    static const ReportSchema &shipped()
    {
        // Built on the first call and kept until the program ends, so the returned reference stays
        // good for every caller.
        static const ReportSchema schema(QStringLiteral(VBT_REPORT_SCHEMA));
        return schema;
    }

    // A file that cannot be opened or parsed raises nothing here: root_ stays empty, and isValid()
    // tells.
    explicit ReportSchema(const QString &path)
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            root_ = QJsonDocument::fromJson(file.readAll()).object();
    }

    bool isValid() const { return root_.contains(QStringLiteral("$defs")); }

    // Empty when the record is one the schema describes, else what is wrong, by its path.
    QString check(const QJsonValue &record) const
    {
        // Without this an unread schema would let every record pass, because an empty schema
        // object sets no rule.
        if (!isValid())
            return QStringLiteral("the schema file could not be read");
        QStringList errors;
        checkValue(record, root_, QStringLiteral("$"), &errors);
        return errors.join(QStringLiteral("; "));
    }

private:
    // Follows one reference into $defs: "#/$defs/" is 8 characters long, so mid(8) of
    // "#/$defs/board" is "board". Keywords beside the $ref are dropped, and a definition that is
    // itself only a $ref is not followed further.
    QJsonObject resolve(const QJsonObject &schema) const
    {
        const QString ref = schema.value(QStringLiteral("$ref")).toString();
        if (!ref.startsWith(QStringLiteral("#/$defs/")))
            return schema;
        return root_.value(QStringLiteral("$defs")).toObject().value(ref.mid(8)).toObject();
    }

    static bool hasType(const QJsonValue &value, const QString &type)
    {
        if (type == QStringLiteral("string"))
            return value.isString();
        if (type == QStringLiteral("boolean"))
            return value.isBool();
        if (type == QStringLiteral("object"))
            return value.isObject();
        if (type == QStringLiteral("array"))
            return value.isArray();
        if (type == QStringLiteral("number"))
            return value.isDouble();
        // JSON numbers are held as doubles, so 3.0 passes as an integer, while 3.5 is cut to 3 and
        // differs.
        if (type == QStringLiteral("integer"))
            return value.isDouble() && value.toDouble() == double(qint64(value.toDouble()));
        return false;
    }

    void checkValue(const QJsonValue &value, const QJsonObject &given, const QString &path,
                    QStringList *errors) const
    {
        const QJsonObject schema = resolve(given);
        // A schema with oneOf is judged by its branches alone; other keywords next to it are not
        // looked at.
        if (schema.contains(QStringLiteral("oneOf"))) {
            int matching = 0;
            QStringList branchErrors;
            for (const QJsonValue &branch : schema.value(QStringLiteral("oneOf")).toArray()) {
                // Each branch gets a list of its own, so the errors of branches that do not fit
                // reach the caller only if the whole oneOf fails.
                QStringList mine;
                checkValue(value, branch.toObject(), path, &mine);
                if (mine.isEmpty())
                    ++matching;
                else
                    branchErrors << mine.join(QStringLiteral(", "));
            }
            // Exactly one branch must fit. Two that fit are an error as much as none, so the
            // branches have to exclude each other, for instance by a const field.
            if (matching != 1)
                errors->append(QStringLiteral("%1 matches %2 of the records (%3)")
                                   .arg(path)
                                   .arg(matching)
                                   .arg(branchErrors.join(QStringLiteral(" | "))));
            return;
        }
        // A wrong const, enum or type ends the check of this value, which keeps one mistake from
        // causing a string of further messages. The const is wrapped in an array because a JSON
        // document holds only an array or an object, so it prints as ["board"].
        if (schema.contains(QStringLiteral("const")) &&
            value != schema.value(QStringLiteral("const")))
            return errors->append(
                path + QStringLiteral(" is not ") +
                QString::fromUtf8(QJsonDocument(QJsonArray{schema.value(QStringLiteral("const"))})
                                      .toJson(QJsonDocument::Compact)));
        if (schema.contains(QStringLiteral("enum")) &&
            !schema.value(QStringLiteral("enum")).toArray().contains(value))
            return errors->append(path + QStringLiteral(" is none of its values"));
        const QString type = schema.value(QStringLiteral("type")).toString();
        if (!type.isEmpty() && !hasType(value, type))
            return errors->append(path + QStringLiteral(" is not of type ") + type);
        // The minimum itself is allowed, and a value below it does not stop the checks that
        // follow.
        if (schema.contains(QStringLiteral("minimum")) &&
            value.toDouble() < schema.value(QStringLiteral("minimum")).toDouble())
            errors->append(path + QStringLiteral(" is below its minimum"));
        if (value.isArray() && schema.contains(QStringLiteral("items"))) {
            const QJsonArray items = value.toArray();
            for (qsizetype i = 0; i < items.size(); ++i)
                checkValue(items[i], schema.value(QStringLiteral("items")).toObject(),
                           path + QStringLiteral("[%1]").arg(i), errors);
        }
        if (value.isObject())
            checkObject(value.toObject(), schema, path, errors);
    }

    void checkObject(const QJsonObject &object, const QJsonObject &schema, const QString &path,
                     QStringList *errors) const
    {
        const QJsonObject properties = schema.value(QStringLiteral("properties")).toObject();
        // Asked separately from properties: a field described there but not listed as required may
        // be absent.
        for (const QJsonValue &name : schema.value(QStringLiteral("required")).toArray()) {
            if (!object.contains(name.toString()))
                errors->append(path + QStringLiteral(" lacks ") + name.toString());
        }
        // Decides about fields that properties does not name: false rejects them, an object is the
        // schema they must meet, and true or no such keyword lets them through unchecked.
        const QJsonValue others = schema.value(QStringLiteral("additionalProperties"));
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString at = path + u'.' + it.key();
            if (properties.contains(it.key()))
                checkValue(it.value(), properties.value(it.key()).toObject(), at, errors);
            else if (others.isBool() && !others.toBool())
                errors->append(at + QStringLiteral(" is not described by the schema"));
            else if (others.isObject())
                checkValue(it.value(), others.toObject(), at, errors);
        }
    }

    QJsonObject root_;
};
