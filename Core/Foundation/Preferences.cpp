/*
 * Keeps one process-wide shared pointer behind a mutex; both are function-local statics, built on
 * first use, so calls made during another file's static initialization also work.
 */
#include "Core/Foundation/Preferences.hpp"

#include <mutex>

namespace vantrel {

namespace {

std::mutex& standardLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<Preferences>& standardSlot() {
    static std::shared_ptr<Preferences> slot;
    return slot;
}

}  // namespace

void setStandardPreferences(std::shared_ptr<Preferences> preferences) {
    std::lock_guard guard(standardLock());
    standardSlot() = std::move(preferences);
}

std::shared_ptr<Preferences> standardPreferences() {
    std::lock_guard guard(standardLock());
    return standardSlot();
}

}  // namespace vantrel
