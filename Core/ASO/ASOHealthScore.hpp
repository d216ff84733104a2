// Core/ASO/ASOHealthScore.hpp
//
// One number from 0 to 100 for an app's whole set of tracked keywords, with its band and its three
// parts: coverage (the share of keywords measured within the last seven days, the boundary included),
// visibility (the share of those whose app rank is 20 or better) and opportunity uptake (the mean
// opportunity of those, by the scoring engine). Only each keyword's latest snapshot counts. The score
// is 0.2 coverage + 0.5 visibility + 0.3 uptake rounded to two decimals (halves away from zero); the
// parts keep full precision. Computed on demand; nothing is stored.
//
// Errors: the store's reads throw StoreError; nothing is written.
//
// Thread-safety: a plain value; building one follows CoreStore's rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Core/ASO/ASOScoringEngine.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Tracking/KeywordSnapshot.hpp"
#include "Core/Tracking/TrackedKeyword.hpp"

namespace vantrel {

class CoreStore;

struct ASOHealthScore {
    static constexpr double coverageWeight = 0.2;
    static constexpr double visibilityWeight = 0.5;
    static constexpr double opportunityWeight = 0.3;
    static constexpr std::int64_t visibleRankThreshold = 20;
    static constexpr double freshnessWindow = 604800;  // seconds

    enum class Band { poor, average, good };

    double score = 0;
    double coverage = 0;
    double visibility = 0;
    double opportunityUptake = 0;
    std::int64_t trackedCount = 0;
    std::int64_t freshCount = 0;

    ASOHealthScore() = default;
    ASOHealthScore(const std::vector<TrackedKeyword>& keywords, CoreStore& store,
                   const ASOScoringEngine& engine, TimePoint now);
    // The same from each keyword's term and latest snapshot, already read.
    struct Latest {
        std::string term;
        std::optional<KeywordSnapshot> snapshot;
    };
    ASOHealthScore(const std::vector<Latest>& keywords, const ASOScoringEngine& engine, TimePoint now);

    // Below 33 poor, below 66 average, else good.
    Band band() const;

    friend bool operator==(const ASOHealthScore&, const ASOHealthScore&) = default;
};

}  // namespace vantrel
