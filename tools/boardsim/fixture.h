// A production fixture: one serial side and one TCP side, on one COM number and one port, into
// which boards are put one at a time and taken out again, as a line swaps boards on its jig.
//
// Standard input drives it, a line an action, so that a test or a trainer says exactly which
// board goes in and in what order (a signal carries no word and two of them may merge):
//   insert          a new board, as it left the factory, with a MAC of its own
//   insert faulty   a new board that forgets its network settings when it restarts
//   insert N        board N again, holding what it was given (a new one if there was none)
//   remove          the board out: its pseudo-terminal goes and its port refuses connections
// Each is answered on standard output ("Board 3 inserted", "Board 3 removed").
#pragma once

#include "tools/boardsim/options.h"
#include "tools/boardsim/settings_store.h"

#include <QObject>
#include <QString>

#include <map>

class QSocketNotifier;

namespace BoardSim {

class Board;

class Fixture : public QObject
{
public:
    explicit Fixture(const Options &options, QObject *parent = nullptr);
    ~Fixture() override;

    // Takes its COM number and port, says where they are, then "Ready", and reads its input.
    bool start(QString *error);

    // One line of its input; false with the reason when it is none of its actions.
    bool act(const QString &line, QString *error);

private:
    bool insert(int number, bool faulty, QString *error);
    void remove();
    void readInput();

    Options options_;
    quint16 port_ = 0;
    int comNumber_ = 0;
    Board *board_ = nullptr;
    int lastNumber_ = 0;
    std::map<int, SettingsStore> removed_; // what each board taken out holds
    QSocketNotifier *input_ = nullptr;
    QByteArray pending_;
};

} // namespace BoardSim
