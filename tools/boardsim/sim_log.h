// The simulator's traffic log on standard error: one timestamped line per request, answer and
// event, with the bytes spelt out so that CR, LF and garbage can be read.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace BoardSim {

// Printable ASCII as it is; CR, LF and tab as \r, \n, \t; a backslash doubled; any other byte as
// \xNN.
QString spelt(QByteArrayView bytes);

// "hh:mm:ss.zzz <channel> <text>" on standard error, at once.
void logLine(const QString &channel, const QString &text);

// A line on standard output for whoever started the simulator, at once.
void announce(const QString &text);

} // namespace BoardSim
