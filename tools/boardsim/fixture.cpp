/*
 * Plays a jig that holds at most one board, swapped by lines from standard input. start() settles
 * the port and COM number with a throwaway board and remembers them, so each later board comes up
 * in the same place. From then on the event loop calls readInput(), which cuts the input into
 * lines, and act() turns a line into insert() or remove(). A removed board's settings are kept by
 * number and given back when that number returns.
 */
#include "tools/boardsim/fixture.h"

#include "tools/boardsim/board.h"
#include "tools/boardsim/com_link.h"
#include "tools/boardsim/sim_log.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <unistd.h>

namespace BoardSim {

Fixture::Fixture(const Options &options, QObject *parent) : QObject(parent), options_(options) {}

Fixture::~Fixture()
{
    // insert() creates the board without a parent, so it has to be deleted here.
    delete board_;
}

bool Fixture::start(QString *error)
{
    if (options_.serial && !ComLink::prepare(options_.comNumber, 1, error))
        return false;
    // The fixture's links are where its first board is found; it is taken out again at once,
    // so the fixture starts empty with both links known.
    Board probe(options_, 1);
    if (!probe.listen(quint16(options_.port), error))
        return false;
    port_ = probe.port();
    if (options_.serial) {
        if (!probe.startSerial(options_.comNumber, error))
            return false;
        // With 0 asked for, this is the number the link got, such as 97, and later boards ask for
        // exactly that one.
        comNumber_ = probe.comNumber();
    }
    probe.releasePort();
    announce(QStringLiteral("Fixture listening on %1 port %2").arg(options_.address).arg(port_));
    if (options_.serial)
        announce(QStringLiteral("Fixture serial side on COM%1").arg(comNumber_));
    // Its events come only through the event loop, so no line is acted on until start() has
    // returned and the probe is gone.
    input_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(input_, &QSocketNotifier::activated, this, [this] { readInput(); });
    announce(QStringLiteral("Ready"));
    return true;
}

void Fixture::readInput()
{
    char buffer[512];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // At its end the input stays readable, so a notifier left enabled would fire without pause.
    if (got <= 0) {
        // The end of the input leaves the board as it is: nothing more will be swapped.
        input_->setEnabled(false);
        return;
    }
    pending_.append(buffer, got);
    qsizetype end;
    // A read may end inside a line: from "insert\nrem" the first word is acted on and "rem" waits
    // for the next read.
    while ((end = pending_.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(pending_.left(end)).trimmed();
        pending_.remove(0, end + 1);
        QString error;
        if (!line.isEmpty() && !act(line, &error))
            logLine(QStringLiteral("fixture"), error);
    }
}

bool Fixture::act(const QString &line, QString *error)
{
    const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
    if (words == QStringList{QStringLiteral("remove")}) {
        if (!board_) {
            *error = QStringLiteral("no board to remove");
            return false;
        }
        remove();
        return true;
    }
    if (words.front() != QStringLiteral("insert") || words.size() > 2) {
        *error =
            QStringLiteral("\"%1\" is none of insert, insert faulty, insert N, remove").arg(line);
        return false;
    }
    if (board_) {
        *error =
            QStringLiteral("board %1 is in the fixture: remove it first").arg(board_->objectName());
        return false;
    }
    if (words.size() == 1)
        return insert(++lastNumber_, false, error);
    if (words[1] == QStringLiteral("faulty"))
        return insert(++lastNumber_, true, error);
    bool number = false;
    const int which = words[1].toInt(&number);
    if (!number || which < 1 || which > 0xffff) {
        *error = QStringLiteral("\"%1\" is no board number").arg(words[1]);
        return false;
    }
    // Keeps automatic numbers clear of chosen ones: after "insert 7" a plain insert makes board 8,
    // and a later "insert 3" does not lower the count.
    lastNumber_ = qMax(lastNumber_, which);
    return insert(which, false, error);
}

bool Fixture::insert(int number, bool faulty, QString *error)
{
    auto *board = new Board(options_, number);
    board->setObjectName(QString::number(number));
    board->setForgetsSettings(faulty);
    const auto kept = removed_.find(number);
    if (kept != removed_.end())
        board->restoreSettings(kept->second);
    // board_ is set only once the sides are up, so a failed insert leaves the fixture empty for
    // another try.
    if (!board->listen(port_, error) ||
        (options_.serial && !board->startSerial(comNumber_, error))) {
        delete board;
        return false;
    }
    board_ = board;
    logLine(QStringLiteral("fixture"), QStringLiteral("board %1 inserted").arg(number));
    announce(QStringLiteral("Board %1 inserted").arg(number));
    return true;
}

void Fixture::remove()
{
    const QString number = board_->objectName();
    // Copied out before the delete below; a board removed again overwrites what was kept for it.
    removed_.insert_or_assign(number.toInt(), board_->settings());
    // Gone as a board pulled out is: the pseudo-terminal closed and its COM link removed, the
    // port closed so that connections are refused.
    delete board_;
    board_ = nullptr;
    logLine(QStringLiteral("fixture"), QStringLiteral("board %1 removed").arg(number));
    announce(QStringLiteral("Board %1 removed").arg(number));
}

} // namespace BoardSim
