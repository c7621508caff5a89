/*
 * Runs one simulated board: a TCP side over the parameters and an optional serial side over the
 * network settings, with one restart shared by both. start opens the TCP side, then the serial
 * side if asked for, and announces each. A restart from either side silences both and arms a
 * timer; tryListening then reopens the port, with retries, and comeBack wakes the serial side.
 * restarting_ is set throughout, so overlapping requests become one. Number 0 is a board by
 * itself; others carry their number in logs and output.
 */
#include "tools/boardsim/board.h"

#include "tools/boardsim/exit_status.h"
#include "tools/boardsim/serial_side.h"
#include "tools/boardsim/sim_log.h"
#include "tools/boardsim/tcp_side.h"

#include <QCoreApplication>

namespace BoardSim {

namespace {

// After a restart another program may briefly hold the port; the board tries for a while.
constexpr int ListenAttempts = 20;
// Twenty tries have 19 waits between them, so a port that stays taken ends the program some 4.75 s
// after the first try.
constexpr int ListenRetryMs = 250;

QString logPrefix(int number)
{
    return number == 0 ? QString() : QStringLiteral("board%1/").arg(number);
}

} // namespace

Board::Board(const Options &options, int number, QObject *parent)
    : QObject(parent), options_(options), number_(number),
      channel_(number == 0 ? QStringLiteral("board") : QStringLiteral("board%1").arg(number)),
      address_(options.address), settings_(number),
      tcp_(new TcpSide(parameters_, options_.faults, logPrefix(number), this)),
      serial_(new SerialSide(settings_, options_.faults, logPrefix(number), this))
{
    tcp_->onRestart = [this] { restart(); };
    serial_->onRestart = [this] { restart(); };
    serial_->onDropped = [this] { say(QStringLiteral("Serial side dropped")); };
    // Each failed try arms the timer anew, so it must not repeat by itself.
    restartTimer_.setSingleShot(true);
    // A coarse timer may end up to 5% early: a board asked to stay away 300 ms must not be back
    // after 285.
    restartTimer_.setTimerType(Qt::PreciseTimer);
    connect(&restartTimer_, &QTimer::timeout, this, [this] { tryListening(); });
}

Board::~Board() = default;

QString Board::title() const
{
    return number_ == 0 ? QStringLiteral("Board") : QStringLiteral("Board %1").arg(number_);
}

// What a board on its own prints as it is; in a fleet each line names its board, so that a
// restart's "Ready" of one board is not taken for the fleet's.
void Board::say(const QString &text)
{
    // Board 2 turns "Ready" into "Board 2 ready". The text must not be empty, as front() needs a
    // character.
    if (number_ == 0)
        announce(text);
    else
        announce(title() + u' ' + text.front().toLower() + text.mid(1));
}

quint16 Board::port() const
{
    return tcp_->port();
}

int Board::comNumber() const
{
    return serial_->comNumber();
}

bool Board::start(QString *error)
{
    if (!listen(quint16(options_.port), error))
        return false;
    announceListening();
    if (options_.serial) {
        if (!startSerial(options_.comNumber, error))
            return false;
        announceSerial();
    }
    // Printed last, once each side asked for is up, so a reader of the output can wait for this
    // line.
    announce(QStringLiteral("Ready"));
    return true;
}

bool Board::listen(quint16 port, QString *error)
{
    // Null when the option's text did not parse as an address.
    if (address_.isNull()) {
        *error = QStringLiteral("\"%1\" is not an IP address.").arg(options_.address);
        return false;
    }
    return tcp_->listen(address_, port, error);
}

void Board::releasePort()
{
    tcp_->release();
}

bool Board::startSerial(int comNumber, QString *error)
{
    return serial_->start(comNumber, error);
}

void Board::announceListening()
{
    if (!address_.isLoopback())
        logLine(channel_, QStringLiteral("warning: listening on %1, which other machines can reach")
                              .arg(options_.address));
    announce(QStringLiteral("%1 listening on %2 port %3")
                 .arg(title(), address_.toString())
                 .arg(tcp_->port()));
}

void Board::announceSerial()
{
    const QString side =
        number_ == 0 ? QStringLiteral("Serial side") : title() + QStringLiteral(" serial side");
    announce(QStringLiteral("%1 on COM%2 (%3)")
                 .arg(side)
                 .arg(serial_->comNumber())
                 .arg(serial_->devicePath()));
}

void Board::restart()
{
    // A second request while the board is down would start the timer over and lengthen the pause.
    if (restarting_)
        return;
    restarting_ = true;
    logLine(channel_, QStringLiteral("restarting for %1 ms").arg(options_.restartMs));
    say(QStringLiteral("Restarting"));
    tcp_->stop();
    serial_->setAsleep(true);
    parameters_.powerOn();
    // The network settings outlast a restart unless this flag is set, while the parameters go
    // through powerOn each time.
    if (forgetsSettings_)
        settings_.restoreDefaults();
    // comeBack does not clear the count, so without this the failures of an earlier restart would
    // use up tries of this one.
    listenAttempts_ = 0;
    restartTimer_.start(options_.restartMs);
}

void Board::tryListening()
{
    QString error;
    if (tcp_->listenAgain(&error)) {
        comeBack();
        return;
    }
    if (++listenAttempts_ >= ListenAttempts) {
        logLine(channel_, error);
        // Ends the whole program, not just this board.
        QCoreApplication::exit(exitCode(ExitStatus::Failed));
        return;
    }
    restartTimer_.start(ListenRetryMs);
}

void Board::comeBack()
{
    serial_->setAsleep(false);
    // Cleared before "Ready" is said, so a restart asked for on seeing that line is not ignored.
    restarting_ = false;
    logLine(channel_, QStringLiteral("up again"));
    say(QStringLiteral("Ready"));
}

void Board::dropSerial()
{
    if (!serial_->isAttached())
        return;
    logLine(channel_, QStringLiteral("dropping the serial side"));
    serial_->drop();
    say(QStringLiteral("Serial side dropped"));
}

} // namespace BoardSim
