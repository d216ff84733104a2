// Core/Stores/ChangeSignal.hpp
//
// Observation in Core: callers connect a callback and are told, once per committed write batch (a
// transaction, or one write outside any), the models whose rows it changed and the apps those rows
// belong to (ChangeBatch). The application turns them into Qt signals.
//
// Thread-safety: connect, disconnect and emit may be called from any thread; callbacks run on the
// emitting thread, outside the lock, and must not throw.
#pragma once

#include <functional>
#include <map>
#include <mutex>

#include "Core/Stores/ChangeBatch.hpp"

namespace vantrel {

class ChangeSignal {
public:
    using Callback = std::function<void(const ChangeBatch& batch)>;

    int connect(Callback callback);
    void disconnect(int token);
    void emit(const ChangeBatch& batch) const;

private:
    mutable std::mutex mutex_;
    std::map<int, Callback> callbacks_;
    int next_ = 1;
};

}  // namespace vantrel
