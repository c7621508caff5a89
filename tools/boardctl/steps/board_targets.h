// Where a board is: "HOST[:PORT]" for its Ethernet side, "COMn" for its USB/serial side.
#pragma once

#include <QString>

#include <optional>

namespace BoardCtl {

inline constexpr int DefaultTcpPort = 2051;
inline constexpr int HighestComNumber = 256;

struct TcpTarget
{
    QString host;
    int port = DefaultTcpPort;

    // As the user writes it: HOST:PORT, an IPv6 address in brackets.
    QString text() const;
    bool operator==(const TcpTarget &) const = default;
};

// "HOST", "HOST:PORT", "[IPv6]" or "[IPv6]:PORT"; a bare IPv6 address without a port is taken
// whole. The port is decimal, 1 to 65535. No value, with the reason, when the text is none of
// these.
std::optional<TcpTarget> parseTcpTarget(const QString &text, QString *error);

// "COMn" (any case) with n from 1 to 256: the port number the COM mapping opens. On Linux also a
// device path (/dev/ttyUSB0, /dev/serial/by-id/...), taken as the COM number that opens it.
std::optional<int> parseComPort(const QString &text, QString *error);
// A device path that names nothing on this machine: a board not there, as a COMn without a
// device is, rather than a mistake on the command line. Always false where COMn is the only form.
bool isMissingDevicePath(const QString &text);

} // namespace BoardCtl
