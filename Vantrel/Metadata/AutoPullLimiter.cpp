/*
 * Counts the slots handed out against a limit and queues the callers that find none free. Count,
 * limit and queue live in one State shared by the limiter and each held slot, so a slot can still
 * be returned after its limiter is gone. Returning a slot runs the next waiter's callback on the
 * spot.
 */
#include "Vantrel/Metadata/AutoPullLimiter.hpp"

#include <utility>

namespace vantrel::app {

struct AutoPullLimiter::State : std::enable_shared_from_this<State> {
    struct Waiter {
        QPointer<QObject> context;
        std::function<void(Slot)> granted;
    };

    int limit = defaultLimit;
    int running = 0;
    std::deque<Waiter> waiters;

    // A returned slot passes straight to the oldest live waiter; only without one does the count drop.
    void giveBack() {
        while (!waiters.empty()) {
            // Taken off the queue before its callback runs, because that callback may itself
            // acquire or drop a slot.
            Waiter next = std::move(waiters.front());
            waiters.pop_front();
            if (!next.context)
                continue;
            // The count stays: with a limit of 2 and one waiter, a release leaves running at 2.
            next.granted(Slot(shared_from_this()));
            return;
        }
        --running;
    }
};

AutoPullLimiter::Slot::Slot(Slot&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}

AutoPullLimiter::Slot& AutoPullLimiter::Slot::operator=(Slot&& other) noexcept {
    if (this != &other) {
        release();
        state_ = std::exchange(other.state_, nullptr);
    }
    return *this;
}

AutoPullLimiter::Slot::~Slot() {
    release();
}

void AutoPullLimiter::Slot::release() {
    // Emptied first, so a repeated release finds nothing to return.
    if (auto state = std::exchange(state_, nullptr))
        state->giveBack();
}

AutoPullLimiter& AutoPullLimiter::shared() {
    static AutoPullLimiter limiter;
    return limiter;
}

AutoPullLimiter::AutoPullLimiter(int limit) : state_(std::make_shared<State>()) {
    state_->limit = limit;
}

void AutoPullLimiter::acquire(QObject* context, std::function<void(Slot)> granted) {
    if (state_->running < state_->limit) {
        ++state_->running;
        granted(Slot(state_));
        return;
    }
    state_->waiters.push_back({QPointer<QObject>(context), std::move(granted)});
}

int AutoPullLimiter::limit() const {
    return state_->limit;
}
int AutoPullLimiter::running() const {
    return state_->running;
}
int AutoPullLimiter::waiting() const {
    // Includes waiters whose context is gone until their turn comes.
    return static_cast<int>(state_->waiters.size());
}

}  // namespace vantrel::app
