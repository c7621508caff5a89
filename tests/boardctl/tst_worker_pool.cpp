// The worker threads a provisioning run shares its boards among: work posted to a worker runs on
// that worker's own thread, in the order it was posted, each worker on a thread of its own; and
// what the work parented to the worker's home goes with the pool, deleted on that same thread
// (a socket or timer deleted from another thread is a fault Qt only warns of).
#include "tools/boardctl/run/worker_pool.h"

#include <QMutex>
#include <QSet>
#include <QTest>

using BoardCtl::WorkerPool;

namespace {

// Says on which thread it went.
class Watched : public QObject
{
public:
    Watched(QObject *parent, QThread **gone) : QObject(parent), gone_(gone) {}
    ~Watched() override { *gone_ = QThread::currentThread(); }

private:
    QThread **gone_;
};

} // namespace

class WorkerPoolTest : public QObject
{
    Q_OBJECT

private slots:
    void workRunsInOrderOnItsWorkersThread();
};

void WorkerPoolTest::workRunsInOrderOnItsWorkersThread()
{
    constexpr int Workers = 3;
    constexpr int PerWorker = 50;
    QMutex mutex;
    QList<QList<int>> order(Workers);
    QList<QThread *> ranOn(Workers, nullptr);
    bool oneThreadEach = true;
    QList<QThread *> gone(Workers, nullptr);
    {
        WorkerPool pool(Workers);
        QCOMPARE(pool.size(), Workers);
        for (int i = 0; i < PerWorker; ++i) {
            for (int worker = 0; worker < Workers; ++worker) {
                pool.post(worker, [&, worker, i] {
                    const QMutexLocker lock(&mutex);
                    if (ranOn[worker] && ranOn[worker] != QThread::currentThread())
                        oneThreadEach = false;
                    ranOn[worker] = QThread::currentThread();
                    order[worker] << i;
                    if (i == 0)
                        new Watched(pool.home(worker), &gone[worker]);
                });
            }
        }
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QMutexLocker lock(&mutex);
                for (const QList<int> &done : order) {
                    if (done.size() < PerWorker)
                        return false;
                }
                return true;
            },
            10000));
    }
    QVERIFY(oneThreadEach);
    QList<int> expected;
    for (int i = 0; i < PerWorker; ++i)
        expected << i;
    const QSet<QThread *> threads(ranOn.begin(), ranOn.end());
    QCOMPARE(threads.size(), Workers);
    QVERIFY(!threads.contains(QThread::currentThread()));
    for (int worker = 0; worker < Workers; ++worker) {
        QCOMPARE(order[worker], expected);
        QCOMPARE(gone[worker], ranOn[worker]);
    }
}

QTEST_GUILESS_MAIN(WorkerPoolTest)
#include "tst_worker_pool.moc"
