// The board's side of the network settings protocol: what it answers to one request line.
//
// A request is a two-letter code, for a set followed directly by the value; it arrives already
// cut from the stream at its CR LF. Every answer is the code, the value and CR LF.
#pragma once

#include "tools/boardsim/settings_store.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace BoardSim {

struct SettingsAnswer
{
    QList<QByteArray> lines;
    // The line a doubled answer carries second: the next setting's value.
    QByteArray companion;
    bool restart = false;
    QString note; // why a line had no effect, for the log
};

SettingsAnswer answerSettingsLine(SettingsStore &store, QByteArrayView line);

} // namespace BoardSim
