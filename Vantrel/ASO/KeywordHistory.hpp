// Vantrel/ASO/KeywordHistory.hpp
//
// What a keyword's history page shows: the three series over time (our rank, the popularity rank
// shown from 1, and the top-ten authority rounded half away from zero), each oldest first, the
// snapshots newest first, the change between the last two values of a series, the rank axis's top,
// and the page's texts. Snapshots missing a series' value are left out of that series.
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QString>

#include "Core/Foundation/Time.hpp"
#include "Core/Tracking/KeywordSnapshot.hpp"
#include "Core/Tracking/TrackedKeyword.hpp"

namespace vantrel::app::aso {

struct SnapshotPoint {
    std::string id;
    TimePoint date{};
    std::int64_t value = 0;
    friend bool operator==(const SnapshotPoint&, const SnapshotPoint&) = default;
};

enum class TrendDirection { better, worse, flat };

struct Trend {
    QString label;
    TrendDirection direction = TrendDirection::flat;
    friend bool operator==(const Trend&, const Trend&) = default;
};

std::vector<SnapshotPoint> rankPoints(const std::vector<KeywordSnapshot>& snapshots);
std::vector<SnapshotPoint> popularityPoints(const std::vector<KeywordSnapshot>& snapshots);
std::vector<SnapshotPoint> authorityPoints(const std::vector<KeywordSnapshot>& snapshots);
std::vector<KeywordSnapshot> newestFirst(const std::vector<KeywordSnapshot>& snapshots);

// "first" under two values, "no change", or "+3" / "−3" (U+2212) with its direction.
Trend trend(const std::vector<SnapshotPoint>& series, bool lowerIsBetter);
const char* trendSymbol(TrendDirection direction);
// The largest plotted value, but 1 when that is below 2.
std::int64_t rankAxisTop(const std::vector<SnapshotPoint>& series);

// "Tracking since Mar 5, 2026 · 12 snapshots"
QString trackingLine(const TrackedKeyword& keyword, std::size_t snapshotCount);
QString rankCardText(const std::optional<KeywordSnapshot>& latest);
QString popularityCardText(const std::optional<KeywordSnapshot>& latest);
QString authorityCardText(const std::optional<KeywordSnapshot>& latest);
// One decimal, always with a point.
QString oneDecimal(double value);

// The history table's cells.
QString capturedCell(const KeywordSnapshot& snapshot);
QString rankCell(const KeywordSnapshot& snapshot);
QString popularityCell(const KeywordSnapshot& snapshot);
QString authorityCell(const KeywordSnapshot& snapshot);

}  // namespace vantrel::app::aso
