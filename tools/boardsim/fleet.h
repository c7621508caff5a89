// The boards the simulator plays: one on its own, or a fleet of boards on consecutive TCP ports
// (and COM numbers), each with its own parameters, settings, restart and faults.
#pragma once

#include "tools/boardsim/options.h"

#include <QObject>
#include <QString>

#include <vector>

namespace BoardSim {

class Board;

class Fleet : public QObject
{
public:
    explicit Fleet(const Options &options, QObject *parent = nullptr);
    ~Fleet() override;

    // Brings every board up and says where each one is on standard output, then "Ready".
    bool start(QString *error);
    void dropSerial();

private:
    bool listenConsecutive(QString *error);
    bool listenFrom(int first, QString *error);
    void releaseAll();
    bool startSerialSides(QString *error);

    Options options_;
    std::vector<Board *> boards_;
};

} // namespace BoardSim
