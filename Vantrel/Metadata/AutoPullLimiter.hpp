// Vantrel/Metadata/AutoPullLimiter.hpp
//
// Lets at most two automatic metadata pulls run at once across all apps. A caller asks for a slot
// and is called back with it, at once when one is free, else in arrival order as slots come back.
// The slot is a handle: dropping it (destroying the last move of it) returns the slot, so a pull
// whose controller is gone cannot keep it. A waiter whose context was destroyed before its turn is
// passed over and the slot goes to the next one. Pulls the user starts do not pass through here.
//
// Thread-safety: GUI thread only.
#pragma once

#include <deque>
#include <functional>
#include <memory>

#include <QObject>
#include <QPointer>

namespace vantrel::app {

class AutoPullLimiter {
    struct State;

public:
    class Slot {
    public:
        Slot() = default;
        Slot(Slot&& other) noexcept;
        Slot& operator=(Slot&& other) noexcept;
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        ~Slot();

        bool held() const { return state_ != nullptr; }
        // Returns the slot now; a second call does nothing.
        void release();

    private:
        friend class AutoPullLimiter;
        explicit Slot(std::shared_ptr<State> state) : state_(std::move(state)) {}
        std::shared_ptr<State> state_;
    };

    static constexpr int defaultLimit = 2;

    static AutoPullLimiter& shared();
    explicit AutoPullLimiter(int limit = defaultLimit);

    // `granted` runs with the slot before acquire returns when one is free; otherwise later, from
    // inside the release that freed it, unless `context` is gone by then.
    void acquire(QObject* context, std::function<void(Slot)> granted);

    int limit() const;
    int running() const;  // slots handed out and not yet returned
    int waiting() const;

private:
    std::shared_ptr<State> state_;
};

}  // namespace vantrel::app
