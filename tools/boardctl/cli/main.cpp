// velmora-boardctl: the relay board's two protocols from a script, for one board or a whole
// plan of them.
#include "core/app_identity.h"
#include "tools/boardctl/cli/cli_options.h"
#include "tools/boardctl/cli/console_output.h"
#include "tools/boardctl/cli/exit_status.h"
#include "tools/boardctl/cli/single_board.h"
#include "tools/boardctl/run/provisioning.h"
#include "tools/boardctl/run/station.h"

#include <QCoreApplication>

#include <csignal>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>

namespace {

// A standard stream started closed is held by /dev/null opened for reading, so that no socket
// or device the program opens later takes its number and gets the report, and every write to
// it fails, which the exit status then says.
void holdClosedStandardStreams()
{
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1)
            continue;
        const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

} // namespace
#endif

int main(int argc, char *argv[])
{
#ifndef Q_OS_WIN
    holdClosedStandardStreams();
#endif
    // Qt's own event loop rather than GLib's, which wakes itself whenever a socket starts or stops
    // being watched for writing, as every write does: a pass of the loop and two system calls
    // more for each exchange.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-boardctl"));
    QCoreApplication::setApplicationVersion(AppIdentity::version());
#ifdef SIGPIPE
    // A board that closes on us must fail its own step, not end the program.
    std::signal(SIGPIPE, SIG_IGN);
#endif

    BoardCtl::UsageStop stop;
    const auto parsed = BoardCtl::parseCommandLine(QCoreApplication::arguments().mid(1), &stop);
    if (!parsed) {
        if (stop.message.isEmpty()) {
            BoardCtl::printOut(stop.output);
            return BoardCtl::exitCode(BoardCtl::ExitStatus::Done);
        }
        BoardCtl::printMessage(stop.message);
        BoardCtl::printErr(stop.output);
        return BoardCtl::exitCode(BoardCtl::ExitStatus::Usage);
    }
    const BoardCtl::Invocation &invocation = *parsed;
    auto status = BoardCtl::ExitStatus::Done;
    if (const auto *tcp = std::get_if<BoardCtl::TcpInvocation>(&invocation.command))
        status = BoardCtl::runTcp(*tcp, invocation.settings);
    else if (const auto *serial = std::get_if<BoardCtl::SerialInvocation>(&invocation.command))
        status = BoardCtl::runSerial(*serial, invocation.settings);
    else if (const auto *station = std::get_if<BoardCtl::StationInvocation>(&invocation.command))
        status = BoardCtl::runStation(*station, invocation.settings);
    else
        status = BoardCtl::runProvisioning(
            std::get<BoardCtl::ProvisionInvocation>(invocation.command), invocation.settings);
    // What the boards answered is worth nothing to a script that never got it.
    if (BoardCtl::outputLost()) {
        BoardCtl::printMessage(
            QStringLiteral("the results could not be written to standard output"));
        if (!BoardCtl::isSignalExitStatus(status))
            return BoardCtl::exitCode(BoardCtl::ExitStatus::ReportLost);
    }
    return BoardCtl::exitCode(status);
}
