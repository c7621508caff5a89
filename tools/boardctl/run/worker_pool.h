// A few threads, each running its own event loop, for work that one loop could not keep up
// with: a large plan's boards are shared among them, so that the client's own handling of each
// exchange does not hold the others up.
//
// Work is posted to one worker and runs there, in order; the objects it creates there belong to
// that thread and are parented to the worker's home, which goes when the pool does.
#pragma once

#include "core/thread_exit.h"

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

namespace BoardCtl {

class WorkerPool
{
public:
    explicit WorkerPool(int threads);
    // Each worker's loop ends and its home goes, with everything parented to it; work posted
    // and not yet run is dropped. Returns once every worker's thread has left the process.
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    int size() const { return int(workers_.size()); }
    void post(int worker, std::function<void()> work);
    // Lives on the worker's thread: the parent for what its work creates.
    QObject *home(int worker) const { return workers_[std::size_t(worker)].home; }

private:
    struct Worker
    {
        std::unique_ptr<QThread> thread;
        QObject *home = nullptr;
        std::unique_ptr<ThreadExitWatch> exit;
    };
    std::vector<Worker> workers_;
};

} // namespace BoardCtl
