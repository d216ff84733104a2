// Core/Stores/ChangeSignal.hpp
//
// Observation in Core: callers connect a callback and are told the name of each model whose rows a
// committed write changed. The application turns it into Qt signals.
//
// Thread-safety: connect, disconnect and emit may be called from any thread; callbacks run on the
// emitting thread, outside the lock, and must not throw.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace vantrel {

class ChangeSignal {
public:
    using Callback = std::function<void(const std::string& model)>;

    int connect(Callback callback);
    void disconnect(int token);
    void emit(const std::string& model) const;

private:
    mutable std::mutex mutex_;
    std::map<int, Callback> callbacks_;
    int next_ = 1;
};

}  // namespace vantrel
