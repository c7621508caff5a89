// Provisioning a simulated fleet with velmora-boardctl, against the floor the protocol sets.
//
// Stands up simulated boards (TCP sides only, or serial sides on pseudo-terminals mapped as COM
// ports in a folder of its own, one velmora-boardsim for each serial board; a TCP fleet of more
// than PerSimulator boards is shared out among several simulators, so that one simulator's event
// loop is not what the client waits on), writes a plan that sets and verifies every
// parameter (TCP: all ten) or every network setting (serial: all six) of each board, and runs
// velmora-boardctl provision on it with --jobs J. The floor is the round trips the protocol needs
// for one board (TCP: the connection, the question whether the board acknowledges, nine
// acknowledged writes and ten reads; serial: six sets and six queries), each at the round-trip
// time of a bare blocking client against the same simulator, times the boards, divided by the
// boards worked on at once.
//
// Usage: vbt-bench-boardctl-fleet tcp|serial BOARDS JOBS
// Prints "boards=… jobs=… round_trips=… rtt_us=… floor_ms=… wall_ms=… ratio=… cpu_ms=…
// simulator_cpu_ms=… simulators=… peak_rss_kb=…": the program's own CPU time and the simulators'
// (all of them together) during the run tell which of the two the wall time waited on. A serial
// run adds "provisioning_ms=… provisioning_ratio=… version_start_ms=… process_ratio=…".
#include "bench/bench_stats.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int WarmUp = 200;
constexpr int Samples = 2000;
// Connection, the acknowledge question, nine acknowledged writes (53 is written first and read
// back by that question), ten verifying reads.
constexpr int TcpRoundTrips = 1 + 1 + 9 + 10;
constexpr int SerialRoundTrips = 6 + 6;

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "vbt-bench-boardctl-fleet: %s\n", qPrintable(message));
    std::exit(1);
}

// Boards one simulator plays at most in a TCP fleet: 1,000 boards are eight simulators.
constexpr int PerSimulator = 125;

struct Fleet
{
    std::vector<std::unique_ptr<QProcess>> processes;
    QStringList tcp;     // "127.0.0.1:PORT" of each board
    QStringList coms;    // "COMn" of each board
    QStringList devices; // its pseudo-terminal
};

// One simulator with `boards` boards, its boards' places added to the fleet's.
void startSimulator(Fleet &fleet, bool serial, int boards, const QString &home)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home);
    process->setProcessEnvironment(environment);
    process->setStandardErrorFile(QProcess::nullDevice());
    QStringList arguments{QStringLiteral("--boards"), QString::number(boards),
                          QStringLiteral("--port"), QStringLiteral("0")};
    if (!serial)
        arguments << QStringLiteral("--no-serial");
    process->start(QStringLiteral(VBT_BOARDSIM), arguments);
    QString output;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!output.contains(QStringLiteral("\nReady\n")) && Clock::now() < deadline) {
        process->waitForReadyRead(100);
        output += QString::fromLocal8Bit(process->readAllStandardOutput());
        if (process->state() == QProcess::NotRunning)
            fail(QStringLiteral("the simulator did not start"));
    }
    fleet.processes.push_back(std::move(process));
    const QRegularExpression listening(
        QStringLiteral("^Board (?:\\d+ )?listening on \\S+ port (\\d+)$"),
        QRegularExpression::MultilineOption);
    for (const auto &match : listening.globalMatch(output))
        fleet.tcp << QStringLiteral("127.0.0.1:") + match.captured(1);
    const QRegularExpression com(
        // A simulator of one board names no board: "Serial side on COM5 (/dev/pts/3)".
        QStringLiteral("^(?:Board \\d+ s|S)erial side on (COM\\d+) \\((\\S+)\\)$"),
        QRegularExpression::MultilineOption);
    for (const auto &match : com.globalMatch(output)) {
        fleet.coms << match.captured(1);
        fleet.devices << match.captured(2);
    }
}

// A serial fleet has a simulator for each board, as each real board answers on its own: one
// simulator playing 16 boards on one thread would answer their 192 questions one after another.
// The simulators start one at a time, each taking the next COM numbers free in the one folder.
// A TCP fleet's boards are dealt out round the simulators (the first board on the first, the second
// on the second, ...), so that the boards the client works on at once, which follow the plan's
// order, are spread over all of them rather than queued on one.
void startFleet(Fleet &fleet, bool serial, int boards, const QString &home)
{
    const int simulators = serial ? boards : (boards + PerSimulator - 1) / PerSimulator;
    std::vector<QStringList> tcp;
    for (int i = 0; i < simulators; ++i) {
        const int share = boards / simulators + (i < boards % simulators ? 1 : 0);
        startSimulator(fleet, serial, share, home);
        tcp.push_back(std::exchange(fleet.tcp, {}));
    }
    for (int board = 0; board < boards; ++board)
        fleet.tcp << tcp[std::size_t(board % simulators)].value(board / simulators);
    if (fleet.tcp.count(QString()) != 0 || (serial && fleet.coms.size() != boards))
        fail(QStringLiteral("the simulators did not announce %1 boards").arg(boards));
}

void stopFleet(Fleet &fleet)
{
    for (const auto &process : fleet.processes)
        process->terminate();
    for (const auto &process : fleet.processes)
        process->waitForFinished(10000);
}

double simulatorsCpuMs(const Fleet &fleet);

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n <= 0)
            return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

bool readLine(int fd)
{
    char c = 0;
    while (c != '\n') {
        if (::read(fd, &c, 1) != 1)
            return false;
    }
    return true;
}

// The median of bare request-and-answer exchanges with one board of the fleet, in µs.
double roundTrip(int fd, std::string_view request)
{
    std::vector<double> samples;
    for (int i = 0; i < WarmUp + Samples; ++i) {
        const auto start = Clock::now();
        if (!writeAll(fd, request) || !readLine(fd))
            fail(QStringLiteral("the board stopped answering"));
        if (i >= WarmUp)
            samples.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return Bench::percentile(samples, 50);
}

double tcpRoundTrip(const QString &target)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(target.section(u':', 1).toUInt()));
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        fail(QStringLiteral("cannot reach ") + target);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const double rtt = roundTrip(fd, "2;1;\r");
    ::close(fd);
    return rtt;
}

double serialRoundTrip(const QString &device)
{
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        fail(QStringLiteral("cannot open ") + device);
    termios settings{};
    ::tcgetattr(fd, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(fd, TCSANOW, &settings);
    const double rtt = roundTrip(fd, "LI\r\n");
    ::close(fd);
    return rtt;
}

QString tcpPlan(const Fleet &fleet)
{
    QString plan = QStringLiteral("board,tcp,1,2,3,4,21,22,23,24,52,53\n");
    for (qsizetype i = 0; i < fleet.tcp.size(); ++i) {
        const int odd = int(i % 2);
        plan += QStringLiteral("board-%1,%2,%3,%4,%3,%4,%4,%3,%4,%3,2,1\n")
                    .arg(i + 1)
                    .arg(fleet.tcp[i])
                    .arg(1 - odd)
                    .arg(odd);
    }
    return plan;
}

QString serialPlan(const Fleet &fleet)
{
    QString plan = QStringLiteral("board,serial,li,lp,sm,gw,ds,mc\n");
    for (qsizetype i = 0; i < fleet.coms.size(); ++i)
        plan += QStringLiteral("board-%1,%2,10.0.%3.%4,%5,255.255.0.0,10.0.%3.1,10.0.%3.2,"
                               "40:D8:55:10:%6:%7\n")
                    .arg(i + 1)
                    .arg(fleet.coms[i])
                    .arg(i / 200)
                    .arg(i % 200 + 10)
                    .arg(3000 + i)
                    .arg(i / 256, 2, 16, QChar(u'0'))
                    .arg(i % 256, 2, 16, QChar(u'0'));
    return plan;
}

struct Run
{
    double wallMs;
    double cpuMs; // the program's own, user and system
    long peakRssKb;
    QJsonObject report;
};

// A process's CPU time so far, from the system's account of it.
double processCpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

double simulatorsCpuMs(const Fleet &fleet)
{
    double sum = 0;
    for (const auto &process : fleet.processes)
        sum += processCpuMs(process->processId());
    return sum;
}

// The wall time of `velmora-boardctl --version` in ms, the median of several: what starting the
// program costs before it does anything, on this machine at this moment.
double versionStartMs()
{
    const QByteArray program = VBT_BOARDCTL;
    char *arguments[] = {const_cast<char *>(program.constData()), const_cast<char *>("--version"),
                         nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<double> samples;
    for (int i = 0; i < 7; ++i) {
        pid_t pid = 0;
        const auto start = Clock::now();
        if (posix_spawn(&pid, program.constData(), &actions, nullptr, arguments, environ) != 0)
            fail(QStringLiteral("cannot start velmora-boardctl --version"));
        int status = 0;
        ::waitpid(pid, &status, 0);
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    posix_spawn_file_actions_destroy(&actions);
    return Bench::percentile(samples, 50);
}

// velmora-boardctl started and reaped here, so that its own peak memory is known exactly.
Run provision(const QString &plan, int jobs, const QString &home, const QString &reportPath)
{
    const QByteArray program = VBT_BOARDCTL;
    const QByteArray planArgument = QFile::encodeName(plan);
    const QByteArray jobsArgument = QByteArray::number(jobs);
    std::vector<char *> arguments{const_cast<char *>(program.constData()),
                                  const_cast<char *>("provision"),
                                  const_cast<char *>(planArgument.constData()),
                                  const_cast<char *>("--json"),
                                  const_cast<char *>("--jobs"),
                                  const_cast<char *>(jobsArgument.constData()),
                                  nullptr};
    const QByteArray xdg = "XDG_DATA_HOME=" + QFile::encodeName(home);
    std::vector<char *> environment;
    for (char **entry = environ; *entry; ++entry) {
        if (std::string_view(*entry).substr(0, 14) != "XDG_DATA_HOME=")
            environment.push_back(*entry);
    }
    environment.push_back(const_cast<char *>(xdg.constData()));
    environment.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
                                     QFile::encodeName(reportPath).constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const auto start = Clock::now();
    if (posix_spawn(&pid, program.constData(), &actions, nullptr, arguments.data(),
                    environment.data()) != 0)
        fail(QStringLiteral("cannot start velmora-boardctl"));
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);

    QFile report(reportPath);
    if (!report.open(QIODevice::ReadOnly))
        fail(QStringLiteral("no report"));
    // JSON Lines: the totals are the last line.
    const QList<QByteArray> lines = report.readAll().trimmed().split('\n');
    const QJsonObject json = QJsonDocument::fromJson(lines.back()).object();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(QStringLiteral("velmora-boardctl failed: %1 of %2 boards done")
                 .arg(json.value(QStringLiteral("done")).toInt())
                 .arg(json.value(QStringLiteral("total")).toInt()));
    const auto ms = [](const timeval &t) {
        return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0;
    };
    return Run{wallMs, ms(usage.ru_utime) + ms(usage.ru_stime), usage.ru_maxrss, json};
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4 ||
        (std::string_view(argv[1]) != "tcp" && std::string_view(argv[1]) != "serial")) {
        std::fprintf(stderr, "usage: %s tcp|serial BOARDS JOBS\n", argv[0]);
        return 2;
    }
    const bool serial = std::string_view(argv[1]) == "serial";
    const int boards = std::atoi(argv[2]);
    const int jobs = std::atoi(argv[3]);
    QTemporaryDir home;
    if (!home.isValid() || boards < 1 || jobs < 1)
        fail(QStringLiteral("bad arguments or no temporary folder"));

    Fleet fleet;
    startFleet(fleet, serial, boards, home.path());
    const double rttUs =
        serial ? serialRoundTrip(fleet.devices.front()) : tcpRoundTrip(fleet.tcp.front());
    const QString planPath = home.filePath(QStringLiteral("plan.csv"));
    QFile plan(planPath);
    if (!plan.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write the plan"));
    plan.write((serial ? serialPlan(fleet) : tcpPlan(fleet)).toUtf8());
    plan.close();

    const double simulatorBefore = simulatorsCpuMs(fleet);
    const Run run =
        provision(planPath, jobs, home.path(), home.filePath(QStringLiteral("report.json")));
    const double simulatorMs = simulatorsCpuMs(fleet) - simulatorBefore;
    stopFleet(fleet);

    const int roundTrips = serial ? SerialRoundTrips : TcpRoundTrips;
    const double floorMs =
        double(boards) * roundTrips * rttUs / 1000.0 / double(std::min(jobs, boards));
    std::printf(
        "boards=%d jobs=%d round_trips=%d rtt_us=%.1f floor_ms=%.2f wall_ms=%.1f ratio=%.2f "
        "cpu_ms=%.0f simulator_cpu_ms=%.0f simulators=%zu peak_rss_kb=%ld",
        boards, jobs, roundTrips, rttUs, floorMs, run.wallMs, run.wallMs / floorMs, run.cpuMs,
        simulatorMs, fleet.processes.size(), run.peakRssKb);
    if (serial) {
        // The same run twice over, against the same floor: provisioning_* is the provisioning
        // alone, from the first board started to the last finished, as the program's summary
        // times it; process_* is the whole process against the floor plus a bare start of the
        // program (--version), measured just now.
        const double provisioningMs = run.report.value(QStringLiteral("seconds")).toDouble() * 1000;
        const double startMs = versionStartMs();
        std::printf(" provisioning_ms=%.1f provisioning_ratio=%.2f version_start_ms=%.1f "
                    "process_ratio=%.2f",
                    provisioningMs, provisioningMs / floorMs, startMs,
                    run.wallMs / (floorMs + startMs));
    }
    std::printf("\n");
    return 0;
}
