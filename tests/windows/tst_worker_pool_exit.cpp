// The provisioning run's worker threads are gone from the process, not only from Qt, once their
// pool has gone: a thread still in the runtime's thread exit when the program ends is stopped
// there by Windows, holding winpthreads' key lock, and the program then never ends (seen as
// velmora-boardctl.exe staying after its summary). The race is narrow, so each case is tried
// many times over.
#include "tools/boardctl/run/worker_pool.h"

#include <QMutex>
#include <QTest>

#include <windows.h>

#include <tlhelp32.h>

using BoardCtl::WorkerPool;

namespace {

// The ids of this process's threads the system still lists.
QList<DWORD> threadsOfThisProcess()
{
    QList<DWORD> ids;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return ids;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            ids << entry.th32ThreadID;
    }
    CloseHandle(snapshot);
    return ids;
}

} // namespace

class WorkerPoolExitTest : public QObject
{
    Q_OBJECT

private slots:
    void noWorkerOutlivesThePool_data();
    void noWorkerOutlivesThePool();
};

void WorkerPoolExitTest::noWorkerOutlivesThePool_data()
{
    QTest::addColumn<int>("workers");
    QTest::newRow("one worker, as --jobs 1 has") << 1;
    QTest::newRow("two") << 2;
    QTest::newRow("eight, the most a run has") << 8;
}

void WorkerPoolExitTest::noWorkerOutlivesThePool()
{
    QFETCH(int, workers);
    constexpr int Rounds = 60;
    QVERIFY(!threadsOfThisProcess().isEmpty());
    for (int round = 0; round < Rounds; ++round) {
        QMutex mutex;
        QList<DWORD> ran;
        {
            WorkerPool pool(workers);
            for (int worker = 0; worker < workers; ++worker) {
                pool.post(worker, [&] {
                    const QMutexLocker lock(&mutex);
                    ran << GetCurrentThreadId();
                });
            }
            QVERIFY(QTest::qWaitFor(
                [&] {
                    const QMutexLocker lock(&mutex);
                    return ran.size() == workers;
                },
                10000));
        }
        const QList<DWORD> left = threadsOfThisProcess();
        for (DWORD id : ran) {
            if (left.contains(id))
                QFAIL(qPrintable(QStringLiteral("round %1: worker thread %2 still runs after its "
                                                "pool has gone")
                                     .arg(round)
                                     .arg(id)));
        }
    }
}

QTEST_GUILESS_MAIN(WorkerPoolExitTest)
#include "tst_worker_pool_exit.moc"
