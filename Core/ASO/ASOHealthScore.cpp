/*
 * Reduces a keyword set to one weighted score in a single pass: missing or stale snapshots are
 * skipped, the others are counted, checked for rank and summed for opportunity. The parts are then
 * worked out from those tallies. The store constructor only reads the latest snapshots and
 * delegates, so both ways of building score alike.
 */
#include "Core/ASO/ASOHealthScore.hpp"

#include <chrono>
#include <cmath>
#include <utility>

#include "Core/Tracking/KeywordSnapshot.hpp"

namespace vantrel {

namespace {

std::vector<ASOHealthScore::Latest> latestOf(const std::vector<TrackedKeyword>& keywords, CoreStore& store) {
    std::vector<ASOHealthScore::Latest> latest;
    latest.reserve(keywords.size());
    for (const auto& keyword : keywords)
        latest.push_back({keyword.term, keyword.latestSnapshot(store)});
    return latest;
}

}  // namespace

ASOHealthScore::ASOHealthScore(const std::vector<TrackedKeyword>& keywords, CoreStore& store,
                               const ASOScoringEngine& engine, TimePoint now)
    : ASOHealthScore(latestOf(keywords, store), engine, now) {}

ASOHealthScore::ASOHealthScore(const std::vector<Latest>& keywords, const ASOScoringEngine& engine,
                               TimePoint now) {
    trackedCount = static_cast<std::int64_t>(keywords.size());
    // With no keywords the members keep their zero defaults, so the band is poor.
    if (keywords.empty())
        return;
    const auto cutoff = now - std::chrono::seconds(static_cast<std::int64_t>(freshnessWindow));

    std::int64_t visible = 0;
    double opportunitySum = 0;
    for (const auto& keyword : keywords) {
        const auto& latest = keyword.snapshot;
        if (!latest || latest->capturedAt < cutoff)
            continue;
        ++freshCount;
        // A keyword without a rank still counts as fresh, so it lowers visibility.
        if (latest->ourRank && *latest->ourRank <= visibleRankThreshold)
            ++visible;
        opportunitySum += engine.opportunity(*latest, keyword.term).score;
    }
    // Guards the divisions by the fresh count below; trackedCount stays set while the score and
    // its parts remain 0.
    if (freshCount == 0)
        return;

    const auto fresh = static_cast<double>(freshCount);
    coverage = fresh / static_cast<double>(trackedCount) * 100;
    visibility = static_cast<double>(visible) / fresh * 100;
    opportunityUptake = opportunitySum / fresh;
    // With 4 keywords tracked, 2 fresh, 1 of them visible and a mean opportunity of 40, the parts
    // are 50, 50 and 40, giving 10 + 25 + 12 = 47.
    const double weighted =
        coverageWeight * coverage + visibilityWeight * visibility + opportunityWeight * opportunityUptake;
    score = std::round(weighted * 100) / 100;
}

// Goes by the rounded score: a weighted 32.996 is stored as 33 and so is average.
ASOHealthScore::Band ASOHealthScore::band() const {
    if (score < 33)
        return Band::poor;
    if (score < 66)
        return Band::average;
    return Band::good;
}

}  // namespace vantrel
