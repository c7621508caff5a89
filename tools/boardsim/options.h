// The simulator's command line: where it listens, which COM number its serial side takes, how
// many boards it plays, how long a restart lasts, and the faults it shows.
#pragma once

#include "tools/boardsim/fault_plan.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace BoardSim {

struct Options
{
    QString address = QStringLiteral("127.0.0.1");
    int port = 2051;   // 0: any free port
    int comNumber = 0; // 0: the first COM number from 97 not yet mapped
    bool serial = true;
    int restartMs = 2000;
    // A fleet: this many boards, each with its own state, on consecutive TCP ports from `port`
    // (and consecutive COM numbers from `comNumber` when one is given).
    int boards = 1;
    // A fixture: one serial side and one TCP side, empty until a board is put in (by a line on
    // standard input), each board put in with its own MAC and state.
    bool fixture = false;
    FaultPlan faults;
};

inline constexpr int MaxBoards = 500;

// Why a command line starts no board.
struct OptionsStop
{
    QString message; // empty when the user asked for help or the version: not an error
    QString output;  // what to print
};

// The arguments without the program name. No value when no board is to start: the help, the
// version or a refusal, which *stop then holds.
std::optional<Options> parseOptions(const QStringList &arguments, OptionsStop *stop);

// The simulator's options, one row each: what the parser is given, what a shell completes, and
// where the value goes, so a new fault switch is its row and its shaping in FaultPlan.
struct OptionRow
{
    QString name;      // without the leading "--"
    QString valueName; // empty: a switch
    QString help;
    // A whole number's place in the options and its range, or a switch's flag; neither for the
    // few options read by hand (the address, --no-serial).
    int *(*number)(Options &) = nullptr;
    int minimum = 0;
    int maximum = 0;
    bool *(*flag)(Options &) = nullptr;
};

const QList<OptionRow> &optionRows();

} // namespace BoardSim
