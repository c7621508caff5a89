// The relay board's parameters as the simulated board keeps them, and what a restart does to the
// relays. Which parameters there are, their ranges and their factory values come from the
// protocol's parameter table.
#pragma once

#include "protocol/board_protocol.h"

#include <QList>

#include <map>
#include <optional>

namespace BoardSim {

// The board lists its parameters by address: the relays, their LED logic, the power-on state and
// the acknowledge.
const QList<const BoardProtocol::Parameter *> &boardOrder();

class ParameterStore
{
public:
    ParameterStore(); // at factory values

    std::optional<int> value(int address) const;
    // Stores a value that is in range for the parameter; false (nothing stored) otherwise.
    bool set(int address, int value);
    // Both return the relays whose state changed, so that they can be reported.
    QList<int> restoreFactory();
    // What the relays do when the board comes up: all off, all on, or as they were.
    QList<int> powerOn();

    bool acknowledges() const { return values_.at(BoardProtocol::AcknowledgeAddress) != 0; }

private:
    QList<int> assignRelays(const std::map<int, int> &relays);

    std::map<int, int> values_;
};

} // namespace BoardSim
