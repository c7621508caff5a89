#include "tools/boardctl/run/worker_pool.h"

#include <algorithm>

namespace BoardCtl {

WorkerPool::WorkerPool(int threads)
{
    workers_.resize(std::size_t(std::max(1, threads)));
    for (Worker &worker : workers_) {
        worker.thread = std::make_unique<QThread>();
        worker.exit = std::make_unique<ThreadExitWatch>();
        // On the new thread itself, before its loop runs.
        QObject::connect(worker.thread.get(), &QThread::started,
                         [exit = worker.exit.get()] { exit->watchCurrentThread(); });
        worker.home = new QObject;
        worker.home->moveToThread(worker.thread.get());
        // Deleted in its own thread as that thread ends, with what is parented to it.
        QObject::connect(worker.thread.get(), &QThread::finished, worker.home,
                         &QObject::deleteLater);
        worker.thread->start();
    }
}

WorkerPool::~WorkerPool()
{
    for (Worker &worker : workers_)
        worker.thread->quit();
    for (Worker &worker : workers_)
        worker.thread->wait();
    // wait() may return while the thread is still in its runtime's exit (see ThreadExitWatch):
    // the program could end right after this and leave that thread stopped mid-way.
    for (Worker &worker : workers_)
        worker.exit->waitForExit();
}

void WorkerPool::post(int worker, std::function<void()> work)
{
    QMetaObject::invokeMethod(home(worker), std::move(work), Qt::QueuedConnection);
}

} // namespace BoardCtl
