/*
 * Keeps one value for each parameter address and works out which relays a factory reset or a
 * power-on changes. The constructor enters every parameter of the protocol's table, so later reads
 * of those addresses find a value. restoreFactory and powerOn first gather the relay states they
 * want, then leave it to assignRelays to store them and report the differences.
 */
#include "tools/boardsim/parameter_store.h"

#include <algorithm>

namespace BoardSim {

namespace {

// The values of the power-on state parameter, by its items.
enum PowerOnState
{
    AllOff = 0,
    AllOn = 1,
    Remembered = 2
};

} // namespace

const QList<const BoardProtocol::Parameter *> &boardOrder()
{
    // Sorted once, on the first call. The entries point into the protocol's table, so that table
    // must stay in place for as long as the program runs.
    static const QList<const BoardProtocol::Parameter *> order = [] {
        QList<const BoardProtocol::Parameter *> parameters;
        for (const BoardProtocol::Parameter &parameter : BoardProtocol::parameters())
            parameters.append(&parameter);
        std::sort(parameters.begin(), parameters.end(),
                  [](const auto *a, const auto *b) { return a->address < b->address; });
        return parameters;
    }();
    return order;
}

ParameterStore::ParameterStore()
{
    for (const BoardProtocol::Parameter *parameter : boardOrder())
        values_[parameter->address] = parameter->factoryValue;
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
    const BoardProtocol::Parameter *parameter = BoardProtocol::parameterAt(address);
    // A value is an index into the parameter's items: with two items, 0 and 1 are stored and 2 is
    // refused.
    if (!parameter || value < 0 || value >= parameter->items.size())
        return false;
    values_[address] = value;
    return true;
}

QList<int> ParameterStore::assignRelays(const std::map<int, int> &relays)
{
    QList<int> changed;
    for (const auto &[address, value] : relays) {
        // Compared before the new value is stored, or no relay would ever count as changed.
        if (values_[address] != value)
            changed.append(address);
        values_[address] = value;
    }
    return changed;
}

QList<int> ParameterStore::restoreFactory()
{
    std::map<int, int> relays;
    for (const BoardProtocol::Parameter *parameter : boardOrder()) {
        if (BoardProtocol::isRelay(parameter->address))
            relays[parameter->address] = parameter->factoryValue;
        else
            values_[parameter->address] = parameter->factoryValue;
    }
    return assignRelays(relays);
}

QList<int> ParameterStore::powerOn()
{
    const int state = values_[BoardProtocol::PowerOnStateAddress];
    // The relays keep their stored values, so there is no change to report.
    if (state == Remembered)
        return {};
    std::map<int, int> relays;
    for (const BoardProtocol::Parameter *parameter : boardOrder()) {
        if (BoardProtocol::isRelay(parameter->address))
            relays[parameter->address] = state == AllOn ? 1 : 0;
    }
    return assignRelays(relays);
}

} // namespace BoardSim
