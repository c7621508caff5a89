/*
 * Turns the text given for a board into something to open: host and port for the Ethernet side, a
 * COM number for the serial side. The parsers return no value and write the reason to error, which
 * they dereference unchecked, so callers must pass a real pointer; on success error is left as it
 * was. Ports and COM numbers share one strict digit check. Outside Windows a device path is
 * matched, by the file it resolves to, against the COM mapping.
 */
#include "tools/boardctl/steps/board_targets.h"

#include "serial/com_ports.h"
#include "tools/boardctl/cli/plain_text.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace BoardCtl {

namespace {

// Plain decimal digits only: "0x10" or " 80" in a plan is a typing error, not a port.
std::optional<int> decimalNumber(const QString &text, int minimum, int maximum)
{
    // Six digits at most keep toInt from overflowing, and \z, unlike $, refuses a trailing line
    // end. Leading zeros pass: "080" is 80.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,6}\\z"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int value = text.toInt();
    if (value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

} // namespace

QString TcpTarget::text() const
{
    // Without brackets the port would run into the address: host ::1 with port 2051 shows as
    // [::1]:2051, which parseTcpTarget reads back.
    const QString shown = host.contains(u':') ? u'[' + host + u']' : host;
    return shown + u':' + QString::number(port);
}

std::optional<TcpTarget> parseTcpTarget(const QString &text, QString *error)
{
    // Checked first, as the messages further down quote the text without escaping it.
    if (const auto bad = firstControlCharacter(text)) {
        *error = QStringLiteral("\"%1\" holds the control character %2.")
                     .arg(escapedText(text), controlCharacterName(*bad));
        return std::nullopt;
    }
    TcpTarget target;
    std::optional<QString> portText;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        const QString rest = close < 0 ? QString() : text.mid(close + 1);
        // Refuses "[::1" (no closing bracket) and "[::1]80" (no colon before the port).
        if (close < 0 || (!rest.isEmpty() && !rest.startsWith(u':'))) {
            *error = QStringLiteral("\"%1\" is not HOST[:PORT]; an IPv6 address goes in brackets, "
                                    "as in [::1]:2051.")
                         .arg(text);
            return std::nullopt;
        }
        target.host = text.mid(1, close - 1);
        if (!rest.isEmpty())
            portText = rest.mid(1);
    } else if (text.count(u':') == 1) {
        const qsizetype colon = text.indexOf(u':');
        target.host = text.left(colon);
        // Set even when empty, so "host:" fails the port check instead of falling back to the
        // default port.
        portText = text.mid(colon + 1);
    } else {
        // No colon, or several as in ::1, which is taken whole with the default port.
        target.host = text;
    }
    if (target.host.isEmpty()) {
        *error = QStringLiteral("\"%1\" names no host.").arg(text);
        return std::nullopt;
    }
    if (portText) {
        const auto port = decimalNumber(*portText, 1, 65535);
        if (!port) {
            *error = QStringLiteral("\"%1\": the port must be a number from 1 to 65535.").arg(text);
            return std::nullopt;
        }
        target.port = *port;
    }
    return target;
}

#ifndef Q_OS_WIN
// The COM number a device path stands for: the one whose device (an override link or the fixed
// table's entry) is the same file once every link is resolved, as /dev/serial/by-id/... is.
std::optional<int> comNumberOfDevice(const QString &path, QString *error)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty()) {
        *error = QStringLiteral("%1: no such device.").arg(escapedText(path));
        return std::nullopt;
    }
    // Entry i stands for COM i+1; empty entries are skipped and the first match wins.
    const QStringList devices = ComPorts::devicePaths(HighestComNumber);
    for (qsizetype i = 0; i < devices.size(); ++i) {
        if (!devices[i].isEmpty() && QFileInfo(devices[i]).canonicalFilePath() == target)
            return int(i + 1);
    }
    *error = filled(u"%1 (%2) is none of COM1 to COM%3; link it as COMn in %4.",
                    {escapedText(path), escapedText(target), QString::number(HighestComNumber),
                     ComPorts::overrideFolder()});
    return std::nullopt;
}
#endif

bool isMissingDevicePath(const QString &text)
{
#ifndef Q_OS_WIN
    // A dangling link resolves to nothing too and counts as missing; a path that exists but
    // matches no COM number does not.
    return text.startsWith(u'/') && QFileInfo(text).canonicalFilePath().isEmpty();
#else
    Q_UNUSED(text);
    return false;
#endif
}

std::optional<int> parseComPort(const QString &text, QString *error)
{
#ifndef Q_OS_WIN
    if (text.startsWith(u'/'))
        return comNumberOfDevice(text, error);
    const QString forms = QStringLiteral("COM1 to COM%1, or a device path such as /dev/ttyUSB0")
                              .arg(HighestComNumber);
#else
    const QString forms = QStringLiteral("COM1 to COM%1").arg(HighestComNumber);
#endif
    // "com5" gives 5; "COM0", "COM257" and "COM 5" give no value.
    const auto number = text.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive)
                            ? decimalNumber(text.mid(3), 1, HighestComNumber)
                            : std::nullopt;
    if (!number)
        *error = QStringLiteral("\"%1\" is not a serial port: %2.").arg(escapedText(text), forms);
    return number;
}

} // namespace BoardCtl
