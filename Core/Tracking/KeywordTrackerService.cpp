/*
 * Measures one keyword and stores the result as a snapshot. It first probes the search hints with
 * growing prefixes of the term, then runs one search for the app's rank and the leading results,
 * and only then writes the snapshot and the keyword's new time in one transaction. A failure in
 * the hints leaves those fields absent, while a failed search is thrown and nothing is stored. A
 * Run passed to several refreshes carries the news that the hints are unreachable, so later
 * keywords skip that probe.
 */
#include "Core/Tracking/KeywordTrackerService.hpp"

#include <algorithm>
#include <cmath>

#include "Core/Foundation/Crypto.hpp"
#include "Core/Foundation/Numbers.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/PublicStore/ASOError.hpp"
#include "Core/Stores/CoreStore.hpp"

namespace vantrel {

namespace {

// The first hint that, lower-cased, is the normalized term: its rank and the list's size.
std::optional<KeywordTrackerService::PopularityResult> match(const std::vector<AutocompleteSuggestion>& hints,
                                                             const std::string& normalized,
                                                             const std::string& query) {
    // The hint is lower-cased because the term already is. Canonical equality also matches an
    // accented letter stored as one code point with the same letter stored as two.
    for (const auto& hint : hints)
        if (text::canonicallyEqual(text::lowercased(hint.term), normalized))
            return KeywordTrackerService::PopularityResult{hint.rank, static_cast<std::int64_t>(hints.size()),
                                                           query};
    return std::nullopt;
}

// A rating that is not a finite number counts as missing, and so does a product that is not.
double authority(const ITunesRankedApp& result) {
    if (!result.userRatingCount)
        return 0;
    // At least 1, because the logarithm of 0 is minus infinity. A rating of 4.5 from 1000 users
    // gives 4.5 * 3 = 13.5; with 0 or 1 users the logarithm is 0 and so is the result.
    const auto count = std::max<std::int64_t>(*result.userRatingCount, 1);
    const double rating = result.averageUserRating.value_or(0);
    const double value = rating * std::log10(static_cast<double>(count));
    return std::isfinite(value) ? value : 0;
}

}  // namespace

// A limit below 1 is raised to 1, so a term that is not blank has at least one prefix to probe.
KeywordTrackerService::KeywordTrackerService(AppleSearchHintsClient hints, ITunesSearchClient search,
                                             std::int64_t maxPrefixLength)
    : hints_(std::move(hints)),
      search_(std::move(search)),
      maxPrefixLength_(std::max<std::int64_t>(maxPrefixLength, 1)) {}

std::optional<KeywordSnapshot> KeywordTrackerService::refresh(TrackedKeyword& keyword,
                                                              const std::optional<std::string>& ourAppStoreId,
                                                              CoreStore& store, TimePoint now,
                                                              std::stop_token stop, Run* run) const {
    const auto term = keyword.term;
    const auto country = keyword.country;
    // With the hints known to be unreachable the popularity fields stay empty, but the search
    // below still runs and the snapshot is still taken.
    const auto popularity =
        run && run->hintsUnreachable() ? PopularityResult{} : probePopularity(term, country, stop, run);
    const auto rank = probeRankAndCompetitors(term, country, ourAppStoreId, stop);

    KeywordSnapshot snapshot;
    snapshot.id = crypto::uuidV4();
    snapshot.capturedAt = now;
    snapshot.prefixUsed = popularity.prefix;
    snapshot.autocompleteRank = popularity.rank;
    snapshot.autocompleteTotal = popularity.total;
    snapshot.ourRank = rank.ourRank;
    snapshot.totalSearchResults = rank.total;
    snapshot.top10AuthorityMean = rank.top10Authority;
    snapshot.top10AppIds = rank.top10Ids;
    snapshot.keyword = keyword.id;

    // The new time is set on a copy, so the caller's keyword keeps its old one when the write
    // fails or the keyword is gone.
    auto updated = keyword;
    updated.updatedAt = now;
    try {
        store.connection().transaction([&] {
            KeywordSnapshot::insert(store, snapshot);
            TrackedKeyword::save(store, updated);
        });
    } catch (const StoreError&) {
        // Deleted while it was measured: its snapshot has nothing to belong to.
        if (!TrackedKeyword::find(store, keyword.id))
            return std::nullopt;
        // The keyword still exists, so the failure has another cause and the caller must see it.
        throw;
    }
    keyword.updatedAt = now;
    return snapshot;
}

KeywordTrackerService::PopularityResult KeywordTrackerService::probePopularity(const std::string& term,
                                                                               const std::string& country,
                                                                               std::stop_token stop,
                                                                               Run* run) const {
    const auto normalized = text::lowercased(text::trimmedWhiteSpace(term));
    if (normalized.empty())
        return {};
    std::vector<std::string> queries;
    // Counted in graphemes, so that no prefix cuts a letter from its accent or splits an emoji.
    const auto length = static_cast<std::int64_t>(text::graphemeCount(normalized));
    // For "photo editor" (12 graphemes) and a limit of 5 the queries are p, ph, pho, phot, photo
    // and then the whole term. With a limit of 12 or more the last prefix already is the whole
    // term and is not added twice.
    const auto longest = std::min(length, maxPrefixLength_);
    for (std::int64_t count = 1; count <= longest; ++count)
        queries.push_back(text::graphemePrefix(normalized, static_cast<std::size_t>(count)));
    if (maxPrefixLength_ < length)
        queries.push_back(normalized);  // the whole term once, unless the last prefix was it
    // Shortest first, stopping at the first match, so the prefix returned is the shortest one that
    // answered with the term among its hints.
    for (const auto& query : queries) {
        try {
            if (auto found = match(hints_.suggestions(query, country, stop), normalized, query))
                return *found;
        } catch (const ASOError& error) {
            // A store that cannot be reached would hold every later prefix as long.
            if (error.kind() == ASOError::Kind::networkFailure) {
                // Recorded only for a network failure; other errors concern a single prefix and
                // let the loop go on.
                if (run)
                    run->markHintsUnreachable();
                return {};
            }
        } catch (const std::exception&) {
            // One failed prefix: the next one may still find the term.
        }
    }
    return {};
}

KeywordTrackerService::RankResult KeywordTrackerService::probeRankAndCompetitors(
    const std::string& term, const std::string& country, const std::optional<std::string>& ourAppStoreId,
    std::stop_token stop) const {
    // Not caught here: an error leaves refresh() before anything is written.
    auto results = search_.searchRanked(term, country, searchLimit, stop);
    // A store that answers more than was asked for must not rank the app past the top 200.
    if (results.size() > static_cast<std::size_t>(searchLimit))
        results.resize(static_cast<std::size_t>(searchLimit));
    RankResult rank;
    rank.total = static_cast<std::int64_t>(results.size());
    // An app id that is absent or not a plain integer only leaves ourRank unset; the total and the
    // leading apps are still filled in.
    if (const auto ours = ourAppStoreId ? numbers::parseStrictInteger(*ourAppStoreId) : std::nullopt) {
        const auto found = std::find_if(results.begin(), results.end(),
                                        [&](const ITunesRankedApp& r) { return r.trackId == *ours; });
        if (found != results.end())
            rank.ourRank = static_cast<std::int64_t>(found - results.begin()) + 1;
    }
    // With fewer than ten results the mean is taken over those there are: two apps with 13.5 and 0
    // give 6.75 + 0 = 6.75.
    const auto leading = std::min<std::size_t>(results.size(), 10);
    // Returns before a mean is set, so an empty result list is not recorded as a measured strength
    // of 0.
    if (leading == 0)
        return rank;
    // Each share is divided first, so ten finite values never add up past the largest double.
    double mean = 0;
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < leading; ++i) {
        mean += authority(results[i]) / static_cast<double>(leading);
        ids.push_back(std::to_string(results[i].trackId));
    }
    rank.top10Authority = mean;
    rank.top10Ids = text::joined(ids, ",");
    return rank;
}

}  // namespace vantrel
