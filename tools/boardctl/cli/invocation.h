// What a command line asks for, once checked: the command with its board and steps or its plan,
// and the settings every run reads.
#pragma once

#include "tools/boardctl/steps/board_targets.h"
#include "tools/boardctl/steps/serial_step.h"
#include "tools/boardctl/steps/tcp_step.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace BoardCtl {

struct RunSettings
{
    bool json = false;
    int timeoutMs = 2000;              // for each request, and for a connection to come up
    int jobs = 8;                      // boards provisioned at once
    int boardTimeoutMs = 60000;        // for all of one board's steps in one attempt
    int retries = 1;                   // further attempts for a board that failed on the way
    bool allowSharedLinks = false;     // rows on one link run one after another, else refused
    bool allowSharedAddresses = false; // two rows may give one li or one mc
    bool check = false;                // print what would go out, send nothing
    QString reportPath;                // JSON Lines, one object a board as it settles
    QString resumePath;                // a report whose done boards are skipped
    bool replaceReport = false;        // an earlier report at reportPath may be started anew
    QStringList only;                  // the boards to run, by name; empty: all
};

struct TcpInvocation
{
    TcpTarget target;
    QList<TcpStep> steps;
};

struct SerialInvocation
{
    int comNumber = 0; // 0: the device path named no device
    QList<SerialStep> steps;
    QString devicePath; // as given, when the port was named by its device
};

struct ProvisionInvocation
{
    QString planPath;
};

// A production station: the plan's boards one after another on one fixture, whose links are
// given here once.
struct StationInvocation
{
    QString planPath;
    int comNumber = 0;
    std::optional<TcpTarget> tcp;
    bool confirm = false; // Enter says a board is in, and out, rather than its links
    QString macBlock;     // FIRST-LAST or FIRST/COUNT, as typed; empty: none
};

struct Invocation
{
    RunSettings settings;
    std::variant<TcpInvocation, SerialInvocation, ProvisionInvocation, StationInvocation> command;
};

} // namespace BoardCtl
