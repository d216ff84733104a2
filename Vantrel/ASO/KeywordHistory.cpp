/*
 * Turns a keyword's snapshots into chart points, trends and display texts. The three point
 * functions share one helper and differ only in the value they pick from a snapshot; their sorted
 * output is what the trend relies on. The card and cell texts read single snapshots directly,
 * without going through the points.
 */
#include "Vantrel/ASO/KeywordHistory.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

#include "Core/Foundation/DateText.hpp"
#include "Vantrel/ASO/KeywordRowTexts.hpp"

namespace vantrel::app::aso {

namespace {

using ValueOf = std::function<std::optional<std::int64_t>(const KeywordSnapshot&)>;

// Keeps the snapshots for which valueOf gives a value and orders them by time. The input may come
// in any order, and an empty one gives an empty series.
std::vector<SnapshotPoint> series(const std::vector<KeywordSnapshot>& snapshots, const ValueOf& valueOf) {
    std::vector<SnapshotPoint> points;
    for (const auto& snapshot : snapshots)
        if (const auto value = valueOf(snapshot))
            points.push_back({snapshot.id, snapshot.capturedAt, *value});
    // A stable sort, so points with equal times keep their input order and the last point, which
    // the trend reads, is predictable.
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return a.date < b.date; });
    return points;
}

}  // namespace

std::vector<SnapshotPoint> rankPoints(const std::vector<KeywordSnapshot>& snapshots) {
    return series(snapshots, [](const KeywordSnapshot& s) { return s.ourRank; });
}

std::vector<SnapshotPoint> popularityPoints(const std::vector<KeywordSnapshot>& snapshots) {
    return series(snapshots, [](const KeywordSnapshot& s) -> std::optional<std::int64_t> {
        if (!s.autocompleteRank)
            return std::nullopt;
        // Stored from 0, plotted from 1: a stored 0 becomes 1.
        return *s.autocompleteRank + 1;
    });
}

std::vector<SnapshotPoint> authorityPoints(const std::vector<KeywordSnapshot>& snapshots) {
    return series(snapshots, [](const KeywordSnapshot& s) -> std::optional<std::int64_t> {
        // llround has no defined result for NaN or infinity, so such means are left out like
        // missing ones.
        if (!s.top10AuthorityMean || !std::isfinite(*s.top10AuthorityMean))
            return std::nullopt;
        return static_cast<std::int64_t>(std::llround(*s.top10AuthorityMean));
    });
}

std::vector<KeywordSnapshot> newestFirst(const std::vector<KeywordSnapshot>& snapshots) {
    auto sorted = snapshots;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.capturedAt > b.capturedAt; });
    return sorted;
}

// Compares only the last two points, so they must come oldest first. Ranks 20, 12, 9 with
// lowerIsBetter give a delta of 9 - 12 = -3, the label "−3" and the direction better.
Trend trend(const std::vector<SnapshotPoint>& points, bool lowerIsBetter) {
    if (points.size() < 2)
        return {QStringLiteral("first"), TrendDirection::flat};
    const std::int64_t delta = points.back().value - points[points.size() - 2].value;
    if (delta == 0)
        return {QStringLiteral("no change"), TrendDirection::flat};
    // The sign follows the number, not the judgement: a rank that rises from 9 to 12 reads "+3"
    // and is worse. The absolute value keeps a second minus sign out of the label.
    const QString label = (delta > 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) +
                          QString::number(static_cast<long long>(std::llabs(delta)));
    const bool better = lowerIsBetter ? delta < 0 : delta > 0;
    return {label, better ? TrendDirection::better : TrendDirection::worse};
}

const char* trendSymbol(TrendDirection direction) {
    switch (direction) {
        case TrendDirection::better:
            return "arrow.up.right";
        case TrendDirection::worse:
            return "arrow.down.right";
        case TrendDirection::flat:
            return "minus";
    }
    // Reached only by a value outside the enumerators; it is drawn as flat.
    return "minus";
}

std::int64_t rankAxisTop(const std::vector<SnapshotPoint>& points) {
    // Starting at 1 gives an empty series a usable axis.
    std::int64_t top = 1;
    for (const auto& point : points)
        top = std::max(top, point.value);
    return top < 2 ? 1 : top;
}

QString oneDecimal(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return QString::fromLatin1(buffer);
}

QString trackingLine(const TrackedKeyword& keyword, std::size_t count) {
    // arg binds to the middle literal alone, before the parts are joined, so the date text is
    // never searched for placeholders. A count of 0 takes the plural: "0 snapshots".
    return QStringLiteral("Tracking since ") + QString::fromStdString(dates::mediumDate(keyword.createdAt)) +
           QStringLiteral(" · %1 snapshot").arg(count) + (count == 1 ? QString() : QStringLiteral("s"));
}

QString rankCardText(const std::optional<KeywordSnapshot>& latest) {
    if (!latest || !latest->ourRank)
        return emDash;
    // Our rank is shown as stored, unlike the autocomplete rank below, which needs 1 added.
    return QStringLiteral("#%1").arg(*latest->ourRank);
}

QString popularityCardText(const std::optional<KeywordSnapshot>& latest) {
    if (!latest || !latest->autocompleteRank)
        return emDash;
    return QStringLiteral("#%1").arg(*latest->autocompleteRank + 1);
}

QString authorityCardText(const std::optional<KeywordSnapshot>& latest) {
    if (!latest || !latest->top10AuthorityMean)
        return emDash;
    // The card keeps a decimal that the chart rounds away: a mean of 42.46 reads "42.5" here and
    // is plotted as 42.
    return oneDecimal(*latest->top10AuthorityMean);
}

QString capturedCell(const KeywordSnapshot& snapshot) {
    return QString::fromStdString(dates::mediumDateShortTime(snapshot.capturedAt));
}

QString rankCell(const KeywordSnapshot& snapshot) {
    // The snapshot converts to a filled optional, so a dash here means that it holds no rank.
    return rankCardText(snapshot);
}

QString popularityCell(const KeywordSnapshot& snapshot) {
    // Needs both rank and total: a stored rank of 0 with a total of 8 gives "#1 of 8".
    if (snapshot.autocompleteRank && snapshot.autocompleteTotal)
        return QStringLiteral("#%1 of %2")
            .arg(*snapshot.autocompleteRank + 1)
            .arg(*snapshot.autocompleteTotal);
    return QStringLiteral("off-chart");
}

QString authorityCell(const KeywordSnapshot& snapshot) {
    return authorityCardText(snapshot);
}

}  // namespace vantrel::app::aso
