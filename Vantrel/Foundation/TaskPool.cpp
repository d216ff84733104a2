#include "Vantrel/Foundation/TaskPool.hpp"

#include <algorithm>

#include <QThread>
#include <QThreadPool>

namespace vantrel::app {

WorkerPool& WorkerPool::shared() {
    static WorkerPool* pool = new WorkerPool;  // its threads may outlive main's objects
    return *pool;
}

WorkerPool::WorkerPool() : pool_(new QThreadPool) {
    pool_->setExpiryTimeout(-1);  // threads never end, so neither do their store connections
    pool_->setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
}

void WorkerPool::run(std::function<void()> work) {
    pool_->start(std::move(work));
}

void WorkerPool::waitForDone() {
    pool_->waitForDone();
}

}  // namespace vantrel::app
