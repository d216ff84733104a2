/*
 * Keeps one process-wide writer behind a mutex and forwards named signals to it. Senders copy the
 * shared pointer under the lock and write after releasing it, so a writer replaced or shut down
 * meanwhile stays alive until their call returns.
 */
#include "Vantrel/Foundation/UsageSignals.hpp"

#include <mutex>

namespace vantrel::app {

namespace {

std::mutex& writerLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<UsageSignalWriter>& currentWriter() {
    static std::shared_ptr<UsageSignalWriter> writer;
    return writer;
}

std::shared_ptr<UsageSignalWriter> writer() {
    std::lock_guard guard(writerLock());
    return currentWriter();
}

}  // namespace

std::string UsageSignals::analyticsAppID() {
    return VANTREL_ANALYTICS_APP_ID;
}

void UsageSignals::configure(std::shared_ptr<UsageSignalWriter> replacement) {
    if (!replacement)
        replacement = std::make_shared<UsageSignalWriter>(UsageSignalWriter::defaultFile(), analyticsAppID());
    std::lock_guard guard(writerLock());
    currentWriter() = std::move(replacement);
}

void UsageSignals::shutdown() {
    std::shared_ptr<UsageSignalWriter> ending;
    {
        // Swapped out under the lock but stopped outside it, so signals sent during the final
        // drain find no writer and return at once.
        std::lock_guard guard(writerLock());
        ending.swap(currentWriter());
    }
    if (ending)
        ending->stop();
}

void UsageSignals::send(const std::string& name) {
    if (auto target = writer())
        target->write(name, {});
}

void UsageSignals::send(const std::string& name, const std::string& parameter, const std::string& value) {
    if (auto target = writer())
        target->write(name, {{parameter, value}});
}

}  // namespace vantrel::app
