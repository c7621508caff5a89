#include "parameter_store.h"

#include <algorithm>

namespace BoardSim {

namespace {

// A board fresh from the factory: relays off, each LED lit while its relay is on, relays off at
// power-on, commands acknowledged.
constexpr ParameterDefinition Definitions[] = {
    {1, 2, 0},  {2, 2, 0},  {3, 2, 0},  {4, 2, 0},  {21, 2, 1},
    {22, 2, 1}, {23, 2, 1}, {24, 2, 1}, {52, 3, 0}, {53, 2, 1},
};

enum PowerOnState
{
    AllOff = 0,
    AllOn = 1,
    Remembered = 2
};

} // namespace

std::span<const ParameterDefinition> parameterDefinitions()
{
    return Definitions;
}

const ParameterDefinition *definitionAt(int address)
{
    const auto found =
        std::find_if(std::begin(Definitions), std::end(Definitions),
                     [address](const ParameterDefinition &s) { return s.address == address; });
    return found == std::end(Definitions) ? nullptr : found;
}

bool isRelay(int address)
{
    return address >= 1 && address <= 4;
}

ParameterStore::ParameterStore()
{
    for (const ParameterDefinition &definition : Definitions)
        values_[definition.address] = definition.factoryValue;
}

std::optional<int> ParameterStore::value(int address) const
{
    const auto found = values_.find(address);
    if (found == values_.end())
        return std::nullopt;
    return found->second;
}

bool ParameterStore::set(int address, int value)
{
    const ParameterDefinition *definition = definitionAt(address);
    if (!definition || value < 0 || value >= definition->itemCount)
        return false;
    values_[address] = value;
    return true;
}

QList<int> ParameterStore::assignRelays(const std::map<int, int> &relays)
{
    QList<int> changed;
    for (const auto &[address, value] : relays) {
        if (values_[address] != value)
            changed.append(address);
        values_[address] = value;
    }
    return changed;
}

QList<int> ParameterStore::restoreFactory()
{
    std::map<int, int> relays;
    for (const ParameterDefinition &definition : Definitions) {
        if (isRelay(definition.address))
            relays[definition.address] = definition.factoryValue;
        else
            values_[definition.address] = definition.factoryValue;
    }
    return assignRelays(relays);
}

QList<int> ParameterStore::powerOn()
{
    const int state = values_[PowerOnAddress];
    if (state == Remembered)
        return {};
    std::map<int, int> relays;
    for (int address = 1; address <= 4; ++address)
        relays[address] = state == AllOn ? 1 : 0;
    return assignRelays(relays);
}

} // namespace BoardSim
