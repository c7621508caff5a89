// How a plan's bytes become text. UTF-8, with or without a byte order mark, as most editors
// write it; a file that is not valid UTF-8 is what a spreadsheet saves in a Western European
// language on Windows, and is read as Windows-1252. A file that holds valid UTF-8 sequences
// beside invalid bytes (or starts with the UTF-8 mark) is neither, and is refused, naming the
// line of the first invalid byte, rather than guessed at.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace BoardCtl {

enum class PlanEncoding
{
    Utf8,
    Windows1252
};

struct PlanText
{
    QByteArray utf8; // a UTF-8 plan as it came, byte order mark and all, never copied
    PlanEncoding encoding = PlanEncoding::Utf8;
};

std::optional<PlanText> decodePlan(const QByteArray &content, QString *error);

} // namespace BoardCtl
