/*
 * Logs each requested wait in seconds and returns at once, with false standing for a stopped wait.
 */
#include "tests/support/RecordingSleeper.hpp"

namespace vantrel::testing {

bool RecordingSleeper::sleep(Seconds wait, std::stop_token stop) const {
    std::lock_guard guard(lock_);
    // Taken before the append, so the first call has index 0.
    const std::size_t index = delays_.size();
    delays_.push_back(wait.count());
    if (stopAt_ && *stopAt_ == index)
        return false;
    return !stop.stop_requested();
}

std::vector<double> RecordingSleeper::delays() const {
    std::lock_guard guard(lock_);
    return delays_;
}

void RecordingSleeper::stopAtCall(std::size_t index) {
    std::lock_guard guard(lock_);
    stopAt_ = index;
}

}  // namespace vantrel::testing
