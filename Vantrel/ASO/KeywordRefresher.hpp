// Vantrel/ASO/KeywordRefresher.hpp
//
// The seam through which the background refreshes measure one tracked keyword: Core's tracker service
// in the program (KeywordRefreshScheduler builds it), a recording one in tests
// (tests/support/RecordingKeywordRefresher.hpp).
//
// Errors: a failed search throws and stores nothing; so does a stop request that ends the transfer. A
// keyword deleted while it was measured gives no snapshot and throws nothing. A run's refreshes share
// one KeywordTrackerService::Run: once the search hints failed in transport, the later ones skip them.
//
// Thread-safety: immutable; a blocking call for a worker thread.
#pragma once

#include <optional>
#include <stop_token>
#include <string>

#include "Core/Foundation/Time.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Core/Tracking/KeywordSnapshot.hpp"
#include "Core/Tracking/KeywordTrackerService.hpp"
#include "Core/Tracking/TrackedKeyword.hpp"

namespace vantrel::app {

class KeywordRefresher {
public:
    virtual ~KeywordRefresher() = default;
    // Stores a new snapshot of `keyword` captured at `now` and sets its updatedAt to `now`; none when
    // the keyword is no longer in the store. `run` is the run the refresh is part of.
    virtual std::optional<KeywordSnapshot> refresh(TrackedKeyword& keyword,
                                                   const std::optional<std::string>& ourAppStoreId,
                                                   CoreStore& store, TimePoint now, std::stop_token stop,
                                                   KeywordTrackerService::Run& run) const = 0;
};

}  // namespace vantrel::app
