/*
 * Fills in a manual page's markers by plain text replacement, with lists built from the client's
 * command, address and setting tables. The replacements run one after another over the whole page,
 * and each changes every occurrence of its marker; a marker that nothing here names stays in the
 * text.
 */
#include "tools/table_texts/man_lists.h"

#include "tools/boardctl/cli/command_table.h"
#include "tools/boardctl/steps/parameter_arguments.h"
#include "tools/boardctl/steps/setting_arguments.h"

#include <QStringList>

namespace TableTexts {

namespace {

// roff reads its input as Latin-1 unless told otherwise; a label's other letters are named.
QString roffText(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        // "í" (U+00ED) comes out as \[u00ED]: upper-case hexadecimal, padded to four digits.
        if (c.unicode() < 0x80)
            escaped += c;
        else
            escaped += QStringLiteral("\\[u%1]").arg(
                QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'));
    }
    return escaped;
}

QStringList addressWords()
{
    QStringList words;
    for (int address : BoardCtl::allAddresses())
        words << QString::number(address);
    return words;
}

// ".BR a ", " b ", " c": the names in bold, the commas in roman.
QString boldList(const QStringList &names)
{
    // The quotes make each comma and its blank one argument, which keeps the names at the odd
    // places that .BR sets in bold.
    return QStringLiteral(".BR ") + names.join(QStringLiteral(" \", \" "));
}

QString labelledCodes()
{
    QStringList lines;
    for (const QString &code : BoardCtl::allCodes())
        lines << QStringLiteral(".B %1\n(%2),")
                     .arg(code, roffText(BoardCtl::settingLabel(code.toUpper())));
    return lines.join(u'\n');
}

} // namespace

QString withTableLists(const QString &page, const QString &version)
{
    QString text = page;
    text.replace(QStringLiteral("@PROJECT_VERSION@"), version);
    text.replace(QStringLiteral("@PARAMETER_ADDRESSES@"),
                 BoardCtl::wordList(addressWords(), QStringLiteral("and")));
    text.replace(QStringLiteral("@PARAMETER_ADDRESS_NAMES@"), boldList(addressWords()));
    text.replace(QStringLiteral("@SETTING_CODE_NAMES@"), boldList(BoardCtl::allCodes()));
    text.replace(QStringLiteral("@SETTING_CODES_LABELLED@"), labelledCodes());
    for (const BoardCtl::CommandText &command : BoardCtl::commands()) {
        // A command "tcp" fills @TCP_VERBS@; one without verbs would give an empty list, so its
        // marker is left alone.
        if (!command.verbs.isEmpty())
            text.replace(u'@' + command.name.toUpper() + QStringLiteral("_VERBS@"),
                         BoardCtl::verbNames(command.verbs).join(QStringLiteral(" | ")));
    }
    return text;
}

} // namespace TableTexts
