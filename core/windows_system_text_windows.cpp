/*
 * Has FormatMessageW fill a fixed stack buffer, then tidies the result.
 */
#include "core/windows_system_text.h"

#include <iterator>
#include <windows.h>

QString windowsSystemText(unsigned long code)
{
    wchar_t buffer[512];
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                       buffer, DWORD(std::size(buffer)), nullptr);
    // A failed call gives length 0, hence the fallback; trimming first leaves the full stop last.
    QString text = QString::fromWCharArray(buffer, int(length)).trimmed();
    if (text.endsWith(u'.'))
        text.chop(1);
    return text.isEmpty() ? QStringLiteral("System error %1").arg(code) : text;
}
