/*
 * Keeps callbacks under a mutex but calls copies of them after releasing it, so a callback may
 * itself connect or disconnect without a deadlock.
 */
#include "Core/Stores/ChangeSignal.hpp"

#include <vector>

namespace vantrel {

int ChangeSignal::connect(Callback callback) {
    std::lock_guard guard(mutex_);
    const int token = next_++;
    callbacks_.emplace(token, std::move(callback));
    return token;
}

void ChangeSignal::disconnect(int token) {
    std::lock_guard guard(mutex_);
    callbacks_.erase(token);
}

void ChangeSignal::emit(const ChangeBatch& batch) const {
    std::vector<Callback> callbacks;
    {
        std::lock_guard guard(mutex_);
        for (const auto& [token, callback] : callbacks_)
            callbacks.push_back(callback);
    }
    // A callback disconnected after the copying can still run for this batch.
    for (const auto& callback : callbacks)
        callback(batch);
}

}  // namespace vantrel
