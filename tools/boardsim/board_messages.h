// The board's side of the board command protocol: what it answers to one message.
//
// A message is decimal fields each followed by ";" (the board also takes a last field without
// one), and it arrives already cut from the stream at its CR. Type 2 reads a parameter, type 1
// writes one, type 3 is a command (3 restores the factory parameters, 1 restarts the board). Every
// reply the board sends ends in CR LF.
#pragma once

#include "tools/boardsim/parameter_store.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace BoardSim {

struct BoardAnswer
{
    QList<QByteArray> toSender; // in order, for the client whose message it was
    QList<QByteArray> toOthers; // relay changes, for every other client
    // The reply a doubled answer carries second: another parameter's value.
    QByteArray companion;
    bool restart = false;
    QString note; // why a message had no effect, for the log
};

BoardAnswer answerBoardMessage(ParameterStore &store, QByteArrayView message);

// "2;{address};{value};" and CR LF.
QByteArray parameterReply(int address, int value);

// The message's fields as numbers; no value when a field is not a decimal number.
std::optional<QList<int>> messageFields(QByteArrayView message);

} // namespace BoardSim
