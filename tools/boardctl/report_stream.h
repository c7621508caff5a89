// Prints a provisioning report as the boards settle, in the plan's order: a board that settles
// before those above it waits until they have, so the report reads like the plan and holds in
// memory only the few boards that finished out of turn, however long the plan is.
//
// As JSON it is one object: "boards", an array with one board a line, then "total", "done"
// and "failed".
#pragma once

#include "tools/boardctl/provisioner.h"

#include <QString>

#include <functional>
#include <map>

namespace BoardCtl {

class ReportStream
{
public:
    using Print = std::function<void(const QString &text)>;

    ReportStream(const Plan &plan, bool json, Print print);

    void settled(int index, const BoardReport &report);
    // The total, once every board has settled.
    void finish(int failed);

private:
    void printInOrder();

    bool json_;
    Print print_;
    qsizetype total_;
    qsizetype nameWidth_ = 0;
    int next_ = 0;
    std::map<int, QString> waiting_;
};

} // namespace BoardCtl
