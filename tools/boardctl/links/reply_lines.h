// Cutting what a board sends over TCP into its reply lines, and reading one.
//
// The board ends each reply in CR LF, but a reply may come split over several reads and several
// may come in one, so either byte ends a line and the empty lines between them are dropped. A
// run without an end longer than any reply is thrown away rather than kept growing.
#pragma once

#include "protocol/board_protocol.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace BoardCtl {

class ReplyLines
{
public:
    static constexpr qsizetype MaxLine = 4096;

    // The lines these bytes complete, in order, as text, without their ends.
    QStringList take(QByteArrayView bytes);

private:
    QByteArray pending_;
    bool overlong_ = false; // the line under way is being thrown away up to its end
};

// The parameter reply a line carries: type 2, an address and a value, each followed by ";".
// No value for any other line, garbage included.
std::optional<BoardProtocol::ParameterReply> parameterReplyIn(const QString &line);

// What a board sent, made safe to print on a terminal: every control character (C0, DEL and
// C1, which a terminal may take for the start of an escape sequence) spelt out as \xNN.
QString spelledOut(const QString &text);

// A line as a message may quote it: at most 60 characters, spelt out, in double quotes.
QString quoted(const QString &line);

} // namespace BoardCtl
