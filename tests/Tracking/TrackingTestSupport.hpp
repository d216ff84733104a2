// tests/Tracking/TrackingTestSupport.hpp
//
// A temporary data store with two apps, and points in time for the tracking tests.
#pragma once

#include <chrono>
#include <string>

#include "Core/Stores/CoreStore.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::testing {

// Gives tracking tests a fresh SQLite store already holding two apps, so rows can belong to either
// one.
inline constexpr const char* kAppID = "0d2c8f1e-6a4b-4c3d-9e8f-1a2b3c4d5e6f";
inline constexpr const char* kOtherAppID = "7f1e2d3c-4b5a-4968-8776-655443322110";

// Counts from one fixed instant, not the clock: at(1, 30) is 5,400 seconds after at(0).
inline TimePoint at(int hour, int minute = 0) {
    return TimePoint(std::chrono::seconds(1'780'000'000) + std::chrono::hours(hour) +
                     std::chrono::minutes(minute));
}

inline ManagedApp trackingApp(const std::string& id, std::string appStoreId = "42") {
    ManagedApp app;
    app.id = id;
    // The first four characters keep the slugs apart: app-0d2c and app-7f1e.
    app.slug = "app-" + id.substr(0, 4);
    app.displayName = "Notes";
    app.sourceLocale = "en-US";
    app.appStoreId = std::move(appStoreId);
    return app;
}

struct TrackingStore {
    // Must precede the store, which opens a file inside it and is destroyed first.
    TemporaryFolder temp;
    CoreStore store{temp.path() / "store.sqlite"};
    TrackingStore() {
        store.insert(trackingApp(kAppID));
        store.insert(trackingApp(kOtherAppID));
    }
};

}  // namespace vantrel::testing
