// velmora-boardsim: a relay board (or a fleet of them) on this machine, for trying the tool,
// training and the project's end-to-end tests.
#include "core/app_identity.h"
#include "tools/boardsim/exit_signals.h"
#include "tools/boardsim/exit_status.h"
#include "tools/boardsim/fixture.h"
#include "tools/boardsim/fleet.h"
#include "tools/boardsim/options.h"
#include "tools/boardsim/sim_log.h"

#include <QCoreApplication>

#include <cstdio>

// Reads the command line, then runs one fixture or one fleet until the event loop ends. Either is
// a local variable, so its boards are taken down as main returns, after the last event.
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-boardsim"));
    QCoreApplication::setApplicationVersion(AppIdentity::version());

    BoardSim::OptionsStop stop;
    const auto parsed = BoardSim::parseOptions(QCoreApplication::arguments().mid(1), &stop);
    if (!parsed) {
        // An empty message means nothing was wrong: the text goes to standard output with status
        // 0. Otherwise the message and the text go to standard error with status 2.
        if (stop.message.isEmpty()) {
            std::fputs(stop.output.toLocal8Bit().constData(), stdout);
            return BoardSim::exitCode(BoardSim::ExitStatus::Done);
        }
        std::fputs(
            (QStringLiteral("velmora-boardsim: ") + stop.message + u'\n').toLocal8Bit().constData(),
            stderr);
        std::fputs(stop.output.toLocal8Bit().constData(), stderr);
        return BoardSim::exitCode(BoardSim::ExitStatus::Usage);
    }

    BoardSim::ExitSignals exitSignals;
    const BoardSim::Options &options = *parsed;
    exitSignals.onStop = [] { QCoreApplication::quit(); };
    if (options.fixture) {
        // onDropSerial stays unset on this path, so SIGUSR1 has no effect on a fixture.
        BoardSim::Fixture fixture(options);
        QString error;
        if (!fixture.start(&error)) {
            std::fputs(
                (QStringLiteral("velmora-boardsim: ") + error + u'\n').toLocal8Bit().constData(),
                stderr);
            return BoardSim::exitCode(BoardSim::ExitStatus::Failed);
        }
        // quit() makes exec() return 0, which is also the value of Done.
        const int status = QCoreApplication::exec();
        BoardSim::logLine(QStringLiteral("board"), QStringLiteral("stopped"));
        return status;
    }
    BoardSim::Fleet fleet(options);
    // The fleet is captured by reference, so it must outlive the loop that delivers the signal; it
    // does, as it is destroyed only after exec() has returned.
    exitSignals.onDropSerial = [&fleet] { fleet.dropSerial(); };
    QString error;
    if (!fleet.start(&error)) {
        std::fputs((QStringLiteral("velmora-boardsim: ") + error + u'\n').toLocal8Bit().constData(),
                   stderr);
        return BoardSim::exitCode(BoardSim::ExitStatus::Failed);
    }
    const int status = QCoreApplication::exec();
    BoardSim::logLine(QStringLiteral("board"), QStringLiteral("stopped"));
    return status;
}
