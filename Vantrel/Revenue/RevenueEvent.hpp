// Vantrel/Revenue/RevenueEvent.hpp
//
// The marks shown beside an app's revenue: its successful metadata pushes (one per push run, or one
// per row without a run id), moves of 5 positions or more of a tracked keyword's rank (at most one per
// keyword and local calendar day), and the first push for each version after the window's earliest
// one. Built from the app's stored records, all events sorted by date with a stable sort (pushes,
// then rank moves, then versions on equal dates). Nothing is fetched or written.
//
// The window of a run of day results runs from the start of its first day to the end of its last
// day, both included.
//
// Thread-safety: pure functions over values.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Foundation/Time.hpp"
#include "Core/Metadata/PushHistoryEntry.hpp"
#include "Core/Tracking/KeywordSnapshot.hpp"

namespace vantrel::app {

struct RevenueEvent {
    enum class Kind { metadataPush, keywordShift, versionLive };

    std::string id;  // fresh on every build
    TimePoint date;
    Kind kind = Kind::metadataPush;
    std::string title;
    std::optional<std::string> summary;
    friend bool operator==(const RevenueEvent&, const RevenueEvent&) = default;

    struct Window {
        TimePoint lower;
        TimePoint upper;
        bool contains(TimePoint time) const { return lower <= time && time <= upper; }
    };
    struct KeywordHistory {
        std::string term;
        std::vector<KeywordSnapshot> snapshots;  // any order
    };

    static constexpr std::int64_t shiftThreshold = 5;

    static std::string kindName(Kind kind);
    static std::optional<Kind> kindNamed(std::string_view name);

    // From the start of the first day to the last instant of the last day (Los Angeles days).
    static Window windowOfDays(TimePoint firstDay, TimePoint lastDay);

    static std::vector<RevenueEvent> build(const std::vector<PushHistoryEntry>& pushes,
                                           const std::vector<KeywordHistory>& keywords, const Window& window);
    static std::vector<RevenueEvent> pushEvents(const std::vector<PushHistoryEntry>& pushes,
                                                const Window& window);
    static std::vector<RevenueEvent> keywordShiftEvents(const std::vector<KeywordHistory>& keywords,
                                                        const Window& window);
    static std::vector<RevenueEvent> versionLiveEvents(const std::vector<PushHistoryEntry>& pushes,
                                                       const Window& window);

    static std::string pushTitle(std::size_t localeCount, std::size_t fieldCount);
    static std::string pushSummary(const std::optional<std::string>& version,
                                   const std::set<std::string>& locales, const std::set<std::string>& fields);
    static std::string shiftSummary(const std::string& term, std::int64_t from, std::int64_t to);
};

}  // namespace vantrel::app
