// Vantrel/ASO/KeywordRefreshScheduler.hpp
//
// The one keyword refresh policy of the application: which service measures a keyword (Core's tracker
// over the search hints, with the system's user agent, and the search, prefixes of up to 3
// characters), the pause between two refreshes (1.5 s) and the age past which a keyword is stale (one
// day). It sends nothing itself; the background daemon and the ASO tab run the refreshes.
//
// A keyword is stale when it has no snapshot or its newest one was captured strictly before now minus
// the threshold; one captured exactly then is fresh. Stale keywords come oldest first, the never
// refreshed ones first of all, in the order the store keeps them (every storefront in one list).
//
// A run that refreshes keyword after keyword ends at the second refresh in a row that failed in
// transport (the public App Store cannot be reached): a store that never answers holds each keyword
// for its time-outs, and the rest would fare no better. Its refreshes share one
// KeywordTrackerService::Run, so once the search hints failed in transport the rest of the run ranks
// its keywords without them.
//
// Errors: staleKeywords throws the store's StoreError.
//
// Thread-safety: immutable; staleKeywords is a blocking call for a worker thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/Client/HTTPClient.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Core/Tracking/TrackedKeyword.hpp"
#include "Vantrel/ASO/KeywordRefresher.hpp"

namespace vantrel::app {

class KeywordRefreshScheduler {
public:
    static constexpr std::int64_t maxPrefixLength = 3;
    static constexpr std::chrono::milliseconds interRequestDelay{1500};
    static constexpr std::chrono::seconds staleThreshold{86'400};
    static constexpr int transportFailuresEndingARun = 2;

    // A run's refreshes that failed in transport in a row: each refresh's end is counted, and the
    // answer tells whether the run ends there.
    class TransportFailureStreak {
    public:
        bool endsRunAfter(bool transportFailure) {
            inARow_ = transportFailure ? inARow_ + 1 : 0;
            return inARow_ >= transportFailuresEndingARun;
        }

    private:
        int inARow_ = 0;
    };

    // The tracker service over `http`; the public store hosts are settings (PublicStore).
    explicit KeywordRefreshScheduler(std::shared_ptr<const HTTPClient> http);
    // Refreshes through `service` (tests).
    explicit KeywordRefreshScheduler(std::shared_ptr<const KeywordRefresher> service);

    const std::shared_ptr<const KeywordRefresher>& service() const { return service_; }

    std::vector<TrackedKeyword> staleKeywords(CoreStore& store, const std::string& appID,
                                              TimePoint now) const;

private:
    std::shared_ptr<const KeywordRefresher> service_;
};

}  // namespace vantrel::app
