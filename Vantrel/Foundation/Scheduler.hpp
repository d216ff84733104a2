// Vantrel/Foundation/Scheduler.hpp
//
// The seam of every delay and timer of the application: run a call once after a number of
// milliseconds, on the thread of a context object, unless cancelled or the context is gone. QtScheduler
// is the real one; tests use tests/support/ManualScheduler.hpp, whose time moves only when told.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>

class QObject;

namespace vantrel::app {

class Scheduler {
public:
    using Token = int;
    virtual ~Scheduler() = default;
    // `milliseconds` of 0 runs at the next turn of the event loop.
    virtual Token after(int milliseconds, QObject* context, std::function<void()> call) = 0;
    // Cancelling a call that ran or was cancelled does nothing.
    virtual void cancel(Token token) = 0;
};

class QtScheduler final : public Scheduler {
public:
    static QtScheduler& shared();
    Token after(int milliseconds, QObject* context, std::function<void()> call) override;
    void cancel(Token token) override;
};

}  // namespace vantrel::app
