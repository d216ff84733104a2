// Core/Tracking/KeywordTrackerService.hpp
//
// Measures one tracked keyword against the public App Store and records it as a KeywordSnapshot. A
// refresh makes two probes, one after the other: popularity types the trimmed, lower-cased term into
// the search hints one character at a time (up to maxPrefixLength, then the whole term once) and
// notes the first prefix whose hints hold the term, with the hint's 0-based rank and the list's
// size; rank searches the term (as stored) for 200 results and notes where the user's app stands
// (1-based), how many results came, the ten leading results' mean authority and their ids. Only the
// first 200 results count, however many the store sends. A result's authority is its rating times
// the base-10 logarithm of its rating count; one that is not a finite number counts as 0, so the
// mean is always finite.
//
// Errors: a hint request that fails with an HTTP status or an unreadable answer is skipped (the probe
// goes on); one that fails in transport (ASOError networkFailure: no connection, a time-out) skips
// the term's remaining hint requests, and those of every later refresh of the same Run: a hints host
// that never answers while the search does would otherwise hold each keyword for its time-out. Those
// refreshes store the rank alone. A failed search ends the refresh with that error and stores
// nothing, so an outage never enters the history as "not ranked". The snapshot and the keyword's new
// updatedAt are written in one transaction; a keyword deleted while it was measured stores nothing
// and gives no snapshot. Other store failures are thrown (StoreError).
//
// Thread-safety: immutable; each refresh writes only its own snapshot and its keyword's updatedAt. A
// Run may be shared by refreshes on several threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

#include "Core/PublicStore/AppleSearchHintsClient.hpp"
#include "Core/PublicStore/ITunesSearchClient.hpp"
#include "Core/Tracking/KeywordSnapshot.hpp"
#include "Core/Tracking/TrackedKeyword.hpp"

namespace vantrel {

class CoreStore;

class KeywordTrackerService {
public:
    static constexpr std::int64_t searchLimit = 200;

    struct PopularityResult {
        std::optional<std::int64_t> rank;   // the hint's 0-based rank
        std::optional<std::int64_t> total;  // hints in that list
        std::optional<std::string> prefix;  // the query that produced it
        friend bool operator==(const PopularityResult&, const PopularityResult&) = default;
    };
    // What the refreshes of one run (keyword after keyword) learn as they go.
    class Run {
    public:
        bool hintsUnreachable() const noexcept { return hintsUnreachable_.load(); }
        void markHintsUnreachable() noexcept { hintsUnreachable_.store(true); }

    private:
        std::atomic<bool> hintsUnreachable_{false};
    };
    struct RankResult {
        std::optional<std::int64_t> ourRank;
        std::int64_t total = 0;
        std::optional<double> top10Authority;
        std::string top10Ids;
        friend bool operator==(const RankResult&, const RankResult&) = default;
    };

    // A maxPrefixLength below 1 probes prefixes of one character.
    KeywordTrackerService(AppleSearchHintsClient hints, ITunesSearchClient search,
                          std::int64_t maxPrefixLength);

    // Stores a new snapshot of `keyword` captured at `now` and sets keyword.updatedAt to `now`; none,
    // and nothing stored, when the keyword is no longer in the store. `ourAppStoreId` is the user's
    // app's App Store id, absent when it has none. `run`, when given, is the run this refresh is part of.
    std::optional<KeywordSnapshot> refresh(TrackedKeyword& keyword,
                                           const std::optional<std::string>& ourAppStoreId, CoreStore& store,
                                           TimePoint now, std::stop_token stop = {},
                                           Run* run = nullptr) const;

    // Marks `run`, when given, once a hint request fails in transport.
    PopularityResult probePopularity(const std::string& term, const std::string& country,
                                     std::stop_token stop = {}, Run* run = nullptr) const;
    // Throws what the search throws.
    RankResult probeRankAndCompetitors(const std::string& term, const std::string& country,
                                       const std::optional<std::string>& ourAppStoreId,
                                       std::stop_token stop = {}) const;

private:
    AppleSearchHintsClient hints_;
    ITunesSearchClient search_;
    std::int64_t maxPrefixLength_;
};

}  // namespace vantrel
