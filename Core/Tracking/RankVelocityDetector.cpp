/*
 * Compares an app's rank at the two ends of a time window and turns a large enough change into a
 * worded alert. detect filters and sorts its own copy of the snapshots, then reads only the first
 * and last ranks. detectAll runs it for each keyword and orders the alerts it gets.
 */
#include "Core/Tracking/RankVelocityDetector.hpp"

#include <algorithm>

#include "Core/Foundation/Crypto.hpp"

namespace vantrel {

std::optional<RankVelocityDetector::Alert> RankVelocityDetector::detect(
    const std::string& keywordTerm, std::vector<KeywordSnapshot> snapshots, double window, TimePoint now) {
    const auto cutoff =
        now - std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double>(window));
    // A search that returned nothing says nothing of the rank: it is no fall out of the results.
    std::erase_if(snapshots, [&](const KeywordSnapshot& s) {
        return s.capturedAt < cutoff || s.totalSearchResults == 0;
    });
    // One remaining snapshot would be both ends of the comparison, so no move could be measured.
    if (snapshots.size() < 2)
        return std::nullopt;
    std::stable_sort(
        snapshots.begin(), snapshots.end(),
        [](const KeywordSnapshot& a, const KeywordSnapshot& b) { return a.capturedAt < b.capturedAt; });
    // Ranks between the two ends are ignored: 10, 40, 12 compares 10 with 12 and gives no alert.
    const auto first = snapshots.front().ourRank;
    const auto last = snapshots.back().ourRank;
    const auto text = [](std::int64_t n) { return std::to_string(n); };

    // The neutral severity is a placeholder: every path that returns the alert sets warning or win
    // first.
    Alert alert{crypto::uuidV4(), keywordTerm, Severity::neutral, {}, {}};
    if (!first && !last)
        return std::nullopt;
    if (!first) {
        alert.severity = Severity::win;
        alert.summary = "Now ranking at #" + text(*last);
        alert.detail =
            "Earlier this period the term was off-chart for our app. Whatever changed is helping \u2014 keep "
            "it.";
    } else if (!last) {
        alert.severity = Severity::warning;
        alert.summary = "Fell out of the top 200";
        alert.detail = "Was at #" + text(*first) +
                       ", now no longer ranking. Look at competitor moves or recent metadata changes.";
    } else if (*last - *first >= 5) {
        // A larger number is a worse rank, so 10 to 15 gives 5 and warns, while 10 to 14 gives 4
        // and stays silent.
        alert.severity = Severity::warning;
        alert.summary = "Rank dropped " + text(*last - *first) + " spots";
        alert.detail =
            "Was at #" + text(*first) + ", now at #" + text(*last) +
            ". A 5+ position drop is rare without a metadata or competitor shift \u2014 investigate.";
    } else if (*last - *first <= -5) {
        alert.severity = Severity::win;
        alert.summary = "Rank climbed " + text(*first - *last) + " spots";
        alert.detail = "From #" + text(*first) + " to #" + text(*last) +
                       ". Big move; figure out what triggered it so you can repeat the pattern.";
    } else {
        return std::nullopt;
    }
    return alert;
}

std::vector<RankVelocityDetector::Alert> RankVelocityDetector::detectAll(
    const std::vector<KeywordHistory>& keywords, double window, TimePoint now) {
    std::vector<Alert> alerts;
    for (const auto& keyword : keywords)
        if (auto alert = detect(keyword.term, keyword.snapshots, window, now))
            alerts.push_back(std::move(*alert));
    // detect returns only warnings and wins, so when severities differ exactly one is a warning,
    // and it goes first.
    std::stable_sort(alerts.begin(), alerts.end(), [](const Alert& a, const Alert& b) {
        if (a.severity != b.severity)
            return a.severity == Severity::warning;
        return a.keywordTerm < b.keywordTerm;  // UTF-8 byte order is code point order
    });
    return alerts;
}

}  // namespace vantrel
