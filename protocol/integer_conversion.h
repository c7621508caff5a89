// Text to signed 32-bit integer, the one conversion used for port texts and reply fields.
//
// Accepted: leading blanks, an optional sign, then decimal digits within the signed 32-bit range,
// or hexadecimal digits behind "$", "x" or "0x" whose value fits in 32 bits (taken as the 32-bit
// pattern, so "$FFFFFFFF" is -1). Nothing may follow the number.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

std::optional<std::int32_t> tryStrToInt(QStringView text);

// Throws Failure("'text' is not a valid integer value").
std::int32_t strToInt(const QString &text);
