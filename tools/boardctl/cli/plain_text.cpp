/*
 * Finds characters that a terminal would act on or not show, names them, and fills message
 * patterns. Control characters are tested one UTF-16 unit at a time, invisible ones as whole code
 * points. escapedText uses the control tests alone, so invisible characters pass through it
 * unchanged.
 */
#include "tools/boardctl/cli/plain_text.h"

namespace BoardCtl {

bool isControlCharacter(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

std::optional<char16_t> firstControlCharacter(QStringView text)
{
    for (QChar c : text) {
        if (isControlCharacter(c.unicode()))
            return c.unicode();
    }
    return std::nullopt;
}

std::optional<char32_t> firstInvisibleCharacter(QStringView text)
{
    // Format characters beyond U+FFFF, such as U+E0001, are surrogate pairs in UTF-16; a unit
    // alone would have the wrong category.
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Format || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            return c;
    }
    return std::nullopt;
}

QString invisibleCharacterName(char32_t c)
{
    // Padded to four digits: 0xAD becomes U+00AD.
    const QString code =
        QStringLiteral("U+") + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
    switch (QChar::category(c)) {
    case QChar::Separator_Line:
        return QStringLiteral("the line separator ") + code;
    case QChar::Separator_Paragraph:
        return QStringLiteral("the paragraph separator ") + code;
    default:
        return QStringLiteral("the format character ") + code;
    }
}

QString controlCharacterName(char16_t c)
{
    return QStringLiteral("\\x") + QString::number(c, 16).rightJustified(2, u'0');
}

QString escapedText(const QString &text)
{
    if (!firstControlCharacter(text))
        return text;
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (QChar c : text) {
        if (isControlCharacter(c.unicode()))
            escaped += controlCharacterName(c.unicode());
        else
            escaped += c;
    }
    return escaped;
}

QString filled(QStringView pattern, const QList<QString> &arguments)
{
    QString text;
    text.reserve(pattern.size() + 16 * arguments.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c != u'%' || i + 1 >= pattern.size()) {
            text += c;
            continue;
        }
        const QChar next = pattern[i + 1];
        if (next == u'%') {
            text += u'%';
            ++i;
        } else if (next >= u'1' && next <= u'9' && next.unicode() - u'1' < arguments.size()) {
            // An argument goes straight to the output, so "%1: %2" with "a%2" and "b" gives "a%2:
            // b".
            text += arguments[next.unicode() - u'1'];
            ++i;
        } else {
            // With two arguments "%3" fails the bound (2 < 2), so the percent sign stays and the
            // next turn adds the 3.
            text += c;
        }
    }
    return text;
}

} // namespace BoardCtl
