/*
 * Records push runs in a SQLite store inside a temporary folder and reads them back per app,
 * checking which outcomes become rows and what a row keeps. Outcomes go through recordPushRun
 * together with an optional platform context, an app id and a manual clock, and
 * PushHistoryEntry::forApp returns the stored rows in the order they were pushed. Both apps are
 * inserted before each fixture test, so that deleting one can be checked against the other. Field
 * rules share the store and are covered for their defaults and for removal along with their app.
 * Run grouping for rows without a session is tested on entries built in memory.
 */
#include "Core/Metadata/PushHistoryEntry.hpp"

#include <gtest/gtest.h>

#include "Core/Metadata/FieldRule.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

constexpr const char* kAppID = "0d2c8f1e-6a4b-4c3d-9e8f-1a2b3c4d5e6f";
constexpr const char* kOtherAppID = "7f1e2d3c-4b5a-4968-8776-655443322110";

// The extra 250 ms make the timestamp check below fail if the store kept whole seconds only.
const TimePoint kNow = TimePoint(std::chrono::seconds(1'780'000'000)) + std::chrono::milliseconds(250);

ManagedApp app(const std::string& id) {
    ManagedApp managed;
    // The first four characters of the id keep the two slugs apart: notes-0d2c and notes-7f1e.
    managed.id = id;
    managed.slug = "notes-" + id.substr(0, 4);
    managed.displayName = "Notes";
    managed.sourceLocale = "en-US";
    return managed;
}

PushOutcome outcome(const std::string& locale, FieldType field, bool success,
                    std::optional<std::string> message = std::nullopt) {
    // The old text is "before" for every outcome, and the new text names the locale, so a row can
    // be traced to its outcome. The live value and the held-back flag are left at their defaults;
    // tests that need them set them afterwards.
    return {PendingChange(locale, field, "before", "after " + locale, false), success, std::move(message)};
}

class PushHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        store.insert(app(kAppID));
        store.insert(app(kOtherAppID));
    }

    testing::TemporaryFolder temp;
    // The database file lies inside temp, so temp is declared first: it exists before the store
    // opens and is destroyed after the store.
    CoreStore store{temp.path() / "store.sqlite"};
    testing::ManualClock clock{kNow};
};

TEST_F(PushHistoryTest, OneRunSharesItsSessionAndTimeAndKeepsFailuresAsAttempted) {
    PlatformContext mac;
    mac.platform = ASCPlatform::macOS;
    mac.stateClass = AppStoreVersionStateClass::editable;
    mac.versionString = "3.1";
    mac.appStoreState = "PREPARE_FOR_SUBMISSION";
    mac.versionId = "v";

    const auto written = recordPushRun(store,
                                       {outcome("en-US", FieldType::promotionalText, true),
                                        outcome("de-DE", FieldType::releaseNotes, false, "Too long."),
                                        outcome("en-US", FieldType::keywords, true)},
                                       mac, std::string(kAppID), clock);

    const auto rows = PushHistoryEntry::forApp(store, kAppID);
    // Stops the test here if rows are missing, because the lines below index into the vector.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(written.size(), 3u);
    ASSERT_TRUE(rows[0].sessionId.has_value());
    // 36 characters is the length of a UUID in its hyphenated text form.
    EXPECT_EQ(rows[0].sessionId->size(), 36u);
    for (const auto& row : rows) {
        EXPECT_EQ(row.sessionId, rows[0].sessionId);
        EXPECT_EQ(row.timestamp, kNow);
        EXPECT_EQ(row.versionString, "3.1");
        EXPECT_EQ(row.platform, "MAC_OS");
        EXPECT_EQ(row.stateClass, "editable");
        EXPECT_EQ(row.previousValue, "before");
        EXPECT_EQ(row.runKey(), rows[0].runKey());
    }
    // The rows share one timestamp, so time alone cannot order them; they must come back in the
    // order of the outcomes.
    EXPECT_EQ(rows[0].fieldType, "promotionalText");
    EXPECT_EQ(rows[1].fieldType, "releaseNotes");
    EXPECT_EQ(rows[1].fieldTypeValue(), FieldType::releaseNotes);
    // A failed push still gets a row, with its message and the value it tried to set.
    EXPECT_FALSE(rows[1].success);
    EXPECT_EQ(rows[1].errorMessage, "Too long.");
    EXPECT_EQ(rows[1].newValue, "after de-DE");
    EXPECT_FALSE(rows[0].errorMessage.has_value());

    // The clock is not moved between the runs, so the time is no help in telling them apart: the
    // second run needs a session id of its own.
    recordPushRun(store, {outcome("en-US", FieldType::name, true)}, mac, std::string(kAppID), clock);
    const auto again = PushHistoryEntry::forApp(store, kAppID);
    ASSERT_EQ(again.size(), 4u);
    EXPECT_NE(again[3].sessionId, again[0].sessionId);
}

TEST_F(PushHistoryTest, RunWithoutContextLeavesTheContextFieldsAbsent) {
    recordPushRun(store, {outcome("en-US", FieldType::description, true)}, std::nullopt, std::string(kAppID),
                  clock);
    const auto rows = PushHistoryEntry::forApp(store, kAppID);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FALSE(rows[0].versionString || rows[0].platform || rows[0].stateClass);

    // The platform is left unset here, and the row is expected to say IOS, the context's default.
    PlatformContext live;
    live.stateClass = AppStoreVersionStateClass::live;
    live.versionString = "2.0";
    recordPushRun(store, {outcome("en-US", FieldType::description, true)}, live, std::string(kAppID), clock);
    const auto liveRow = PushHistoryEntry::forApp(store, kAppID).back();
    EXPECT_EQ(liveRow.platform, "IOS");
    EXPECT_EQ(liveRow.stateClass, "live");
}

// "Was on ASC" is what the push found there, not the last pull; a field held back was never sent.
TEST_F(PushHistoryTest, RowsKeepTheLiveValueAndLeaveOutHeldBackFields) {
    auto overwritten = outcome("de-DE", FieldType::description, true);
    // A value read from the server during the push takes the place of "before" as the row's
    // previous value.
    overwritten.liveValue = "Von MCP geändert.";
    auto heldBack =
        outcome("de-DE", FieldType::keywords, false, "Changed on App Store Connect since the last pull.");
    heldBack.liveValue = "mcp,edit";
    // This outcome differs from the ordinary failure in the first test, which is kept: marked as
    // changed on the server, it gets no row. Three outcomes therefore give two rows, and the name
    // field moves up to index 1.
    heldBack.changedOnASC = true;

    recordPushRun(store, {overwritten, heldBack, outcome("en-US", FieldType::name, true)}, std::nullopt,
                  std::string(kAppID), clock);

    const auto rows = PushHistoryEntry::forApp(store, kAppID);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].previousValue, "Von MCP geändert.");
    EXPECT_EQ(rows[1].fieldType, "name");
    EXPECT_EQ(rows[1].previousValue, "before");  // no live value read: the last pull's
}

TEST_F(PushHistoryTest, EmptyRunWritesNoRows) {
    EXPECT_TRUE(recordPushRun(store, {}, std::nullopt, std::string(kAppID), clock).empty());
    EXPECT_TRUE(PushHistoryEntry::forApp(store, kAppID).empty());
}

TEST_F(PushHistoryTest, FailedSaveIsLoggedAndWritesNothing) {
    // Must exist before the push, or the log line would not be captured.
    testing::CapturedLog log;
    // An app id that is no UUID cannot be stored; the whole run is refused.
    const auto written = recordPushRun(store, {outcome("en-US", FieldType::name, true)}, std::nullopt,
                                       std::string("not-a-uuid"), clock);
    // The failure reaches the caller as an empty result, not as an exception, so the log is where
    // the reason shows.
    EXPECT_TRUE(written.empty());
    ASSERT_FALSE(log.lines().empty());
    // rfind with start position 0 can match only at the beginning, which makes this a prefix
    // check; the error text after it is left open.
    EXPECT_EQ(log.lines().back().rfind("Failed to save push history: ", 0), 0u);
}

TEST_F(PushHistoryTest, DeletingAnAppDeletesItsHistoryAndRulesOnly) {
    recordPushRun(store, {outcome("en-US", FieldType::name, true), outcome("ja", FieldType::name, true)},
                  std::nullopt, std::string(kAppID), clock);
    recordPushRun(store, {outcome("en-US", FieldType::name, true)}, std::nullopt, std::string(kOtherAppID),
                  clock);
    FieldRule::insert(
        store, FieldRule(FieldType::keywords, TranslateMode::optimized, std::nullopt, std::string(kAppID)));
    FieldRule::insert(store,
                      FieldRule(FieldType::name, TranslateMode::off, std::nullopt, std::string(kOtherAppID)));

    // Deleting one row leaves the app and its other rows.
    PushHistoryEntry::remove(store, PushHistoryEntry::forApp(store, kAppID)[0]);
    // Two rows were written for this app and one was removed.
    ASSERT_EQ(PushHistoryEntry::forApp(store, kAppID).size(), 1u);
    ASSERT_TRUE(store.app(kAppID).has_value());

    // Deleting the app must take its remaining row and its rule with it, while the other app keeps
    // one of each.
    store.deleteApp(kAppID);
    EXPECT_TRUE(PushHistoryEntry::forApp(store, kAppID).empty());
    EXPECT_TRUE(FieldRule::forApp(store, kAppID).empty());
    EXPECT_EQ(PushHistoryEntry::forApp(store, kOtherAppID).size(), 1u);
    EXPECT_EQ(FieldRule::forApp(store, kOtherAppID).size(), 1u);
}

TEST(PushHistoryRunTest, RowsWithoutSessionGroupBySecondAndVersion) {
    // Builds an entry without a session id, so runKey() has to fall back on time and version.
    const auto row = [](TimePoint time, std::optional<std::string> version) {
        return PushHistoryEntry(time, "en-US", FieldType::name, "", "", true, std::nullopt, std::nullopt,
                                std::move(version), std::nullopt, std::nullopt, std::nullopt);
    };
    // Starts on a whole second, so adding 900 ms stays within it and adding 1 s leaves it.
    const TimePoint second = TimePoint(std::chrono::seconds(1'700'000'000));
    EXPECT_EQ(row(second, "1.0").runKey(), row(second + std::chrono::milliseconds(900), "1.0").runKey());
    EXPECT_NE(row(second, "1.0").runKey(), row(second, "1.1").runKey());
    // An absent version and an empty one count as the same run.
    EXPECT_EQ(row(second, std::nullopt).runKey(), row(second, "").runKey());
    EXPECT_NE(row(second, "1.0").runKey(), row(second + std::chrono::seconds(1), "1.0").runKey());
}

TEST_F(PushHistoryTest, FieldRuleStoresRawTextsAndTheFieldsLimitByDefault) {
    // No limit is given, so the stored rule takes the field's own, 100 for keywords. The explicit
    // 2000 on the next rule is kept as given.
    const auto keywords = FieldRule::insert(
        store, FieldRule(FieldType::keywords, TranslateMode::optimized, std::nullopt, std::string(kAppID)));
    FieldRule::insert(store, FieldRule(FieldType::description, TranslateMode::on, 2000, std::string(kAppID)));
    FieldRule odd(FieldType::name, TranslateMode::off, std::nullopt, std::string(kAppID));
    // Matches no known mode. The raw text must survive storing and loading unchanged, while
    // translateModeValue() yields nothing instead of guessing a mode.
    odd.translateMode = "On";
    FieldRule::insert(store, odd);

    const auto rules = FieldRule::forApp(store, kAppID);
    ASSERT_EQ(rules.size(), 3u);
    // insert() returns the rule as stored, so it must equal the one loaded.
    EXPECT_EQ(rules[0], keywords);
    EXPECT_EQ(rules[0].fieldType, "keywords");
    EXPECT_EQ(rules[0].translateMode, "optimized");
    EXPECT_EQ(rules[0].maxLength, 100);
    EXPECT_EQ(rules[1].fieldType, "description");
    EXPECT_EQ(rules[1].maxLength, 2000);
    EXPECT_EQ(rules[1].translateModeValue(), TranslateMode::on);
    EXPECT_EQ(rules[2].translateMode, "On");
    EXPECT_FALSE(rules[2].translateModeValue().has_value());
    EXPECT_EQ(rules[2].fieldTypeValue(), FieldType::name);
    EXPECT_FALSE(rules[1] == rules[2]);
}

}  // namespace
}  // namespace vantrel
