#include "app/report_text.h"

#include "log/log_display.h"
#include "protocol/failure.h"

#include <QLocale>
#include <QStringList>

namespace ReportText {

namespace {

constexpr QChar Ellipsis = QChar(0x2026);
// "<U+0081>", the longest name the log gives a control character.
constexpr qsizetype ControlNameLongest = 8;

// The start of a line, cut to MaxLineLength as shown, never inside a control's name nor between
// the halves of a surrogate pair.
QString boundedLine(QStringView line, bool *cut)
{
    QString symbols = LogDisplay::visibleSymbols(line);
    if (symbols.size() <= MaxLineLength)
        return symbols;
    *cut = true;
    qsizetype length = MaxLineLength - 1;
    const qsizetype open = symbols.lastIndexOf(u'<', length - 1);
    const qsizetype close = open >= 0 ? symbols.indexOf(u'>', open) : -1;
    if (close >= length && close - open < ControlNameLongest)
        length = open;
    else if (symbols[length - 1].isHighSurrogate())
        --length;
    symbols.truncate(length);
    return symbols + Ellipsis;
}

// The outside text in its bounds, further lines indented as the log indents them; `cut` tells
// whether anything was left out.
QString bounded(QStringView text, bool *cut)
{
    const QList<QStringView> lines = LogDisplay::linesOf(text);
    QStringList shown;
    for (qsizetype i = 0; i < lines.size() && i < MaxLines; ++i) {
        const QString line = boundedLine(lines[i], cut);
        shown << (i > 0 && !line.isEmpty() ? LogDisplay::ContinuationIndent + line : line);
    }
    if (lines.size() > MaxLines) {
        *cut = true;
        shown << LogDisplay::ContinuationIndent + Ellipsis;
    }
    return shown.join(u'\n');
}

QString lengthNote(QStringView text)
{
    const QLocale portuguese(QLocale::Portuguese, QLocale::Brazil);
    const qsizetype lines = LogDisplay::linesOf(text).size();
    QString note = QStringLiteral("(%1 caracteres").arg(portuguese.toString(text.size()));
    if (lines > 1)
        note += QStringLiteral(" em %1 linhas").arg(portuguese.toString(lines));
    return note + u')';
}

} // namespace

QString shown(const QString &text)
{
    const auto field = FailureText::invalidIntegerField(text);
    const QStringView outside =
        field ? QStringView(text).sliced(field->first, field->second) : QStringView(text);
    bool cut = false;
    QString result = bounded(outside, &cut);
    if (field)
        result = text.left(field->first) + result + text.mid(field->first + field->second);
    if (cut)
        result += u'\n' + lengthNote(outside);
    return result;
}

} // namespace ReportText
