/*
 * Runs the simulator as a child process and reads what it announces from its output. Queries first
 * drain both pipes into strings that only grow, so lines are counted and patterns matched over
 * everything printed since the start. port() and comNumber() therefore give 0 until their lines
 * have arrived.
 */
#include "tests/support/boardsim_process.h"

#include <QRegularExpression>
#include <QTest>

#include <csignal>

BoardSimProcess::BoardSimProcess(QStringList arguments) : arguments_(std::move(arguments))
{
    if (!arguments_.contains(QStringLiteral("--port")))
        arguments_ << QStringLiteral("--port") << QStringLiteral("0");
}

BoardSimProcess::~BoardSimProcess()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    // terminate() only asks. After 3 seconds the child is killed, and the second wait lets it end
    // before QProcess is destroyed.
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

QString BoardSimProcess::program()
{
    return QStringLiteral(VBT_BOARDSIM);
}

bool BoardSimProcess::start(int timeoutMs)
{
    if (wrapper_.isEmpty())
        process_.start(program(), arguments_);
    else
        process_.start(wrapper_.first(), wrapper_.mid(1) + QStringList{program()} + arguments_);
    if (!process_.waitForStarted(timeoutMs))
        return false;
    return waitForLine(QStringLiteral("Ready"), 1, timeoutMs);
}

void BoardSimProcess::collect()
{
    output_ += QString::fromLocal8Bit(process_.readAllStandardOutput());
    errors_ += QString::fromLocal8Bit(process_.readAllStandardError());
}

int BoardSimProcess::lineCount(const QString &line)
{
    collect();
    return int(output_.split(u'\n').count(line));
}

bool BoardSimProcess::waitForLine(const QString &line, int count, int timeoutMs)
{
    // An exit ends the wait too, so a failed start need not run out the timeout; the second count
    // tells the two endings apart.
    return QTest::qWaitFor(
               [&] { return lineCount(line) >= count || process_.state() == QProcess::NotRunning; },
               timeoutMs) &&
           lineCount(line) >= count;
}

QString BoardSimProcess::announced(const QString &pattern)
{
    collect();
    return QRegularExpression(pattern, QRegularExpression::MultilineOption)
        .match(output_)
        .captured(1);
}

quint16 BoardSimProcess::port()
{
    return quint16(announced(QStringLiteral("^Board listening on \\S+ port (\\d+)$")).toUInt());
}

int BoardSimProcess::comNumber()
{
    return announced(QStringLiteral("^Serial side on COM(\\d+) ")).toInt();
}

QString BoardSimProcess::log()
{
    collect();
    return errors_;
}

int BoardSimProcess::waitForExit(int timeoutMs)
{
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(timeoutMs))
        return -1;
    collect();
    // A crash gives -1, just as a timeout does.
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

bool BoardSimProcess::stop(int timeoutMs)
{
    // With no process left, processId() is 0, and a signal to pid 0 would go to the test's own
    // process group.
    if (process_.state() == QProcess::NotRunning)
        return false;
    ::kill(pid_t(process_.processId()), SIGTERM);
    return waitForExit(timeoutMs) == 0;
}
