// The relay board's ten parameters as the simulated board keeps them: their ranges, their factory
// values and what a restart does to the relays.
#pragma once

#include <QList>

#include <map>
#include <optional>
#include <span>

namespace BoardSim {

struct ParameterDefinition
{
    int address;
    int itemCount; // valid values are 0 to itemCount - 1
    int factoryValue;
};

// In the order the board lists them: the relays, their LED logic, power-on state, acknowledge.
std::span<const ParameterDefinition> parameterDefinitions();
const ParameterDefinition *definitionAt(int address);

inline constexpr int PowerOnAddress = 52;
inline constexpr int AcknowledgeAddress = 53;
bool isRelay(int address);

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

    bool acknowledges() const { return values_.at(AcknowledgeAddress) != 0; }

private:
    QList<int> assignRelays(const std::map<int, int> &relays);

    std::map<int, int> values_;
};

} // namespace BoardSim
