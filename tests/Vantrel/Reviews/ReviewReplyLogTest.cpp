/*
 * Checks the log of sent review replies, which lives as one JSON value in the settings, keyed by
 * review ID. The first tests cover that stored form: what record() writes, what another settings
 * object reads back and which values count as unreadable. The others save entries, pass
 * reconcile() the responses and review IDs of a pull, and load the result to see whether the local
 * entry or the returned response won. The manual clock makes the ages exact.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/ReferenceDate.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Reviews/ReviewReplyLog.hpp"
#include "tests/support/ManualClock.hpp"

namespace vantrel::app {
namespace {

using namespace std::chrono_literals;
using Entry = ReviewReplyLog::Entry;

// The order of the members matters: the settings file lies in the folder, and the log keeps using
// the settings object and clock it was given. A test that resets the settings must not touch the
// log afterwards.
class ReviewReplyLogTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
    std::unique_ptr<AppSettings> settings = makeSettings();
    ReviewReplyLog log{*settings, clock};

    // Opens the same path on each call, so a second object reads what the first one wrote to disk.
    std::unique_ptr<AppSettings> makeSettings() const {
        return std::make_unique<AppSettings>(folder.filePath(QStringLiteral("settings.ini")));
    }
    TimePoint now() const { return clock->now(); }
};

CustomerReviewResponseAttributes response(std::optional<std::string> body, std::optional<std::string> date,
                                          std::optional<std::string> state) {
    return {std::move(body), std::move(date), std::move(state)};
}

TEST_F(ReviewReplyLogTest, RecordStoresCompactJSONBytesInReferenceSecondsThatAnotherFileReadBack) {
    EXPECT_TRUE(log.load().empty());
    log.record("r1", "Thanks!");
    // The same ID again replaces the entry, so one member remains and it holds the later text.
    log.record("r1", "Thanks again!");
    const QVariant stored = settings->value(ReviewReplyLog::settingsKey);
    ASSERT_EQ(stored.typeId(), QMetaType::QByteArray);
    const JSON value = parseJSON(stored.toByteArray().toStdString());
    EXPECT_EQ(value.size(), 1u);
    // The clock starts at Unix second 1,800,000,000. Less the 978,307,200 seconds up to 2001-01-01
    // UTC, the stored number is 821,692,800.
    EXPECT_DOUBLE_EQ(value["r1"]["sentAt"].get<double>(), 1'800'000'000.0 - 978'307'200.0);

    // Destroying the first object puts its values into the file before the next one opens it.
    settings.reset();
    auto reread = makeSettings();
    const auto entries = ReviewReplyLog(*reread, clock).load();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.at("r1"), (Entry{"Thanks again!", now(), std::string("PENDING_PUBLISH")}));
}

TEST_F(ReviewReplyLogTest, AnUnreadableValueReadsEmptyAndIsReplacedByTheNextRecord) {
    // Three ways to be unreadable: broken JSON, an entry without its sentAt, and a string where
    // bytes are expected. One incomplete entry is enough to make the whole value read as empty.
    for (const QVariant& bad :
         {QVariant(QByteArray("{not json")), QVariant(QByteArray(R"({"r9":{"text":"x"}})")),
          QVariant(QStringLiteral("text, not bytes"))}) {
        settings->setValue(ReviewReplyLog::settingsKey, bad);
        EXPECT_TRUE(log.load().empty());
    }
    // The loop ended with the string value, so the incomplete entry is put back to show that r9 is
    // not carried over by the next record.
    settings->setValue(ReviewReplyLog::settingsKey, QByteArray(R"({"r9":{"text":"x"}})"));
    log.record("r1", "Hi");
    const auto entries = log.load();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries.contains("r1"));
}

TEST_F(ReviewReplyLogTest, ANullOrMissingStateReadsAbsentAndOtherMembersAreIgnored) {
    // Entry a has a null state and b has none, and both read as absent. The times cover a whole
    // number and a fraction, as JSON may hold either.
    settings->setValue(
        ReviewReplyLog::settingsKey,
        QByteArray(R"({"a":{"text":"x","sentAt":10,"state":null,"extra":1},"b":{"text":"y","sentAt":2.5}})"));
    const auto entries = log.load();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries.at("a").state, std::nullopt);
    EXPECT_EQ(entries.at("b").sentAt, dateFromReferenceSeconds(2.5));
}

// The table of one pull: ages around the hour, empty bodies, unparsable dates, reviews not fetched.
TEST_F(ReviewReplyLogTest, ReconcileFollowsWhatThePullReturned) {
    const TimePoint t = now();
    // The first three straddle the limit of 3600 seconds: with no response returned, an entry aged
    // exactly one hour stays and one second more drops it. The age of notFetched does not matter,
    // because its ID is missing from the list of fetched reviews and the pull says nothing about
    // it.
    log.save({{"young", Entry{"a", t - 3599s, "PENDING_PUBLISH"}},
              {"hour", Entry{"b", t - 3600s, "PENDING_PUBLISH"}},
              {"old", Entry{"c", t - 3601s, "PENDING_PUBLISH"}},
              {"notFetched", Entry{"d", t - 100h, "PENDING_PUBLISH"}},
              {"emptyBody", Entry{"e", t - 100h, "PENDING_PUBLISH"}},
              {"badDate", Entry{"f", t - 5s, "PENDING_PUBLISH"}}});
    log.reconcile({{"emptyBody", response(std::string(), std::nullopt, "PUBLISHED")},
                   {"badDate", response("F!", "yesterday", "PUBLISHED")},
                   {"fresh", response("G", "2026-03-01T08:30:00Z", std::nullopt)},
                   {"freshNoDate", response("H", std::nullopt, "PUBLISHED")}},
                  {"young", "hour", "old", "emptyBody", "badDate", "fresh", "freshNoDate"}, t);
    const auto entries = log.load();
    EXPECT_TRUE(entries.contains("young"));
    EXPECT_TRUE(entries.contains("hour"));
    EXPECT_FALSE(entries.contains("old"));
    EXPECT_EQ(entries.at("notFetched").text, "d");
    // A response with an empty body neither overwrites the entry nor lets it expire, even at 100
    // hours.
    EXPECT_EQ(entries.at("emptyBody"), (Entry{"e", t - 100h, std::string("PENDING_PUBLISH")}));
    // The text and state come from the response, but "yesterday" cannot be parsed, so the entry
    // keeps its own time of sending.
    EXPECT_EQ(entries.at("badDate"), (Entry{"F!", t - 5s, std::string("PUBLISHED")}));
    EXPECT_EQ(entries.at("fresh"), (Entry{"G", *parseISO8601("2026-03-01T08:30:00Z"), std::nullopt}));
    // With no date in the response and no earlier entry to take one from, the time passed to
    // reconcile() is used.
    EXPECT_EQ(entries.at("freshNoDate").sentAt, t);
}

// A pull that read the reviews before a reply was sent returns the older response: it once replaced
// the reply just sent.
TEST_F(ReviewReplyLogTest, AReplySentAfterTheReturnedResponseWasModifiedIsKept) {
    const TimePoint sent = *parseISO8601("2026-03-02T10:00:00Z");
    const auto pending = [&](const char* text) { return Entry{text, sent, std::string("PENDING_PUBLISH")}; };
    // The reply was sent on 03-02 at 10:00. It is kept only for "older", where it is pending, the
    // response has another text and its date, 03-01 08:30, is earlier. Each other entry changes
    // one of these conditions, and the response wins.
    log.save({{"older", pending("New reply")},
              {"newer", pending("New reply")},
              {"shown", pending("New reply")},
              {"undated", pending("New reply")},
              {"published", Entry{"New reply", sent, std::string("PUBLISHED")}}});
    log.reconcile({{"older", response("Old reply", "2026-03-01T08:30:00Z", "PUBLISHED")},
                   {"newer", response("Edited on the web", "2026-03-02T11:00:00Z", "PUBLISHED")},
                   {"shown", response("New reply", "2026-03-01T08:30:00Z", "PENDING_PUBLISH")},
                   {"undated", response("Old reply", std::nullopt, "PUBLISHED")},
                   {"published", response("Old reply", "2026-03-01T08:30:00Z", "PUBLISHED")}},
                  {"older", "newer", "shown", "undated", "published"}, now());
    const auto entries = log.load();
    EXPECT_EQ(entries.at("older"), pending("New reply"));
    EXPECT_EQ(entries.at("newer").text, "Edited on the web");
    EXPECT_EQ(entries.at("shown").state, std::string("PENDING_PUBLISH"));
    // The same text means the server already shows this reply, so its date is taken over although
    // it lies before the local one.
    EXPECT_EQ(entries.at("shown").sentAt, *parseISO8601("2026-03-01T08:30:00Z"));
    EXPECT_EQ(entries.at("undated").text, "Old reply");  // no date to tell which came later
    EXPECT_EQ(entries.at("published").text, "Old reply");
}

// A response dated with fractional seconds gave the old reply back over the one just sent.
TEST_F(ReviewReplyLogTest, APendingReplyOutlivesAnOlderResponseInEveryDateForm) {
    const TimePoint sent = *parseISO8601("2026-03-10T12:00:00Z");
    const Entry pending{"New reply", sent, std::string("PENDING_PUBLISH")};
    // All three lie before the reply at noon UTC. The last is 02:00:00.250 at seven hours behind
    // UTC, which is 09:00:00.250Z. A form that failed to parse would count as undated, and the old
    // reply would win.
    const std::vector<std::string> forms{"2026-03-10T09:00:00Z", "2026-03-10T09:00:00.000Z",
                                         "2026-03-10T02:00:00.250-07:00"};
    for (const auto& form : forms) {
        // Saved anew for each form, so no round depends on the one before.
        log.save({{"r1", pending}});
        log.reconcile({{"r1", response("Old reply", form, "PUBLISHED")}}, {"r1"}, now());
        EXPECT_EQ(log.load().at("r1"), pending) << form;
    }
    // Empties the log, so the next response is taken in as new and its own date, half second
    // included, can be checked after storage.
    log.save({});
    log.reconcile({{"r1", response("Old reply", "2026-03-10T09:00:00.500Z", "PUBLISHED")}}, {"r1"}, now());
    EXPECT_EQ(log.load().at("r1").sentAt,
              *parseISO8601("2026-03-10T09:00:00Z") + std::chrono::milliseconds(500));
}

TEST_F(ReviewReplyLogTest, AReconcileThatChangesNothingWritesNothing) {
    log.save({{"r1", Entry{"a", *parseISO8601("2026-03-01T08:30:00Z"), std::string("PUBLISHED")}}});
    // Counts the change signals of the settings, through which a write by the log shows itself.
    QSignalSpy changes(settings.get(), &AppSettings::changed);
    // r1 equals its entry in text, date and state, and r2 has neither an entry nor a response, so
    // there is nothing to store.
    log.reconcile({{"r1", response("a", "2026-03-01T08:30:00Z", "PUBLISHED")}}, {"r1", "r2"}, now());
    log.reconcile({}, {}, now());
    EXPECT_EQ(changes.count(), 0);
    // Only the state differs here, and that is enough for exactly one write.
    log.reconcile({{"r1", response("a", "2026-03-01T08:30:00Z", "PENDING_PUBLISH")}}, {"r1"}, now());
    EXPECT_EQ(changes.count(), 1);
}

}  // namespace
}  // namespace vantrel::app
