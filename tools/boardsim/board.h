// The simulated relay board: its parameters and network settings, its Ethernet and serial
// sides, and the restart that takes both of them down for a moment.
#pragma once

#include "options.h"
#include "parameter_store.h"
#include "settings_store.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace BoardSim {

class SerialSide;
class TcpSide;

class Board : public QObject
{
public:
    explicit Board(const Options &options, QObject *parent = nullptr);
    ~Board() override;

    // Brings both sides up and says where they are on standard output.
    bool start(QString *error);
    void restart();
    void dropSerial();

private:
    void comeBack();
    void tryListening();

    Options options_;
    ParameterStore parameters_;
    SettingsStore settings_;
    TcpSide *tcp_;
    SerialSide *serial_;
    QTimer restartTimer_;
    int listenAttempts_ = 0;
    bool restarting_ = false;
};

} // namespace BoardSim
