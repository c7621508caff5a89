// A provisioning plan: one board a row, with the links to reach it, the settings and parameters
// to give it and what to verify afterwards. Read from CSV or JSON and checked whole before any
// board is touched.
//
// CSV: a header row names the columns, in any order and case: "board" (a name for the report),
// "serial" (COMn), "tcp" (HOST[:PORT]), "verify", one column per setting code (li lp sm gw ds mc)
// and one per parameter address (1 2 3 4 21 22 23 24 52 53). An empty cell gives nothing.
// JSON: an array of boards, or an object whose "boards" is one; a board is an object with
// "board", "serial", "tcp", "settings" (code to text), "parameters" (address to number) and
// "verify" (a text as in CSV, or an array of its words).
//
// Every cell is taken whole: no control character anywhere, a key given once in a row under any
// spelling, a key once in a JSON object.
//
// verify: "set" (the default) reads back everything the row sets; "none" reads back nothing;
// CODE=VALUE or ADDRESS=VALUE checks a setting or parameter, "vr=..." and "mn=..." the firmware
// version and model. "set" and checks may be combined. The verify word "record" reads the MAC,
// the firmware version and the model and keeps them in the report.
//
// record (a column, or a JSON text or array of words): setting codes, "vr", "mn" and parameter
// addresses whose values are read last and kept in the report, whatever they are.
#pragma once

#include "tools/boardctl/plan/board_plan.h"
#include "tools/boardctl/plan/plan_encoding.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace BoardCtl {

struct Plan
{
    QList<BoardPlan> boards;
    PlanEncoding encoding = PlanEncoding::Utf8;
    // Host names (lower case) and the addresses they resolved to, once, when the plan was linted.
    QHash<QString, QStringList> resolvedHosts;
    // The device each COM number of the plan opens, every symbolic link resolved, when two
    // numbers were found to open one.
    QHash<int, QString> sharedComDevices;
    // What a spreadsheet leaves in a CSV plan and the reading passed over: unnamed columns at
    // the end of the header, and rows of nothing but separators.
    int emptyColumns = 0;
    int emptyRows = 0;
};

enum class PlanFormat
{
    Csv,
    Json
};

// By the file's extension, else by its first character.
PlanFormat planFormatOf(const QString &path, const QByteArray &content);

// fixtureLinks: the run gives every row its links (a station's fixture), so a row may name none.
std::optional<Plan> parsePlan(const QByteArray &content, PlanFormat format, QString *error,
                              bool fixtureLinks = false);

// "-" reads standard input.
std::optional<Plan> readPlan(const QString &path, QString *error, bool fixtureLinks = false);

} // namespace BoardCtl
