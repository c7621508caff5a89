#include "board.h"

#include "serial_side.h"
#include "sim_log.h"
#include "tcp_side.h"

#include <QCoreApplication>
#include <QHostAddress>

namespace BoardSim {

namespace {

const QString Channel = QStringLiteral("board");
// After a restart another program may briefly hold the port; the board tries for a while.
constexpr int ListenAttempts = 20;
constexpr int ListenRetryMs = 250;

} // namespace

Board::Board(const Options &options, QObject *parent)
    : QObject(parent), options_(options), tcp_(new TcpSide(parameters_, options_.faults, this)),
      serial_(new SerialSide(settings_, options_.faults, this))
{
    tcp_->OnRestart = [this] { restart(); };
    serial_->OnRestart = [this] { restart(); };
    restartTimer_.setSingleShot(true);
    connect(&restartTimer_, &QTimer::timeout, this, [this] { tryListening(); });
}

Board::~Board() = default;

bool Board::start(QString *error)
{
    const QHostAddress address(options_.address);
    if (address.isNull()) {
        *error = QStringLiteral("\"%1\" is not an IP address.").arg(options_.address);
        return false;
    }
    if (!tcp_->listen(address, quint16(options_.port), error))
        return false;
    if (!address.isLoopback())
        logLine(Channel, QStringLiteral("warning: listening on %1, which other machines can reach")
                             .arg(options_.address));
    announce(
        QStringLiteral("Board listening on %1 port %2").arg(address.toString()).arg(tcp_->port()));
    if (options_.serial) {
        if (!serial_->start(options_.comNumber, error))
            return false;
        announce(QStringLiteral("Serial side on COM%1 (%2)")
                     .arg(serial_->comNumber())
                     .arg(serial_->devicePath()));
    }
    announce(QStringLiteral("Ready"));
    return true;
}

void Board::restart()
{
    if (restarting_)
        return;
    restarting_ = true;
    logLine(Channel, QStringLiteral("restarting for %1 ms").arg(options_.restartMs));
    announce(QStringLiteral("Restarting"));
    tcp_->stop();
    serial_->setAsleep(true);
    parameters_.powerOn();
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
        logLine(Channel, error);
        QCoreApplication::exit(1);
        return;
    }
    restartTimer_.start(ListenRetryMs);
}

void Board::comeBack()
{
    serial_->setAsleep(false);
    restarting_ = false;
    logLine(Channel, QStringLiteral("up again"));
    announce(QStringLiteral("Ready"));
}

void Board::dropSerial()
{
    if (!serial_->isAttached())
        return;
    logLine(Channel, QStringLiteral("dropping the serial side"));
    serial_->drop();
    announce(QStringLiteral("Serial side dropped"));
}

} // namespace BoardSim
