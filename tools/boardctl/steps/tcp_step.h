// One step a script runs against a board's Ethernet side: read, write or check a parameter,
// restore the factory parameters, restart, or send a raw line.
#pragma once

#include <QString>

namespace BoardCtl {

struct TcpStep
{
    enum class Kind
    {
        Read,
        Write,
        Check,  // read, and fail unless the board holds the value
        Record, // read, and keep the value in the report
        Factory,
        Restart,
        Raw
    };
    Kind kind;
    int address = 0;
    int value = 0;
    QString text; // the raw line

    QString label() const;
};

} // namespace BoardCtl
