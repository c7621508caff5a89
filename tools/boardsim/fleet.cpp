#include "fleet.h"

#include "board.h"
#include "sim_log.h"

namespace BoardSim {

namespace {

// Port 0 leaves the first port to the system; the ones after it may be taken, and then the
// fleet starts over elsewhere, a bounded number of times.
constexpr int ConsecutiveAttempts = 64;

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
    for (int attempt = 0; attempt < ConsecutiveAttempts; ++attempt) {
        if (!boards_.front()->listen(0, error))
            return false;
        const int first = boards_.front()->port();
        boards_.front()->releasePort();
        if (first + int(boards_.size()) - 1 <= 65535 && listenFrom(first, error))
            return true;
    }
    *error =
        QStringLiteral("Found no %1 consecutive free ports on %2; choose the first with --port.")
            .arg(boards_.size())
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
