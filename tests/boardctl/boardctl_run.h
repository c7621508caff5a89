// velmora-boardctl as a child process of a test: started with its arguments, the test's own
// event loop served while it runs (so boards played inside the test answer it), and what it
// printed and its exit status kept.
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

struct BoardCtlRun
{
    int exitCode = -1; // -1: it did not end by itself in time
    QString out;
    QString err;

    QJsonObject json() const { return QJsonDocument::fromJson(out.toUtf8()).object(); }
};

inline QString boardCtlProgram()
{
    return QStringLiteral(VBT_BOARDCTL);
}

// Starts the program; the caller serves the loop and collects with finishBoardCtl().
inline void startBoardCtl(QProcess &process, const QStringList &arguments)
{
    process.start(boardCtlProgram(), arguments);
}

inline BoardCtlRun finishBoardCtl(QProcess &process, int timeoutMs = 30000)
{
    BoardCtlRun run;
    const bool ended =
        QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    if (!ended) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    if (ended && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    return run;
}

inline BoardCtlRun runBoardCtl(const QStringList &arguments, int timeoutMs = 30000)
{
    QProcess process;
    startBoardCtl(process, arguments);
    return finishBoardCtl(process, timeoutMs);
}
