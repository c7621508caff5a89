// One step a script runs against a board's USB/serial side: query, set or check a network
// setting, ask for the firmware version or model, restore the factory settings, restart.
#pragma once

#include <QString>

namespace BoardCtl {

struct SerialStep
{
    enum class Kind
    {
        Query,
        Set,
        Check,  // query, and fail unless the board answers the value
        Record, // query, and keep the answer in the report
        Version,
        Model,
        Factory,
        Restart
    };
    Kind kind;
    QString code; // the setting's code, upper case; for Version and Model their own code
    QString value;
    int waitMs = 0; // Restart: how long to wait for the board to be back (0: not at all)

    QString label() const;
};

} // namespace BoardCtl
