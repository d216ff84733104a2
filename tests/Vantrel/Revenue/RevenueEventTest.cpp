/*
 * Checks how push history and keyword ranks become the dated events of the revenue chart, and how
 * those events are worded. Two small builders make push entries and rank snapshots, and a shared
 * window of 1 to 7 March 2026 limits what counts. The tests hand both to the static functions of
 * RevenueEvent, first one kind of event at a time, then through `build`, which merges the kinds
 * and fixes their order.
 */
#include "Vantrel/Revenue/RevenueEvent.hpp"

#include <gtest/gtest.h>

#include "Core/Revenue/PacificDays.hpp"
#include "tests/Vantrel/Revenue/RevenueTestRows.hpp"

namespace vantrel::app {
namespace {

using namespace std::chrono_literals;
using testing::march;
using Kind = RevenueEvent::Kind;

// The defaults make a successful push for version 2.3, so a test states only what it varies.
// Entries with the same session form one run; an entry with std::nullopt stands as a run of its
// own.
PushHistoryEntry push(TimePoint at, std::string locale, FieldType field, std::optional<std::string> session,
                      std::optional<std::string> version = "2.3", bool success = true) {
    return PushHistoryEntry(at, std::move(locale), field, "", "", success, std::nullopt, std::move(session),
                            std::move(version), std::nullopt, std::nullopt, std::nullopt);
}

KeywordSnapshot snapshot(TimePoint at, std::optional<std::int64_t> rank) {
    KeywordSnapshot value;
    value.capturedAt = at;
    value.ourRank = rank;
    return value;
}

// Both days belong to the window. Los Angeles changes its clocks on 8 March 2026, so these seven
// days have 24 hours each and adding hours to march(7) stays on the local clock.
const RevenueEvent::Window window = RevenueEvent::windowOfDays(march(1), march(7));

// Keeps the order of the events, so a comparison of titles also checks how they are sorted.
std::vector<std::string> titles(const std::vector<RevenueEvent>& events) {
    std::vector<std::string> result;
    for (const auto& event : events)
        result.push_back(event.title);
    return result;
}

// The window is half open: the first instant of 1 March is in, the first instant of 8 March is
// out.
TEST(RevenueEventTest, TheWindowEndsAtTheEndOfItsLastDay) {
    EXPECT_TRUE(window.contains(march(1)));
    EXPECT_TRUE(window.contains(march(7) + 23h + 59min));
    EXPECT_FALSE(window.contains(march(8)));
    EXPECT_FALSE(window.contains(march(1) - 1s));
    // Yesterday's push is on the chart, so it is an event.
    const auto events =
        RevenueEvent::build({push(march(7) + 20h, "en-US", FieldType::keywords, std::nullopt)}, {}, window);
    EXPECT_EQ(titles(events), std::vector<std::string>{"Pushed keywords (en-US)"});
}

TEST(RevenueEventTest, APushRunIsOneEventWithItsLocalesAndFields) {
    std::vector<PushHistoryEntry> pushes;
    // Seven locales times two fields make 14 entries under one session. The locales come in
    // reverse alphabetical order, so the sorted summary can't be a copy of the input order.
    for (const char* locale : {"pt-BR", "ko", "ja", "it", "fr-FR", "en-US", "de-DE"})
        for (const auto field : {FieldType::keywords, FieldType::description})
            pushes.push_back(push(march(3) + 1h, locale, field, "run-1"));
    // It has a session of its own, so counting failures would give a second event and break the
    // size check below.
    pushes.push_back(push(march(3), "en-US", FieldType::keywords, "run-2", "", false));  // failed
    const auto events = RevenueEvent::pushEvents(pushes, window);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].title, "Pushed 2 fields \u00B7 7 locales");
    // Four locales are named and the rest counted: 7 - 4 gives "+3". Fields are sorted too, since
    // keywords was pushed before description.
    EXPECT_EQ(events[0].summary,
              "v2.3 \u00B7 Locales: de-DE, en-US, fr-FR, it +3 \u00B7 Fields: description, keywords");
    EXPECT_EQ(events[0].date, march(3) + 1h);
}

TEST(RevenueEventTest, TitlesAndSummaries) {
    // The number of locales is the first argument, yet the title names the fields first: (3, 1)
    // reads "1 field" and "3 locales".
    EXPECT_EQ(RevenueEvent::pushTitle(1, 1), "Pushed 1 field \u00B7 1 locale");
    EXPECT_EQ(RevenueEvent::pushTitle(3, 1), "Pushed 1 field \u00B7 3 locales");
    EXPECT_EQ(RevenueEvent::pushTitle(1, 2), "Pushed 2 fields \u00B7 1 locale");
    EXPECT_EQ(RevenueEvent::pushSummary("", {"en-US"}, {"name"}), "Locales: en-US \u00B7 Fields: name");
    // A smaller rank is better, so 12 to 5 improves by 7, while 5 to 11 drops by 6.
    EXPECT_EQ(RevenueEvent::shiftSummary("photo editor", 12, 5),
              "'photo editor' improved 7 positions \u2014 from #12 to #5.");
    EXPECT_EQ(RevenueEvent::shiftSummary("photo editor", 5, 11),
              "'photo editor' dropped 6 positions \u2014 from #5 to #11.");
    const auto single =
        RevenueEvent::pushEvents({push(march(2), "en-US", FieldType::keywords, std::nullopt, "")}, window);
    EXPECT_EQ(single.at(0).summary, "Against v");
    EXPECT_EQ(RevenueEvent::kindNamed("versionLive"), Kind::versionLive);
    EXPECT_EQ(RevenueEvent::kindNamed("release"), std::nullopt);
}

TEST(RevenueEventTest, RankMovesOfFiveOrMoreOncePerDay) {
    // Only 12 to 5 on 2 March counts. The move from 5 to 11 is large enough but falls on the same
    // day; 11 to 7 is just 4. The missing rank on 4 March breaks the chain, or 7 to 20 would count
    // as 13, and 9 March lies outside the window.
    const RevenueEvent::KeywordHistory photo{
        "photo editor",
        {snapshot(march(2), 12), snapshot(march(1) - 48h, 12), snapshot(march(2) + 1h, 5),
         snapshot(march(2) + 2h, 11), snapshot(march(3), 7), snapshot(march(4), std::nullopt),
         snapshot(march(5), 20), snapshot(march(9), 1)}};
    const auto events = RevenueEvent::keywordShiftEvents({photo}, window);
    EXPECT_EQ(titles(events), (std::vector<std::string>{"'photo editor' \u2191 7 \u00B7 #12 \u2192 #5"}));
    // The two sides of the limit: 10 to 6 moves 4 and gives nothing, 5 to 10 moves exactly 5 and
    // counts, though downwards.
    const RevenueEvent::KeywordHistory small{"b", {snapshot(march(1), 10), snapshot(march(2), 6)}};
    const RevenueEvent::KeywordHistory enough{"c", {snapshot(march(1), 5), snapshot(march(2), 10)}};
    EXPECT_EQ(titles(RevenueEvent::keywordShiftEvents({small, enough}, window)),
              (std::vector<std::string>{"'c' \u2193 5 \u00B7 #5 \u2192 #10"}));
}

TEST(RevenueEventTest, VersionsAfterTheFirstAndTheOrderOnEqualDates) {
    // 2.0 is the first version in the window and so only the baseline; its return on 5 March isn't
    // new either. That leaves 2.1.
    const std::vector<PushHistoryEntry> pushes = {
        push(march(2), "en-US", FieldType::name, std::nullopt, "2.0"),
        push(march(4), "en-US", FieldType::name, std::nullopt, "2.1"),
        push(march(5), "en-US", FieldType::name, std::nullopt, "2.0")};
    const auto versions = RevenueEvent::versionLiveEvents(pushes, window);
    EXPECT_EQ(titles(versions), std::vector<std::string>{"First push for v2.1"});
    EXPECT_EQ(versions[0].summary, "Activity recorded against v2.1 for the first time in this window.");
    // The move from 20 to 2 falls on the same instant as the first push of 2.1, so three kinds
    // share one date. The expected order there is push, keyword, version.
    const RevenueEvent::KeywordHistory keyword{"k", {snapshot(march(3), 20), snapshot(march(4), 2)}};
    const auto all = RevenueEvent::build(pushes, {keyword}, window);
    std::vector<Kind> kinds;
    for (const auto& event : all)
        kinds.push_back(event.kind);
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::metadataPush, Kind::metadataPush, Kind::keywordShift,
                                        Kind::versionLive, Kind::metadataPush}));
    EXPECT_TRUE(RevenueEvent::build({}, {}, window).empty());
}

}  // namespace
}  // namespace vantrel::app
