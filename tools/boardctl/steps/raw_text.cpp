/*
 * Vets a raw line in two passes, first for control characters, then for characters lost in
 * encoding.
 */
#include "tools/boardctl/steps/raw_text.h"

#include "protocol/wire_text.h"

namespace BoardCtl {

bool checkRawText(const QString &text, QString *error)
{
    for (QChar c : text) {
        // Tab is refused as well; a line feed is reported as \x0a.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            *error = QStringLiteral("The line to send holds the control character \\x%1; the "
                                    "board would take it for more than one message.")
                         .arg(c.unicode(), 2, 16, QChar(u'0'));
            return false;
        }
    }
    // A character the code page lacks does not survive the trip there and back.
    if (fromWireText(toWireText(text)) != text) {
        *error = QStringLiteral("The line to send holds characters the board's code page "
                                "(Windows-1252) cannot carry.");
        return false;
    }
    return true;
}

} // namespace BoardCtl
