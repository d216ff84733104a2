// Core/Stores/ChangeSignal.hpp
//
// Observation in Core: callers connect a callback and are told, once per committed write batch (a
// transaction, or one write outside any), the names of the models whose rows it changed. The
// application turns them into Qt signals.
//
// Thread-safety: connect, disconnect and emit may be called from any thread; callbacks run on the
// emitting thread, outside the lock, and must not throw.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vantrel {

// The models one write batch changed, each once, in the order first announced.
using ChangedModels = std::vector<std::string>;

class ChangeSignal {
public:
    using Callback = std::function<void(const ChangedModels& models)>;

    int connect(Callback callback);
    void disconnect(int token);
    void emit(const ChangedModels& models) const;

private:
    mutable std::mutex mutex_;
    std::map<int, Callback> callbacks_;
    int next_ = 1;
};

}  // namespace vantrel
