// One row of a provisioning plan: the board's name, the links to reach it, what to set, check
// and record on it; built and checked as a BoardRow, kept for the run as a BoardPlan.
#pragma once

#include "tools/boardctl/steps/board_targets.h"
#include "tools/boardctl/steps/parameter_arguments.h"
#include "tools/boardctl/steps/serial_step.h"
#include "tools/boardctl/steps/setting_arguments.h"
#include "tools/boardctl/steps/tcp_step.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace BoardCtl {

// How long a restart in a plan waits for the board to be back.
inline constexpr int PlanRestartWaitMs = 10000;

// One opening of one of a board's links and the steps made over it.
struct BoardLeg
{
    bool serial = false; // else TCP
    QList<SerialStep> serialSteps;
    QList<TcpStep> tcpSteps;
};

// A row as it is read and checked, every part in its own field.
struct BoardRow
{
    int place = 0;     // the row's line in a CSV plan, its number in a JSON one
    bool json = false; // which of the two the place counts
    QString name;
    bool nameGiven = false; // else the name is its link's
    std::optional<int> comNumber;
    std::optional<TcpTarget> tcp;
    QList<SettingValue> settings;
    QList<ParameterValue> parameters;
    bool verifySet = true;
    QList<SettingValue> settingChecks; // the settings, and the firmware version and model
    QList<ParameterValue> parameterChecks;
    QStringList recordCodes;    // read over the serial link and kept in the report: "MC", "VR"
    QList<int> recordAddresses; // read over TCP and kept
    bool restart = false;       // restart the board after its settings and parameters
    bool macFromBlock = false;  // mc=next: the station gives it the next MAC of its block

    // The row's place in the plan, for messages: "line 4", "board 3".
    QString where() const;

    // Sets first, then the checks. The acknowledge parameter is written before the others, so
    // that how the board answers the rest is known without asking.
    QList<SerialStep> serialSteps() const;
    QList<TcpStep> tcpSteps() const;
    // The links in the order an attempt opens them, each with its steps. Without a restart the
    // serial link's steps, then the TCP link's; with one, first each link's writes, the restart
    // at the end of the last of them, then each link's checks and records, so that these read
    // what the board holds after it.
    QList<BoardLeg> legs() const;
};

// A row as the plan keeps it for the run. A plan of a million rows is held whole, and most of a
// row is a few short texts and small numbers: they are kept packed in one block of UTF-8 bytes
// and small integers, and unpacked when a board starts or its report is written.
class BoardPlan
{
public:
    BoardPlan() = default;
    explicit BoardPlan(const BoardRow &row);
    BoardPlan(const BoardPlan &other);
    BoardPlan(BoardPlan &&other) noexcept;
    BoardPlan &operator=(BoardPlan other) noexcept;
    ~BoardPlan();

    BoardRow row() const;

    QString where() const;
    // The row's line in a CSV plan, or its number among the boards of a JSON one.
    int place() const { return int(place_); }
    bool fromJson() const { return flags_ & Json; }
    QString name() const;
    bool nameGiven() const { return flags_ & NameGiven; }
    std::optional<int> comNumber() const;
    std::optional<TcpTarget> tcp() const;
    bool verifySet() const { return flags_ & VerifySet; }
    bool restarts() const { return flags_ & Restart; }
    bool macFromBlock() const { return flags_ & MacFromBlock; }
    QList<SerialStep> serialSteps() const { return row().serialSteps(); }
    QList<TcpStep> tcpSteps() const { return row().tcpSteps(); }
    QList<BoardLeg> legs() const { return row().legs(); }

    // Gives the row another name (a row named by its link, to tell it from another on it).
    void rename(const QString &name);

private:
    enum Flag : quint8
    {
        NameGiven = 1,
        VerifySet = 2,
        Json = 4,
        HasTcp = 8,
        Restart = 16,
        MacFromBlock = 32
    };

    char *bytes_ = nullptr;
    quint32 size_ = 0;
    quint32 place_ = 0;
    quint16 com_ = 0; // 0: no serial port
    quint16 port_ = 0;
    quint8 flags_ = 0;
};

} // namespace BoardCtl
