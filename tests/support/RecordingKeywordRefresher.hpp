// tests/support/RecordingKeywordRefresher.hpp
//
// A keyword refresher that sends nothing: it records each call (term, the app's id, the time, whether
// stop had been requested, whether its run had found the search hints unreachable) and stores a
// snapshot with `ourRank` captured at the given time, unless the term is in `failing` or stop was
// requested, which throw as a failed search does and store nothing, or in `unreachable`, which throws
// as a search that timed out does (ASOError networkFailure). A keyword no longer in the store (or one
// whose term is in `vanishing`, deleted as it is measured) gives no snapshot, as the real service's
// does. A term in `hintsUnreachable` marks its run as the real service does when the search hints fail
// in transport. Header-only, for the application's tests.
//
// Thread-safety: the calls may come from any thread; read the record once the calls are over.
#pragma once

#include <cstdio>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

#include "Core/PublicStore/ASOError.hpp"
#include "Core/Tracking/KeywordSnapshot.hpp"
#include "Vantrel/ASO/KeywordRefresher.hpp"

namespace vantrel::testing {

class RecordingKeywordRefresher final : public app::KeywordRefresher {
public:
    struct Call {
        std::string term;
        std::optional<std::string> ourAppStoreId;
        TimePoint now{};
        bool stopRequested = false;
        bool hintsSkipped = false;
    };

    std::set<std::string> failing;
    std::set<std::string> unreachable;
    std::set<std::string> vanishing;
    std::set<std::string> hintsUnreachable;
    std::optional<std::int64_t> ourRank;

    std::optional<KeywordSnapshot> refresh(TrackedKeyword& keyword,
                                           const std::optional<std::string>& ourAppStoreId, CoreStore& store,
                                           TimePoint now, std::stop_token stop,
                                           KeywordTrackerService::Run& run) const override {
        {
            std::lock_guard guard(lock_);
            calls_.push_back(
                {keyword.term, ourAppStoreId, now, stop.stop_requested(), run.hintsUnreachable()});
        }
        if (hintsUnreachable.count(keyword.term))
            run.markHintsUnreachable();
        if (stop.stop_requested())
            throw std::runtime_error("cancelled");
        if (failing.count(keyword.term))
            throw std::runtime_error("The search failed");
        if (unreachable.count(keyword.term))
            throw ASOError::networkFailure("Timeout was reached");
        if (vanishing.count(keyword.term))
            TrackedKeyword::remove(store, keyword.id);
        if (!TrackedKeyword::find(store, keyword.id))
            return std::nullopt;
        KeywordSnapshot snapshot;
        char id[40];
        std::snprintf(id, sizeof id, "7a000000-0000-4000-8000-%012zu", calls().size());
        snapshot.id = id;
        snapshot.capturedAt = now;
        snapshot.ourRank = ourRank;
        snapshot.keyword = keyword.id;
        KeywordSnapshot::insert(store, snapshot);
        return snapshot;
    }

    std::vector<Call> calls() const {
        std::lock_guard guard(lock_);
        return calls_;
    }
    std::vector<std::string> terms() const {
        std::vector<std::string> result;
        for (const auto& call : calls())
            result.push_back(call.term);
        return result;
    }

private:
    mutable std::mutex lock_;
    mutable std::vector<Call> calls_;
};

}  // namespace vantrel::testing
