/*
 * Collects autocomplete suggestions for a list of prefixes and merges them into one ranked list of
 * terms. Prefixes are normalized first, then probed one after another with a pause between them,
 * and the hints gather in a map keyed by the lowercased term. A failed probe is skipped, and its
 * error surfaces only when no probe succeeded. A stop ends the sweep with an exception, and the
 * terms found so far are dropped.
 */
#include "Core/Tracking/AutocompleteSweep.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "Core/Foundation/Cancellation.hpp"
#include "Core/Foundation/Text.hpp"

namespace vantrel {

// A negative, infinite or NaN throttle becomes 0. The sleeper must not be null, since sweep calls
// it without a check.
AutocompleteSweep::AutocompleteSweep(AppleSearchHintsClient client, double throttleSeconds,
                                     std::shared_ptr<const Sleeper> sleeper)
    : client_(std::move(client)),
      throttleSeconds_(std::isfinite(throttleSeconds) && throttleSeconds > 0 ? throttleSeconds : 0),
      sleeper_(std::move(sleeper)) {}

std::vector<std::string> AutocompleteSweep::normalizedPrefixes(const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const auto& prefix : prefixes) {
        auto normalized = text::lowercased(text::trimmedWhiteSpace(prefix));
        // Length is counted in graphemes, so a single accented letter is too short however many
        // bytes it takes. " Photo ", "photo" and "p" together give just "photo", and first
        // appearances keep their order.
        if (text::graphemeCount(normalized) < 2 || !seen.insert(normalized).second)
            continue;
        out.push_back(std::move(normalized));
    }
    return out;
}

std::vector<AutocompleteSweep::DiscoveredTerm> AutocompleteSweep::sweep(
    const std::vector<std::string>& prefixes, const std::string& country, const Progress& progress,
    std::stop_token stop) const {
    const auto normalized = normalizedPrefixes(prefixes);
    if (normalized.empty())
        throw SweepError();
    const auto total = static_cast<std::int64_t>(normalized.size());
    std::map<std::string, DiscoveredTerm> found;
    std::exception_ptr lastError;
    bool anySucceeded = false;
    for (std::size_t i = 0; i < normalized.size(); ++i) {
        const auto& prefix = normalized[i];
        if (progress)
            progress(static_cast<std::int64_t>(i), total, prefix);
        std::vector<AutocompleteSuggestion> hints;
        try {
            hints = client_.suggestions(prefix, country, stop);
        } catch (const std::exception&) {
            lastError = std::current_exception();
            // A stopped request also arrives here as an exception; without this check it would
            // pass for a failed probe and the sweep would go on.
            throwIfCancelled(stop);
            continue;  // no pause after a failed probe
        }
        // An answer without hints counts as a success too, so a sweep that finds nothing returns
        // an empty list instead of an error.
        anySucceeded = true;
        for (const auto& hint : hints) {
            const auto key = text::lowercased(hint.term);
            // Inserts only when the key is new; otherwise the entry found is updated below.
            auto [entry, inserted] = found.try_emplace(key, DiscoveredTerm{key, {prefix}, hint.rank});
            if (inserted)
                continue;
            auto& term = entry->second;
            // Hints that differ only in case share a key, so one prefix can meet a term twice and
            // must be listed once.
            if (std::find(term.prefixesMatched.begin(), term.prefixesMatched.end(), prefix) ==
                term.prefixesMatched.end())
                term.prefixesMatched.push_back(prefix);
            // The lowest rank wins: a term at 4 under one prefix and 2 under another keeps 2.
            term.bestRank = std::min(term.bestRank, hint.rank);
        }
        // There is no pause after the last prefix. A false from the sleeper is taken as a stop.
        if (i + 1 < normalized.size() && !sleeper_->sleep(Seconds(throttleSeconds_), stop))
            throw OperationCancelled{};
    }
    if (progress)
        progress(total, total, "");
    if (!anySucceeded && lastError)
        std::rethrow_exception(lastError);

    std::vector<DiscoveredTerm> terms;
    terms.reserve(found.size());
    for (auto& [key, term] : found)
        terms.push_back(std::move(term));
    // The map yields terms in key order and the sort is stable, so terms equal in probe count and
    // best rank stay in that order and the result is repeatable.
    std::stable_sort(terms.begin(), terms.end(), [](const DiscoveredTerm& a, const DiscoveredTerm& b) {
        if (a.probeCount() != b.probeCount())
            return a.probeCount() > b.probeCount();
        return a.bestRank < b.bestRank;
    });
    return terms;
}

}  // namespace vantrel
