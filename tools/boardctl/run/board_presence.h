// Whether a board is in the fixture: it answers a harmless question over the serial link (its
// MAC, which also says which board it is) and, when the fixture has one, a read over TCP. One
// look at a time; the station looks again until what it waits for is so.
#pragma once

#include "tools/boardctl/steps/board_targets.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace BoardCtl {

struct Presence
{
    bool present = false;
    QString mac; // upper case; empty when the board is not there
};

class BoardPresence : public QObject
{
public:
    BoardPresence(int comNumber, std::optional<TcpTarget> tcp, int timeoutMs,
                  QObject *parent = nullptr);

    // One look; done is called once, from the event loop.
    void look(std::function<void(const Presence &)> done);

private:
    void lookTcp(const QString &mac);

    int comNumber_;
    std::optional<TcpTarget> tcp_;
    int timeoutMs_;
    std::function<void(const Presence &)> done_;
};

} // namespace BoardCtl
