/*
 * Works out the ASO tab's default storefront, keyword order and texts from its arguments alone, so
 * it needs neither a store nor a widget. The order is built in steps: entries are gathered into
 * groups by lower-cased term, the groups are sorted, then each group's members are sorted and
 * their indices joined. The texts share one helper for singular and plural.
 */
#include "Vantrel/ASO/ASOTabRules.hpp"

#include <algorithm>
#include <map>
#include <optional>

#include "Core/Foundation/Text.hpp"
#include "Core/PublicStore/AppleStorefront.hpp"

namespace vantrel::app::aso {

namespace {

// Empty pieces are dropped, so "en--US" gives the two pieces "en" and "US", and a text of
// separators alone gives none.
std::vector<std::string> nonEmptyPieces(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    for (const auto piece : text::split(text, separator))
        if (!piece.empty())
            pieces.emplace_back(piece);
    return pieces;
}

QString plural(int count, const char* one, const char* many) {
    return QString::number(count) + QLatin1Char(' ') + QString::fromUtf8(count == 1 ? one : many);
}

// The entries of one term across storefronts, as indices into the caller's list. newestCreation
// starts at the smallest time so that the first std::max takes the entry's own time.
struct Group {
    std::vector<std::size_t> members;
    std::optional<TimePoint> latestCapture;
    TimePoint newestCreation = TimePoint::min();
};

// A strict ordering, as std::stable_sort requires: two groups with equal times return false both
// ways and so count as equal. Creation times decide only when neither group has a capture.
bool groupComesFirst(const Group& a, const Group& b) {
    if (a.latestCapture.has_value() != b.latestCapture.has_value())
        return a.latestCapture.has_value();
    if (a.latestCapture)
        return *a.latestCapture > *b.latestCapture;
    return a.newestCreation > b.newestCreation;
}

}  // namespace

std::string defaultCountry(const std::string& sourceLocale) {
    const auto pieces = nonEmptyPieces(sourceLocale, '-');
    if (pieces.size() != 2)
        return "us";
    // Lower-cased before the look-up because the map is searched by lower-case code: "fr-CA" asks
    // for "ca".
    const std::string region = text::lowercased(pieces[1]);
    return AppleStorefront::map().count(region) ? region : "us";
}

QString trackedCountLine(std::size_t count) {
    if (count == 0)
        return QStringLiteral("Nothing tracked yet — add keywords you want to monitor.");
    if (count == 1)
        return QStringLiteral("1 keyword tracked");
    return QString::number(count) + QStringLiteral(" keywords tracked");
}

// With entry 0 "Photo" in us captured on day 5, entry 1 "photo" in de on day 3 and entry 2 "video"
// on day 4, the photo group takes day 5 and goes first; de precedes us inside it, so the result is
// 1, 0, 2.
std::vector<std::size_t> sortedKeywords(const std::vector<KeywordEntry>& entries) {
    std::map<std::string, Group> byTerm;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& entry = entries[i];
        auto& group = byTerm[text::lowercased(entry.keyword.term)];
        group.members.push_back(i);
        if (entry.latest && (!group.latestCapture || *group.latestCapture < entry.latest->capturedAt))
            group.latestCapture = entry.latest->capturedAt;
        group.newestCreation = std::max(group.newestCreation, entry.keyword.createdAt);
    }
    std::vector<Group> groups;
    groups.reserve(byTerm.size());
    for (auto& [term, group] : byTerm)
        groups.push_back(std::move(group));
    // Stable, so groups that tie keep the map's order, which is by lower-cased term.
    std::stable_sort(groups.begin(), groups.end(), groupComesFirst);
    std::vector<std::size_t> order;
    order.reserve(entries.size());
    for (auto& group : groups) {
        std::stable_sort(group.members.begin(), group.members.end(), [&](std::size_t a, std::size_t b) {
            return entries[a].keyword.country < entries[b].keyword.country;
        });
        order.insert(order.end(), group.members.begin(), group.members.end());
    }
    return order;
}

// Updated 3, failed 1, skipped 2 and leftStale 4 give "Refreshed 3, 1 failed.", then the early
// stop with 4 keywords left stale, then "2 already fresh, skipped.".
QString refreshSummary(int updated, int failed, int skipped, int leftStale) {
    if (updated == 0 && failed == 0 && skipped >= 1)
        return QStringLiteral("All ") + plural(skipped, "keyword", "keywords") +
               QStringLiteral(" already fresh — nothing to do.");
    QString summary =
        failed > 0 ? QStringLiteral("Refreshed %1, %2 failed.").arg(updated).arg(failed)
                   : QStringLiteral("Refreshed ") + plural(updated, "keyword", "keywords") + QLatin1Char('.');
    if (leftStale > 0)
        summary += QStringLiteral(" Stopped early because the App Store could not be reached; ") +
                   plural(leftStale, "keyword", "keywords") + QStringLiteral(" left stale.");
    if (skipped > 0)
        summary += QStringLiteral(" %1 already fresh, skipped.").arg(skipped);
    return summary;
}

// The term is appended after the numbers are filled in, so a "%1" inside a term is not taken for a
// placeholder.
QString refreshProgressLine(int completed, int total, const QString& term) {
    return QStringLiteral("%1/%2 · refreshing ").arg(completed).arg(total) + term;
}

QString autoRefreshStartLine(int count) {
    return QStringLiteral("Auto-refreshing ") + plural(count, "stale keyword", "stale keywords") +
           QStringLiteral("…");
}

QString autoRefreshProgressLine(int index, int count, const QString& term) {
    return QStringLiteral("Auto-refresh %1/%2 · ").arg(index).arg(count) + term;
}

QString popularityUnreadLine() {
    return QStringLiteral(
        "Popularity could not be read: the App Store's search hints did not answer, so only ranks were "
        "stored.");
}

QString popularityUnreadNote() {
    return QStringLiteral(" · popularity could not be read");
}

QString csvFileName(const std::string& slug, bool includeAllSnapshots) {
    return QString::fromStdString(slug) +
           (includeAllSnapshots ? QStringLiteral("-aso-history.csv") : QStringLiteral("-aso-latest.csv"));
}

}  // namespace vantrel::app::aso
