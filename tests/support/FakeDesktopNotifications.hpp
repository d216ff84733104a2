// tests/support/FakeDesktopNotifications.hpp
//
// Desktop notifications that answer at once: checkAvailable with `available`, show with the next id
// (or none while `refuse` holds), keeping each shown notification. click() signals activated with a
// shown notification's appID. Header-only, for the application's tests.
//
// Thread-safety: GUI thread only.
#pragma once

#include <vector>

#include "Vantrel/Foundation/DesktopNotifications.hpp"

namespace vantrel::testing {

class FakeDesktopNotifications final : public app::DesktopNotifications {
public:
    bool available = true;
    bool refuse = false;
    int availabilityChecks = 0;
    std::vector<Notification> shown;

    void checkAvailable(std::function<void(bool)> done) override {
        ++availabilityChecks;
        done(available);
    }

    void show(const Notification& notification, std::function<void(std::optional<Id>)> done) override {
        shown.push_back(notification);
        done(refuse ? std::nullopt : std::optional<Id>(static_cast<Id>(shown.size())));
    }

    void click(std::size_t index) { Q_EMIT activated(shown.at(index).appID); }
};

}  // namespace vantrel::testing
