// The simulated relay board: its parameters and network settings, its Ethernet and serial
// sides, and the restart that takes both of them down for a moment.
#pragma once

#include "tools/boardsim/options.h"
#include "tools/boardsim/parameter_store.h"
#include "tools/boardsim/settings_store.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

namespace BoardSim {

class SerialSide;
class TcpSide;

class Board : public QObject
{
public:
    // Number 0 is a board on its own; a fleet numbers its boards from 1, and each one says which
    // it is in what it prints and logs.
    explicit Board(const Options &options, int number = 0, QObject *parent = nullptr);
    ~Board() override;

    // Brings both sides up and says where they are on standard output.
    bool start(QString *error);

    // A fleet's boards come up in steps: every TCP side first, on ports that may have to be
    // tried again, then every serial side, and only then does each say where it is.
    bool listen(quint16 port, QString *error);
    void releasePort();
    bool startSerial(int comNumber, QString *error);
    void announceListening();
    void announceSerial();

    void restart();
    void dropSerial();

    quint16 port() const;
    int comNumber() const;

    // A faulty board, for a fixture: its network settings go back to the factory's when it
    // restarts, so only a check after a restart finds it out.
    void setForgetsSettings(bool forgets) { forgetsSettings_ = forgets; }
    // What a board keeps unpowered, to be put back in as it was.
    const SettingsStore &settings() const { return settings_; }
    void restoreSettings(const SettingsStore &settings) { settings_ = settings; }

private:
    void comeBack();
    void tryListening();
    // "Board" alone, or "Board n" in a fleet.
    QString title() const;
    void say(const QString &text);

    Options options_;
    int number_;
    QString channel_;
    QHostAddress address_;
    ParameterStore parameters_;
    SettingsStore settings_;
    TcpSide *tcp_;
    SerialSide *serial_;
    QTimer restartTimer_;
    int listenAttempts_ = 0;
    bool restarting_ = false;
    bool forgetsSettings_ = false;
};

} // namespace BoardSim
