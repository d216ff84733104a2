#include "Vantrel/Foundation/TaskPool.hpp"

#include <algorithm>

#include <QThread>
#include <QThreadPool>

namespace vantrel::app {

WorkerPool& WorkerPool::shared() {
    // Its threads may outlive main's objects.
    static WorkerPool* pool = new WorkerPool(std::max(4, QThread::idealThreadCount()));
    return *pool;
}

WorkerPool::WorkerPool(int threads) : pool_(std::make_unique<QThreadPool>()) {
    pool_->setExpiryTimeout(-1);  // threads never end, so neither do their store connections
    pool_->setMaxThreadCount(threads);
}

WorkerPool::~WorkerPool() {
    pool_->waitForDone();
}

void WorkerPool::run(std::function<void()> work) {
    pool_->start(std::move(work));
}

void WorkerPool::waitForDone() {
    pool_->waitForDone();
}

}  // namespace vantrel::app
