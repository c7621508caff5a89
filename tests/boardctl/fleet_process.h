// The simulator playing a fleet, as a child process of a test: its boards' TCP ports and COM
// numbers as it announced them, stopped with SIGTERM when the test is done with it.
#pragma once

#include "tests/support/boardsim_process.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

class FleetProcess
{
public:
    explicit FleetProcess(QStringList arguments) : arguments_(std::move(arguments))
    {
        if (!arguments_.contains(QStringLiteral("--port")))
            arguments_ << QStringLiteral("--port") << QStringLiteral("0");
        // Drained as it comes: a fleet logs a lot, and a full pipe would stall the simulator.
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, &process_, [this] {
            output_ += QString::fromLocal8Bit(process_.readAllStandardOutput());
        });
        QObject::connect(&process_, &QProcess::readyReadStandardError, &process_, [this] {
            log_ += QString::fromLocal8Bit(process_.readAllStandardError());
        });
    }
    ~FleetProcess()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    FleetProcess(const FleetProcess &) = delete;
    FleetProcess &operator=(const FleetProcess &) = delete;

    bool start(int timeoutMs = 10000)
    {
        process_.start(BoardSimProcess::program(), arguments_);
        return process_.waitForStarted(timeoutMs) &&
               waitForLine(QStringLiteral("Ready"), timeoutMs);
    }

    bool waitForLine(const QString &line, int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return lines().contains(line); }, timeoutMs);
    }

    QStringList lines()
    {
        output_ += QString::fromLocal8Bit(process_.readAllStandardOutput());
        return output_.split(u'\n');
    }
    // Its traffic log so far (standard error).
    QString log()
    {
        log_ += QString::fromLocal8Bit(process_.readAllStandardError());
        return log_;
    }

    // Board n's port, from 1; 0 when it did not say.
    quint16 port(int board)
    {
        return quint16(
            announced(QStringLiteral("^Board %1 listening on \\S+ port (\\d+)$").arg(board))
                .toUInt());
    }
    int comNumber(int board)
    {
        return announced(QStringLiteral("^Board %1 serial side on COM(\\d+) ").arg(board)).toInt();
    }
    QString tcp(int board) { return QStringLiteral("127.0.0.1:%1").arg(port(board)); }

    // SIGTERM; true when it then ended by itself with status 0.
    bool stop(int timeoutMs = 5000)
    {
        ::kill(pid_t(process_.processId()), SIGTERM);
        return process_.waitForFinished(timeoutMs) &&
               process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    QProcess &process() { return process_; }

private:
    QString announced(const QString &pattern)
    {
        lines();
        return QRegularExpression(pattern, QRegularExpression::MultilineOption)
            .match(output_)
            .captured(1);
    }

    QStringList arguments_;
    QProcess process_;
    QString output_;
    QString log_;
};
