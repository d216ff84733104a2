// tests/support/FakeDesktopNotifications.hpp
//
// Desktop notifications that answer at once: checkAvailable with `available`, show with the next id
// (or none while `refuse` holds), keeping each shown notification. While `holdAnswers` is set the
// answers wait, in order, until release() gives them. click() signals activated with a shown
// notification's appID. Header-only, for the application's tests.
//
// Thread-safety: GUI thread only.
#pragma once

#include <deque>
#include <vector>

#include "Vantrel/Foundation/DesktopNotifications.hpp"

namespace vantrel::testing {

class FakeDesktopNotifications final : public app::DesktopNotifications {
public:
    bool available = true;
    bool refuse = false;
    bool holdAnswers = false;
    int availabilityChecks = 0;
    std::vector<Notification> shown;

    void checkAvailable(std::function<void(bool)> done) override {
        ++availabilityChecks;
        answer([this, done = std::move(done)] { done(available); });
    }

    void show(const Notification& notification, std::function<void(std::optional<Id>)> done) override {
        shown.push_back(notification);
        const auto id = refuse ? std::nullopt : std::optional<Id>(static_cast<Id>(shown.size()));
        answer([id, done = std::move(done)] { done(id); });
    }

    std::size_t heldAnswers() const { return held_.size(); }
    // Gives the held answers, and those they lead to, until none is held.
    void release() {
        while (!held_.empty()) {
            auto next = std::move(held_.front());
            held_.pop_front();
            next();
        }
    }

    void click(std::size_t index) { Q_EMIT activated(shown.at(index).appID); }

private:
    void answer(std::function<void()> call) {
        if (holdAnswers)
            held_.push_back(std::move(call));
        else
            call();
    }

    std::deque<std::function<void()>> held_;
};

}  // namespace vantrel::testing
