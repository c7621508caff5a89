// The board simulator as a child process of a test: on a free loopback port, its serial side in
// the test's own XDG_DATA_HOME, stopped with SIGTERM when the test is done with it.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

class BoardSimProcess
{
public:
    // "--port 0" is added unless the arguments name a port.
    explicit BoardSimProcess(QStringList arguments = {});
    ~BoardSimProcess();
    BoardSimProcess(const BoardSimProcess &) = delete;
    BoardSimProcess &operator=(const BoardSimProcess &) = delete;

    static QString program();

    // Started through this program and its arguments, which must exec the simulator (as nohup
    // does): the process is then the simulator itself.
    void setWrapper(const QStringList &wrapper) { wrapper_ = wrapper; }
    // Starts it and waits until it says it is ready.
    bool start(int timeoutMs = 10000);
    // Waits until standard output has held the line `count` times in all.
    bool waitForLine(const QString &line, int count = 1, int timeoutMs = 10000);
    int lineCount(const QString &line);

    quint16 port();
    int comNumber();
    // Its traffic log so far (standard error).
    QString log();

    // SIGTERM; true when it then ended by itself with status 0.
    bool stop(int timeoutMs = 5000);
    // Waits for it to end by itself, with its exit status, or -1 when it did not end in time.
    int waitForExit(int timeoutMs = 5000);
    QProcess &process() { return process_; }

private:
    void collect();
    QString announced(const QString &pattern);

    QStringList arguments_;
    QStringList wrapper_;
    QProcess process_;
    QString output_;
    QString errors_;
};
