// Push sessions: grouping, order and every derived value, as one table of histories.
#include <gtest/gtest.h>

#include "Vantrel/History/PushSession.hpp"

namespace vantrel::app {
namespace {

using namespace std::chrono;

// A whole second, so that millisecond offsets show plainly which second a row falls in: 200 and
// 900 share this one, and 1100 falls in the next.
const TimePoint second0 = TimePoint(seconds(1'700'000'000));

// One row of a test history, set up field by field.
struct Row {
    // A row that sets no time sits exactly at second0, so such rows share a second unless a case
    // moves them.
    milliseconds at_{0};
    std::string locale_ = "en-US";
    std::string field_ = "name";
    bool success_ = true;
    // These stay absent unless set. Absence matters: a row with no session id is grouped by second
    // and version, and an empty version is not the same as none.
    std::optional<std::string> sessionId_, version_, platform_, state_, error_;
    std::string current_;

    // Each setter assigns and then returns the row itself through the comma operator, so that
    // calls can be chained inside the table.
    Row& at(milliseconds v) { return at_ = v, *this; }
    Row& locale(std::string v) { return locale_ = std::move(v), *this; }
    Row& field(std::string v) { return field_ = std::move(v), *this; }
    Row& success(bool v) { return success_ = v, *this; }
    Row& sessionId(std::string v) { return sessionId_ = std::move(v), *this; }
    Row& version(std::string v) { return version_ = std::move(v), *this; }
    Row& platform(std::string v) { return platform_ = std::move(v), *this; }
    Row& state(std::string v) { return state_ = std::move(v), *this; }
    Row& error(std::string v) { return error_ = std::move(v), *this; }
    Row& current(std::string v) { return current_ = std::move(v), *this; }
};

std::vector<PushHistoryEntry> rows(const std::vector<Row>& specs) {
    std::vector<PushHistoryEntry> out;
    std::int64_t id = 1;
    for (const auto& spec : specs) {
        PushHistoryEntry entry(second0 + spec.at_, spec.locale_, FieldType::name, "before", spec.current_,
                               spec.success_, spec.error_, spec.sessionId_, spec.version_, spec.platform_,
                               spec.state_, std::string("app-1"));
        // The constructor takes a FieldType, so a placeholder goes in first and the case's own
        // field text replaces it here.
        entry.fieldType = spec.field_;
        // Ids run from 1 in input order, which lets a case tell which input row ended up in which
        // session.
        entry.persistentID = id++;
        out.push_back(entry);
    }
    return out;
}

// The two ids differ in their last digit alone and are written in lower case, while a session's id
// shows them in upper case.
const std::string runA = "0a1b2c3d-0000-4000-8000-00000000000a";
const std::string runB = "0a1b2c3d-0000-4000-8000-00000000000b";

// The sizes are rows per session. The check is optional and does nothing by default, for cases
// where the grouping alone is the point.
struct Case {
    const char* name;
    std::vector<Row> history;
    std::vector<std::size_t> sessionSizes;  // latest first
    std::function<void(const std::vector<PushSession>&)> check = [](const auto&) {};
};

class PushSessionCases : public ::testing::TestWithParam<Case> {};

// Comparing the sizes covers both the grouping and the order of the sessions; the case's own check
// then looks at the derived values.
TEST_P(PushSessionCases, GroupsAndDerives) {
    const auto sessions = PushSession::sessions(rows(GetParam().history));
    std::vector<std::size_t> sizes;
    for (const auto& session : sessions)
        sizes.push_back(session.entries.size());
    EXPECT_EQ(sizes, GetParam().sessionSizes) << GetParam().name;
    GetParam().check(sessions);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PushSessionCases,
    ::testing::Values(
        Case{"one id over minutes",
             {Row().at(minutes(0)).sessionId(runA), Row().at(minutes(7)).sessionId(runA),
              Row().at(minutes(3)).sessionId(runA)},
             {3},
             [](const auto& s) {
                 // The rows come at minutes 0, 7 and 3, so the latest time is the maximum and not
                 // that of the last row.
                 EXPECT_EQ(s[0].latestTimestamp(), second0 + minutes(7));
                 EXPECT_EQ(s[0].id, "sid:0A1B2C3D-0000-4000-8000-00000000000A");
             }},
        Case{"0.2 s and 0.9 s in one second, one version",
             {Row().at(milliseconds(200)).version("2.1"), Row().at(milliseconds(900)).version("2.1")},
             {2},
             [](const auto& s) { EXPECT_EQ(s[0].id, "ts:1700000000:2.1"); }},
        Case{"same second, two versions",
             {Row().at(milliseconds(200)).version("2.1"), Row().at(milliseconds(900)).version("2.2")},
             {1, 1}},
        Case{"0.9 s then 0.1 s of the next second",
             {Row().at(milliseconds(900)), Row().at(milliseconds(1100))},
             {1, 1},
             [](const auto& s) {
                 // 1,100 ms falls in second 1700000001. The two rows are just 0.2 s apart but lie
                 // on both sides of a second's boundary, so they are separate sessions. With no
                 // version the key ends in its colon.
                 EXPECT_EQ(s[0].id, "ts:1700000001:");
                 EXPECT_EQ(s[1].id, "ts:1700000000:");
             }},
        Case{"an id beside none in one second",
             {Row().at(milliseconds(100)).sessionId(runA), Row().at(milliseconds(200))},
             {1, 1}},
        Case{"latest first; equal latest keep input order",
             {Row().at(minutes(1)).sessionId(runA), Row().at(minutes(5)).sessionId(runB),
              Row().at(minutes(1)).version("1.0")},
             {1, 1, 1},
             [](const auto& s) {
                 EXPECT_EQ(s[0].id.substr(0, 4), "sid:");
                 // Input row 2, at minute 5, comes first. Rows 1 and 3 tie at minute 1 and keep
                 // their input order, whether they are keyed by session id or by second and
                 // version.
                 EXPECT_EQ(s[0].entries[0].persistentID, 2);
                 EXPECT_EQ(s[1].entries[0].persistentID, 1);
                 EXPECT_EQ(s[2].entries[0].persistentID, 3);
             }},
        Case{"outcomes",
             {Row().success(true).sessionId(runA), Row().success(true).sessionId(runA),
              Row().at(minutes(-1)).success(false).sessionId(runB),
              Row().at(minutes(-2)).success(true).version("1"),
              Row().at(minutes(-2)).success(false).version("1")},
             {2, 1, 2},
             [](const auto& s) {
                 EXPECT_EQ(s[0].outcome(), PushSession::Outcome::succeeded);
                 EXPECT_EQ(s[1].outcome(), PushSession::Outcome::failed);
                 // These two rows have no session id but share second and version, so they form
                 // one session with one success and one failure.
                 EXPECT_EQ(s[2].outcome(), PushSession::Outcome::mixed);
                 // A session without entries has no failure and counts as succeeded, and its
                 // latest time falls back to distantPast.
                 EXPECT_EQ(PushSession{}.outcome(), PushSession::Outcome::succeeded);
                 EXPECT_EQ(PushSession{}.latestTimestamp(), distantPast);
             }},
        Case{"summaries",
             {Row().locale("fr-FR").field("name").sessionId(runA),
              Row().locale("de-DE").field("name").sessionId(runA),
              Row().locale("en-US").field("keywords").sessionId(runA),
              Row().locale("ja").field("name").sessionId(runA),
              Row().locale("ja").field("name").sessionId(runA)},
             {5},
             [](const auto& s) {
                 // The distinct locales in order are de-DE, en-US, fr-FR and ja. Two are shown and
                 // the other two counted; the repeated ja counts once, and en-US gets no special
                 // place here.
                 EXPECT_EQ(s[0].localeSummary(), "de-DE, en-US +2");
                 // The first number counts rows, repeats included, and the second counts distinct
                 // fields, here name and keywords.
                 EXPECT_EQ(s[0].fieldSummary(), "5 fields · 2 types");
                 // Three distinct locales are still listed in full, with no remainder.
                 PushSession three{"x", rows({Row().locale("fr-FR"), Row().locale("de-DE"),
                                              Row().locale("fr-FR"), Row().locale("en-US")})};
                 EXPECT_EQ(three.localeSummary(), "de-DE, en-US, fr-FR");
                 // With a single field type the part about types is dropped, and one row takes the
                 // singular.
                 EXPECT_EQ(PushSession({"x", rows({Row()})}).fieldSummary(), "1 field");
                 EXPECT_EQ(PushSession({"x", rows({Row(), Row()})}).fieldSummary(), "2 fields");
             }},
        Case{
            "labels and version",
            {Row().sessionId(runA), Row().sessionId(runA).platform("TV_OS"),
             Row().sessionId(runA).version("").state("editable"), Row().sessionId(runA).version("3.0")},
            {4},
            [](const auto& s) {
                // The platform comes from the second row and the state from the third, so the
                // label can combine values of different rows.
                EXPECT_EQ(s[0].platformStateLabel(), "tvOS · Next version");
                // The third row's empty version is found before the fourth row's 3.0 and wins.
                EXPECT_EQ(s[0].versionString(), "");  // an empty version counts as present
                // A platform without a state gives no label at all, not half of one.
                EXPECT_EQ(PushSession({"x", rows({Row().platform("IOS")})}).platformStateLabel(),
                          std::nullopt);
                // A platform without a display name of its own is shown as its raw text.
                EXPECT_EQ(
                    PushSession({"x", rows({Row().platform("WATCH_OS").state("live")})}).platformStateLabel(),
                    "WATCH_OS · Live");
                EXPECT_EQ(PushSession({"x", rows({Row()})}).versionString(), std::nullopt);
                EXPECT_EQ(PushSession::platformLabel("MAC_OS"), "macOS");
                EXPECT_EQ(PushSession::platformLabel("VISION_OS"), "visionOS");
            }},
        Case{"search",
             {Row().field("keywords").version("9.9.9").platform("IOS").current("Zürich notes"),
              Row().at(minutes(-1)).success(false).version("1").error("Rate LIMIT hit")},
             {1, 1},
             [](const auto& s) {
                 EXPECT_TRUE(s[0].matches("KEYWORDS"));
                 // Ignoring case has to work beyond ASCII, since Ü must match ü.
                 EXPECT_TRUE(s[0].matches("ZÜRICH"));
                 EXPECT_TRUE(s[0].matches("en-us"));
                 // The version and the platform are set on this row but are not searched, so
                 // neither text finds the session.
                 EXPECT_FALSE(s[0].matches("9.9.9"));
                 EXPECT_FALSE(s[0].matches("ios"));
                 EXPECT_TRUE(s[1].matches("rate limit"));
                 // The error text belongs to the other session, so a match there doesn't carry
                 // over.
                 EXPECT_FALSE(s[0].matches("rate"));
             }},
        Case{"en-US first, then locales, then fields",
             {Row().locale("fr-FR").field("name").sessionId(runA),
              Row().locale("en-US").field("subtitle").sessionId(runA),
              Row().locale("de-DE").field("keywords").sessionId(runA),
              Row().locale("en-US").field("description").sessionId(runA),
              Row().locale("de-DE").field("description").sessionId(runA),
              Row().locale("ar-SA").field("name").sessionId(runA)},
             {6},
             [](const auto& s) {
                 std::vector<std::string> order;
                 // Unlike the locale summary, this order puts en-US ahead of the alphabetical
                 // locales. Fields are then sorted by name within each locale.
                 for (const auto& entry : s[0].sortedEntries())
                     order.push_back(entry.locale + "/" + entry.fieldType);
                 EXPECT_EQ(order,
                           (std::vector<std::string>{"en-US/description", "en-US/subtitle", "ar-SA/name",
                                                     "de-DE/description", "de-DE/keywords", "fr-FR/name"}));
             }},
        Case{"empty history", {}, {}}));

TEST(PushSession, KeyBefore1970TruncatesTowardZero) {
    // The time is 1.5 seconds before the epoch. Cutting toward zero gives -1, where rounding down
    // would give -2 and so a different key.
    PushHistoryEntry entry(TimePoint(milliseconds(-1500)), "en-US", FieldType::name, "", "", true,
                           std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                           std::nullopt);
    EXPECT_EQ(PushSession::groupingKey(entry), "ts:-1:");
}

}  // namespace
}  // namespace vantrel::app
