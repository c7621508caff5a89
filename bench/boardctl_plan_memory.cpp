// velmora-boardctl's memory for the largest plan it takes, and the time it takes to schedule
// rows, against their number.
//
// Writes a CSV plan of just under 64 MiB (the size bound): a row a board, each named, on a TCP
// address of its own on loopback, every parameter set; runs `velmora-boardctl provision PLAN
// --check` on it (the plan read, checked for clashes and every board's lines printed, nothing
// sent) and takes the program's peak RSS, the plan's own bytes among it. Then the scheduling:
// N and 2N rows on one COM port with no device (--allow-shared-links, --retries 0), every board
// failing at once, so that the run is the scheduler's work alone; the time for 2N rows over the
// time for N is 2 when it is linear.
//
// Usage: vbt-bench-boardctl-plan-memory [ROWS]   (ROWS for the scheduling, 20000 by default)
//
// The same plan is also run for real, every board moved to 127.0.0.1 port 9 where nothing
// listens (run_*, against the plan's size as written), and the same boards are read as a JSON
// plan. Prints "plan_bytes=… rows=… peak_rss_kb=… rss_ratio=… check_ms=… run_peak_rss_kb=…
// run_rss_ratio=… run_ms=… json_bytes=… json_rows=… json_peak_rss_kb=… json_rss_ratio=…
// sched_rows=… sched_ms=… sched_double_ms=… sched_growth=…".
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern char **environ;

namespace {

constexpr qint64 PlanBytes = 64 * 1024 * 1024;

[[noreturn]] void fail(const char *message)
{
    std::fprintf(stderr, "vbt-bench-boardctl-plan-memory: %s\n", message);
    std::exit(1);
}

struct Run
{
    double wallMs;
    long peakRssKb;
    int status;
};

Run boardctl(std::vector<QByteArray> words, const QByteArray &home)
{
    const QByteArray program = VBT_BOARDCTL;
    std::vector<char *> arguments{const_cast<char *>(program.constData())};
    for (QByteArray &word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    // The COM port mapping of a folder of its own, so that no port of this machine is opened.
    const QByteArray xdg = "XDG_DATA_HOME=" + home;
    std::vector<char *> environment{const_cast<char *>(xdg.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    if (posix_spawn(&pid, program.constData(), &actions, nullptr, arguments.data(),
                    environment.data()) != 0)
        fail("cannot start velmora-boardctl");
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return {ms, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Rows until the next would pass the bound, between a head and a tail; each row on 127.x.y.z, a
// loopback address of its own (only ever checked, never connected to). `row` writes row n on
// that address into a buffer of 256 bytes and returns its length.
template <typename Row>
qint64 writePlanOfRows(const QString &path, const QByteArray &head, const QByteArray &tail,
                       qint64 *rows, Row row)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail("cannot write the plan");
    QByteArray text = head;
    for (qint64 n = 1;; ++n) {
        const qint64 a = n + 256;
        char line[256];
        const int size = row(line, n, (a >> 16) & 255, (a >> 8) & 255, a & 255);
        if (text.size() + size + tail.size() > PlanBytes || (a >> 24) != 0)
            break;
        text.append(line, size);
        *rows = n;
    }
    text += tail;
    file.write(text);
    return text.size();
}

qint64 writeLargePlan(const QString &path, qint64 *rows)
{
    return writePlanOfRows(path, "board,tcp,1,2,3,4,21,22,23,24,52,53\n", "", rows,
                           [](char *line, qint64 n, qint64 b, qint64 c, qint64 d) {
                               return std::snprintf(
                                   line, 256,
                                   "board-%07lld,127.%lld.%lld.%lld:2051,1,0,1,0,1,1,0,1,1,1\n", n,
                                   b, c, d);
                           });
}

// The same boards in JSON, as many as fit under the bound.
qint64 writeLargeJsonPlan(const QString &path, qint64 *rows)
{
    return writePlanOfRows(
        path, "[\n", "\n]\n", rows, [](char *line, qint64 n, qint64 b, qint64 c, qint64 d) {
            return std::snprintf(
                line, 256,
                "%s{\"board\": \"board-%07lld\", \"tcp\": \"127.%lld.%lld.%lld:2051\", "
                "\"parameters\": {\"1\": 1, \"2\": 0, \"3\": 1, \"4\": 0, \"21\": 1, "
                "\"22\": 1, \"23\": 0, \"24\": 1, \"52\": 1, \"53\": 1}}",
                n == 1 ? "" : ",\n", n, b, c, d);
        });
}

// The plan with every board on 127.0.0.1 port 9, where nothing listens: the rows share the one
// link and run one after another (--allow-shared-links), each connection refused at once. The
// plan's size is then a little smaller.
QString refusedPlan(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail("cannot read the plan");
    const QByteArray before = file.readAll();
    file.close();
    QByteArray text;
    text.reserve(before.size());
    for (qsizetype at = 0; at < before.size();) {
        const qsizetype address = before.indexOf(",127.", at);
        if (address < 0) {
            text += QByteArrayView(before).sliced(at);
            break;
        }
        text += QByteArrayView(before).sliced(at, address - at);
        text += ",127.0.0.1:9";
        at = before.indexOf(',', address + 1);
        if (at < 0)
            fail("a plan row ends at its address");
    }
    if (!file.open(QIODevice::WriteOnly))
        fail("cannot write the plan");
    file.write(text);
    return path;
}

double scheduleMs(const QTemporaryDir &home, int rows)
{
    const QString path = home.filePath(QStringLiteral("shared-%1.csv").arg(rows));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail("cannot write the plan");
    QByteArray text = "board,serial,li\n";
    for (int i = 0; i < rows; ++i)
        text += "board-" + QByteArray::number(i) + ",COM200,10.0.0.5\n";
    file.write(text);
    file.close();
    const Run run = boardctl({"provision", QFile::encodeName(path), "--allow-shared-links",
                              "--allow-shared-addresses", "--retries", "0", "--json"},
                             QFile::encodeName(home.path()));
    if (run.status != 1)
        fail("the scheduling run did not end with every board failed");
    return run.wallMs;
}

} // namespace

int main(int argc, char *argv[])
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 20000;
    QTemporaryDir home;
    if (!home.isValid() || rows < 1)
        fail("bad arguments or no temporary folder");
    const QString planPath = home.filePath(QStringLiteral("plan.csv"));
    qint64 planRows = 0;
    const qint64 planBytes = writeLargePlan(planPath, &planRows);
    const Run check = boardctl({"provision", QFile::encodeName(planPath), "--check"},
                               QFile::encodeName(home.path()));
    if (check.status != 0)
        fail("the plan was refused");
    // The same plan run for real, its boards on a port where nothing listens: every connection
    // refused at once, so the run is the client's holding and scheduling of the rows.
    const Run real = boardctl({"provision", QFile::encodeName(refusedPlan(planPath)), "--retries",
                               "0", "--allow-shared-links", "--json"},
                              QFile::encodeName(home.path()));
    if (real.status != 1)
        fail("the run against refused connections did not end with every board failed");
    QFile::remove(planPath);
    const QString jsonPath = home.filePath(QStringLiteral("plan.json"));
    qint64 jsonRows = 0;
    const qint64 jsonBytes = writeLargeJsonPlan(jsonPath, &jsonRows);
    const Run json = boardctl({"provision", QFile::encodeName(jsonPath), "--check"},
                              QFile::encodeName(home.path()));
    if (json.status != 0)
        fail("the JSON plan was refused");
    QFile::remove(jsonPath);
    const double small = scheduleMs(home, rows);
    const double large = scheduleMs(home, 2 * rows);
    std::printf("plan_bytes=%lld rows=%lld peak_rss_kb=%ld rss_ratio=%.2f check_ms=%.0f "
                "run_peak_rss_kb=%ld run_rss_ratio=%.2f run_ms=%.0f "
                "json_bytes=%lld json_rows=%lld json_peak_rss_kb=%ld json_rss_ratio=%.2f "
                "sched_rows=%d sched_ms=%.0f sched_double_ms=%.0f sched_growth=%.2f\n",
                planBytes, planRows, check.peakRssKb,
                double(check.peakRssKb) * 1024 / double(planBytes), check.wallMs, real.peakRssKb,
                double(real.peakRssKb) * 1024 / double(planBytes), real.wallMs, jsonBytes, jsonRows,
                json.peakRssKb, double(json.peakRssKb) * 1024 / double(jsonBytes), rows, small,
                large, large / small);
    return 0;
}
