#include "tools/boardsim/fleet.h"

#include "tools/boardsim/board.h"
#include "tools/boardsim/com_link.h"
#include "tools/boardsim/sim_log.h"

namespace BoardSim {

namespace {

// Where a search for free ports goes: never among the ports only the system's own services take.
constexpr int FirstSearchedPort = 1024;
constexpr int LastPort = 65535;

} // namespace

Fleet::Fleet(const Options &options, QObject *parent) : QObject(parent), options_(options)
{
    if (options_.boards == 1) {
        boards_.push_back(new Board(options_, 0, this));
        return;
    }
    for (int number = 1; number <= options_.boards; ++number)
        boards_.push_back(new Board(options_, number, this));
}

Fleet::~Fleet() = default;

bool Fleet::start(QString *error)
{
    // Refused before any board is up: a fleet that stopped half-way would leave the user to
    // count which of its boards got a COM number.
    if (options_.serial && !ComLink::prepare(options_.comNumber, int(boards_.size()), error))
        return false;
    if (boards_.size() == 1)
        return boards_.front()->start(error);
    if (!listenConsecutive(error))
        return false;
    if (options_.serial && !startSerialSides(error))
        return false;
    for (Board *board : boards_) {
        board->announceListening();
        if (options_.serial)
            board->announceSerial();
    }
    announce(QStringLiteral("Ready"));
    return true;
}

bool Fleet::listenConsecutive(QString *error)
{
    if (options_.port != 0)
        return listenFrom(options_.port, error);
    // The system's free port is where the search starts; from there the boards take the ports
    // upwards, and a port in use starts the run again just past it, so any run of free ports
    // is found, wrapping round below the first once.
    if (!boards_.front()->listen(0, error))
        return false;
    const int start = boards_.front()->port();
    boards_.front()->releasePort();
    const int boards = int(boards_.size());
    int bound = 0;
    for (int tried = 0, port = start; tried <= LastPort - FirstSearchedPort; ++tried) {
        QString taken;
        if (boards_[std::size_t(bound)]->listen(quint16(port), &taken)) {
            if (++bound == boards)
                return true;
        } else {
            releaseAll();
            bound = 0;
        }
        if (++port > LastPort) {
            releaseAll();
            bound = 0;
            port = FirstSearchedPort;
        }
    }
    *error =
        QStringLiteral("Found no %1 consecutive free ports on %2; choose the first with --port.")
            .arg(boards)
            .arg(options_.address);
    return false;
}

// Each board on its port from the first; none of them keeps one when any fails.
bool Fleet::listenFrom(int first, QString *error)
{
    for (std::size_t i = 0; i < boards_.size(); ++i) {
        if (!boards_[i]->listen(quint16(first + int(i)), error)) {
            releaseAll();
            return false;
        }
    }
    return true;
}

void Fleet::releaseAll()
{
    for (Board *board : boards_)
        board->releasePort();
}

bool Fleet::startSerialSides(QString *error)
{
    for (std::size_t i = 0; i < boards_.size(); ++i) {
        const int number = options_.comNumber == 0 ? 0 : options_.comNumber + int(i);
        if (!boards_[i]->startSerial(number, error)) {
            *error += QStringLiteral(" (board %1 of %2; --no-serial plays the TCP sides only)")
                          .arg(i + 1)
                          .arg(boards_.size());
            return false;
        }
    }
    return true;
}

void Fleet::dropSerial()
{
    for (Board *board : boards_)
        board->dropSerial();
}

} // namespace BoardSim
