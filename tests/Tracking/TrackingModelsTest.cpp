/*
 * Checks how tracked keywords, competitors, their snapshots and cached reviews are stored, read
 * back, deleted and announced. The fixture stores keywords and competitors, while free helpers
 * only build snapshots and reviews, which a test may alter before it stores them. A snapshot
 * refers to its owner by id, so the owner is stored first. The later tests connect a listener to
 * the store's changes, make one write and look at the batches that arrive: what they name, for
 * which app, and that nothing arrives before a commit.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "Core/Foundation/Crypto.hpp"
#include "Core/Tracking/CachedReview.hpp"
#include "Core/Tracking/CompetitorSnapshot.hpp"
#include "Core/Tracking/KeywordSnapshot.hpp"
#include "Core/Tracking/TrackedCompetitor.hpp"
#include "Core/Tracking/TrackedKeyword.hpp"
#include "tests/Tracking/TrackingTestSupport.hpp"

namespace vantrel {
namespace {

using testing::at;
using testing::kAppID;
using testing::kOtherAppID;

// A snapshot of the owner with that id, captured at the given time.
template <class Snapshot>
Snapshot capture(std::optional<std::string> Snapshot::*owner, const std::string& ownerID,
                 TimePoint capturedAt) {
    // Fields not set below keep their defaults, which the round-trip test uses as its case of a
    // snapshot without measurements.
    Snapshot snapshot;
    // A fresh id for each call keeps two snapshots of the same owner and time apart as separate
    // rows.
    snapshot.id = crypto::uuidV4();
    snapshot.capturedAt = capturedAt;
    // The member pointer selects the field that links to the owner, so one template serves both
    // kinds of snapshot.
    snapshot.*owner = ownerID;
    return snapshot;
}

// Builds the snapshot without storing it; the caller inserts it, often after filling in more
// fields.
KeywordSnapshot keywordSnapshot(const TrackedKeyword& keyword, TimePoint capturedAt) {
    return capture(&KeywordSnapshot::keyword, keyword.id, capturedAt);
}

CompetitorSnapshot competitorSnapshot(const TrackedCompetitor& competitor, TimePoint capturedAt) {
    return capture(&CompetitorSnapshot::competitor, competitor.id, capturedAt);
}

// Not stored and without any pulled content. The distant past is also what a refresh stores for a
// review without a date.
CachedReview review(const std::string& id, const std::string& appID) {
    CachedReview r;
    r.id = id;
    r.createdAt = distantPast;
    r.app = appID;
    return r;
}

// The helpers store a new row on each call and return the object, so a test can call them twice to
// get two owners in the same app.
class TrackingModelsTest : public ::testing::Test, protected testing::TrackingStore {
protected:
    TrackedKeyword keyword(const std::string& appID = kAppID) {
        // The country is given in capitals on purpose, as the tests expect it back in lower case,
        // while the term has to keep its capitals.
        TrackedKeyword k(crypto::uuidV4(), "Photo Editor", "US", "", at(0), at(0), appID);
        TrackedKeyword::insert(store, k);
        return k;
    }
    TrackedCompetitor competitor(const std::string& appID = kAppID) {
        TrackedCompetitor c(crypto::uuidV4(), "42", "GB", "Rival", "", at(0), appID);
        TrackedCompetitor::insert(store, c);
        return c;
    }
};

TEST_F(TrackingModelsTest, KeywordsKeepTheirTermAndALowerCaseCountry) {
    const auto stored = keyword();
    const auto found = TrackedKeyword::find(store, stored.id);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->term, "Photo Editor");
    EXPECT_EQ(found->country, "us");
    EXPECT_EQ(found->createdAt, at(0));
    EXPECT_EQ(found->app, kAppID);
    // A keyword without snapshots gives no value, not a snapshot with default fields.
    EXPECT_EQ(found->latestSnapshot(store), std::nullopt);
    EXPECT_EQ(TrackedKeyword::forApp(store, kAppID), std::vector<TrackedKeyword>{stored});
}

TEST_F(TrackingModelsTest, ASnapshotWithEveryMeasurementAbsentRoundTrips) {
    const auto k = keyword();
    auto empty = keywordSnapshot(k, at(1));
    KeywordSnapshot::insert(store, empty);
    auto full = keywordSnapshot(k, at(2));
    full.prefixUsed = "ph";
    // Zero is a real rank here and must not be read back as absent; the other row covers the
    // absent case.
    full.autocompleteRank = 0;
    full.autocompleteTotal = 8;
    full.ourRank = 7;
    full.totalSearchResults = 150;
    // 6.25 has an exact binary form, so it can be compared with plain equality.
    full.top10AuthorityMean = 6.25;
    full.top10AppIds = "1,2,3";
    KeywordSnapshot::insert(store, full);

    // Index 0 is the bare snapshot of hour 1 and index 1 the filled one of hour 2.
    const auto rows = k.snapshots(store);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].prefixUsed, std::nullopt);
    EXPECT_EQ(rows[0].autocompleteRank, std::nullopt);
    EXPECT_EQ(rows[0].ourRank, std::nullopt);
    EXPECT_EQ(rows[0].top10AuthorityMean, std::nullopt);
    // The total and the list of app ids are not optional, so without a measurement they read as 0
    // and as empty text.
    EXPECT_EQ(rows[0].totalSearchResults, 0);
    EXPECT_EQ(rows[0].top10AppIds, "");
    EXPECT_EQ(rows[1].prefixUsed, "ph");
    EXPECT_EQ(rows[1].autocompleteRank, 0);
    EXPECT_EQ(rows[1].autocompleteTotal, 8);
    EXPECT_EQ(rows[1].ourRank, 7);
    EXPECT_EQ(rows[1].totalSearchResults, 150);
    EXPECT_EQ(rows[1].top10AuthorityMean, 6.25);
    EXPECT_EQ(rows[1].top10AppIds, "1,2,3");
}

TEST_F(TrackingModelsTest, LatestSnapshotIsTheLatestCaptureAndTheFirstStoredOnATie) {
    const auto k = keyword();
    // The latest capture is stored in the middle, so neither the first nor the last row stored
    // would pass for it.
    for (int hour : {10, 12, 11})
        KeywordSnapshot::insert(store, keywordSnapshot(k, at(hour)));
    EXPECT_EQ(k.latestSnapshot(store)->capturedAt, at(12));

    const auto tied = keyword();
    const auto first = keywordSnapshot(tied, at(12));
    // An earlier capture is stored before the tied pair. The expected snapshot is therefore the
    // first of the tied ones, not simply the first row of the keyword.
    KeywordSnapshot::insert(store, keywordSnapshot(tied, at(9)));
    KeywordSnapshot::insert(store, first);
    KeywordSnapshot::insert(store, keywordSnapshot(tied, at(12)));
    EXPECT_EQ(tied.latestSnapshot(store), first);

    const auto c = competitor();
    const auto firstCompetitor = competitorSnapshot(c, at(5));
    CompetitorSnapshot::insert(store, firstCompetitor);
    CompetitorSnapshot::insert(store, competitorSnapshot(c, at(5)));
    // The older capture is stored last, which must not make it the latest.
    CompetitorSnapshot::insert(store, competitorSnapshot(c, at(4)));
    EXPECT_EQ(c.latestSnapshot(store), firstCompetitor);
}

// Covers two keywords of one app and a third of another app, because the query goes by app and
// merges the snapshots of all its keywords.
TEST_F(TrackingModelsTest, AnAppsRecentSnapshotsComeInOneListOldestFirst) {
    const auto a = keyword();
    const auto b = keyword();
    const auto other = keyword(kOtherAppID);
    // Stored out of order. From hour 5 on, the app has 5, 9 and 12: hour 5 itself counts, 3 is too
    // early and 8 belongs to the other app.
    for (const auto& [k, hour] :
         std::vector<std::pair<TrackedKeyword, int>>{{a, 9}, {b, 5}, {a, 3}, {b, 12}, {other, 8}})
        KeywordSnapshot::insert(store, keywordSnapshot(k, at(hour)));
    std::vector<TimePoint> times;
    for (const auto& snapshot : KeywordSnapshot::forAppSince(store, kAppID, at(5)))
        times.push_back(snapshot.capturedAt);
    EXPECT_EQ(times, (std::vector<TimePoint>{at(5), at(9), at(12)}));
    EXPECT_TRUE(KeywordSnapshot::forAppSince(store, kAppID, at(13)).empty());
}

TEST_F(TrackingModelsTest, DeletingKeywordsAndSnapshots) {
    const auto k = keyword();
    std::vector<KeywordSnapshot> three;
    for (int hour : {1, 2, 3}) {
        three.push_back(keywordSnapshot(k, at(hour)));
        KeywordSnapshot::insert(store, three.back());
    }
    // Removes the middle one, so the rows on both sides have to stay and keep their order, and the
    // keyword has to stay as well.
    KeywordSnapshot::remove(store, three[1].id);
    EXPECT_EQ(k.snapshots(store), (std::vector<KeywordSnapshot>{three[0], three[2]}));
    ASSERT_TRUE(TrackedKeyword::find(store, k.id));

    TrackedKeyword::remove(store, k.id);
    // Asks by keyword id and not through the keyword, so snapshots left behind without an owner
    // would still be found.
    EXPECT_TRUE(KeywordSnapshot::forKeyword(store, k.id).empty());
    EXPECT_EQ(TrackedKeyword::find(store, k.id), std::nullopt);
}

// Gives each of two apps a keyword, a competitor, a snapshot of each and a review. After one app
// is deleted, its own set must be gone and the other's complete.
TEST_F(TrackingModelsTest, DeletingAnAppDeletesItsTrackingRowsOnly) {
    const auto ownKeyword = keyword();
    const auto otherKeyword = keyword(kOtherAppID);
    KeywordSnapshot::insert(store, keywordSnapshot(ownKeyword, at(1)));
    KeywordSnapshot::insert(store, keywordSnapshot(otherKeyword, at(1)));
    const auto ownCompetitor = competitor();
    const auto otherCompetitor = competitor(kOtherAppID);
    CompetitorSnapshot::insert(store, competitorSnapshot(ownCompetitor, at(1)));
    CompetitorSnapshot::insert(store, competitorSnapshot(otherCompetitor, at(1)));
    CachedReview::upsertPulled(store, review("r1", kAppID));
    CachedReview::upsertPulled(store, review("r2", kOtherAppID));

    store.deleteApp(kAppID);

    EXPECT_TRUE(TrackedKeyword::forApp(store, kAppID).empty());
    // Snapshots are linked to the keyword and not directly to the app, so they go only if the
    // deletion carries on through the keyword.
    EXPECT_TRUE(KeywordSnapshot::forKeyword(store, ownKeyword.id).empty());
    EXPECT_TRUE(TrackedCompetitor::forApp(store, kAppID).empty());
    EXPECT_TRUE(CompetitorSnapshot::forCompetitor(store, ownCompetitor.id).empty());
    EXPECT_EQ(CachedReview::find(store, "r1"), std::nullopt);

    EXPECT_EQ(KeywordSnapshot::forKeyword(store, otherKeyword.id).size(), 1u);
    EXPECT_EQ(CompetitorSnapshot::forCompetitor(store, otherCompetitor.id).size(), 1u);
    EXPECT_TRUE(CachedReview::find(store, "r2"));
}

TEST_F(TrackingModelsTest, CompetitorsStoreALowerCaseCountryAndGoWithTheirSnapshots) {
    const auto c = competitor();
    EXPECT_EQ(TrackedCompetitor::find(store, c.id)->country, "gb");
    auto snapshot = competitorSnapshot(c, at(1));
    snapshot.name = "Rival";
    // 0.99 has no exact binary form, but the store gives back the same double, so plain equality
    // holds.
    snapshot.price = 0.99;
    snapshot.htmlFetchFailed = true;
    CompetitorSnapshot::insert(store, snapshot);
    const auto stored = c.snapshots(store).at(0);
    EXPECT_EQ(stored.name, "Rival");
    EXPECT_EQ(stored.price, 0.99);
    EXPECT_TRUE(stored.htmlFetchFailed);
    // The subtitle was never set and stays absent, even though the failed fetch is recorded.
    EXPECT_EQ(stored.subtitle, std::nullopt);

    TrackedCompetitor::remove(store, c.id);
    EXPECT_TRUE(CompetitorSnapshot::forCompetitor(store, c.id).empty());
}

// An absent url means that no link can be built from the two other values.
struct URLCase {
    std::string appStoreId;
    std::string country;
    std::optional<std::string> url;
};

class CompetitorAppStoreURL : public ::testing::TestWithParam<URLCase> {};

TEST_P(CompetitorAppStoreURL, IsTheProductPageOfTheStorefront) {
    // Built in memory and never stored, as the link depends only on the object's own fields and
    // the base address.
    const TrackedCompetitor c("x", GetParam().appStoreId, GetParam().country, "", "", at(0), std::nullopt);
    EXPECT_EQ(c.appStoreURL("https://apps.example.com/"), GetParam().url);
}

// The country is lower-cased in the path, a missing id or country gives no link at all, and a
// space in the id is percent-encoded as %20.
INSTANTIATE_TEST_SUITE_P(Cases, CompetitorAppStoreURL,
                         ::testing::Values(URLCase{"42", "us", "https://apps.example.com/us/app/id42"},
                                           URLCase{"42", "GB", "https://apps.example.com/gb/app/id42"},
                                           URLCase{"", "us", std::nullopt}, URLCase{"42", "", std::nullopt},
                                           URLCase{"4 2", "us", "https://apps.example.com/us/app/id4%202"}));

TEST_F(TrackingModelsTest, APulledReviewThatIsCachedChangesOnlyItsTexts) {
    auto first = review("r1", kAppID);
    first.rating = 2;
    first.title = "Old";
    first.reviewerNickname = "kim";
    first.createdAtRaw = "2026-01-01T00:00:00Z";
    first.createdAt = at(1);
    // Returns the stored row and whether it was newly made.
    const auto [inserted, isNew] = CachedReview::upsertPulled(store, first);
    EXPECT_TRUE(isNew);
    // Storing the review gives it a row key, and 0 is not a valid one.
    EXPECT_NE(inserted.persistentID, 0);
    EXPECT_FALSE(inserted.hasSentiment());

    // Works on a copy, so that the object returned by the first insert can be compared with the
    // row after the edit.
    auto classified = inserted;
    classified.sentiment = "negative";
    classified.sentimentClassifiedAt = at(2);
    CachedReview::saveClassification(store, classified);
    EXPECT_TRUE(CachedReview::find(store, "r1")->hasSentiment());

    // Built from scratch with neither a sentiment nor a real date, so whatever of these is found
    // afterwards was kept from the stored row.
    auto edited = review("r1", kAppID);
    edited.rating = 5;
    edited.title = "New";
    edited.body = "Fixed";
    edited.reviewerNickname = "other";
    const auto [updated, updatedIsNew] = CachedReview::upsertPulled(store, edited);
    EXPECT_FALSE(updatedIsNew);
    // Equality goes by row and not by content: the rating went from 2 to 5 and a sentiment was
    // added, yet both objects count as the same review.
    EXPECT_EQ(updated, inserted);
    EXPECT_EQ(updated.rating, 5);
    EXPECT_EQ(updated.title, "New");
    EXPECT_EQ(updated.body, "Fixed");
    EXPECT_EQ(updated.reviewerNickname, "kim");
    EXPECT_EQ(updated.createdAtRaw, "2026-01-01T00:00:00Z");
    EXPECT_EQ(updated.createdAt, at(1));
    EXPECT_EQ(updated.sentiment, "negative");
    EXPECT_EQ(updated.sentimentClassifiedAt, at(2));
    // The second pull updated the row and did not add another.
    EXPECT_EQ(CachedReview::forApp(store, kAppID).size(), 1u);
}

TEST_F(TrackingModelsTest, AReviewWithoutTextsOrDateAndIdentityByRow) {
    const auto [stored, isNew] = CachedReview::upsertPulled(store, review("bare", kAppID));
    const auto found = CachedReview::find(store, "bare");
    EXPECT_EQ(found->rating, 0);
    EXPECT_EQ(found->title, "");
    EXPECT_EQ(found->territory, "");
    EXPECT_EQ(found->createdAt, distantPast);
    EXPECT_EQ(found->sentimentClassifiedAt, std::nullopt);
    EXPECT_EQ(*found, stored);
    EXPECT_FALSE(review("bare", kAppID) == *found);  // not stored yet: its own object

    auto classifiedWithoutThemes = *found;
    // The themes stay empty, and the sentiment alone makes a review count as classified.
    classifiedWithoutThemes.sentiment = "neutral";
    EXPECT_TRUE(classifiedWithoutThemes.hasSentiment());
    // The change so far is only in the copy. The query reads the store, where the review stays
    // unclassified until the save below.
    EXPECT_EQ(CachedReview::unclassified(store, kAppID).size(), 1u);
    CachedReview::saveClassification(store, classifiedWithoutThemes);
    EXPECT_TRUE(CachedReview::unclassified(store, kAppID).empty());
}

// SQLite gives the largest rowid + 1 to a new row, so without a declared AUTOINCREMENT key a review
// cached after the last one was deleted took the deleted one's number and a stale copy equalled it.
TEST_F(TrackingModelsTest, ARowKeyIsNeverGivenToAnotherRow) {
    // The two reviews belong to different apps, so that deleting one app removes just the row with
    // the highest key.
    const auto kept = CachedReview::upsertPulled(store, review("kept", kAppID)).first;
    const auto gone = CachedReview::upsertPulled(store, review("gone", kOtherAppID)).first;
    store.deleteApp(kOtherAppID);  // takes the last review with it
    const auto fresh = CachedReview::upsertPulled(store, review("fresh", kAppID)).first;
    EXPECT_NE(fresh.persistentID, gone.persistentID);
    EXPECT_FALSE(fresh == gone);

    // In SQLite, VACUUM may renumber the rows of a table that has no explicit integer primary key.
    // The keys read afterwards must be the ones handed out before.
    store.connection().exec("VACUUM");
    EXPECT_EQ(CachedReview::find(store, "kept")->persistentID, kept.persistentID);
    EXPECT_EQ(CachedReview::find(store, "fresh")->persistentID, fresh.persistentID);
    // The order of the list is unchanged too, with the older row first.
    EXPECT_EQ(CachedReview::forApp(store, kAppID), (std::vector<CachedReview>{kept, fresh}));
}

// Uses one listener for three steps: a transaction that is rolled back, one that commits, and a
// removal outside any explicit transaction.
TEST_F(TrackingModelsTest, ChangesAreAnnouncedOnlyWhenTheCallersTransactionCommits) {
    std::vector<std::string> announced;
    // The names above are gathered across batches, so the sizes are kept as well to tell one batch
    // of two models from two batches of one.
    std::vector<std::size_t> batchSizes;
    const int token = store.changes().connect([&](const ChangeBatch& batch) {
        const auto& models = batch.models();
        batchSizes.push_back(models.size());
        announced.insert(announced.end(), models.begin(), models.end());
    });
    auto& db = store.connection();
    const TrackedKeyword k(crypto::uuidV4(), "notes", "us", "", at(0), at(0), kAppID);

    // The tables are first made inside the transaction that rolls back.
    EXPECT_THROW(db.transaction([&] {
        TrackedKeyword::insert(store, k);
        KeywordSnapshot::insert(store, keywordSnapshot(k, at(1)));
        CachedReview::upsertPulled(store, review("r1", kAppID));
        // An ordinary exception thrown inside the callback rolls everything back and reaches the
        // caller with its type unchanged.
        throw std::runtime_error("cancelled");
    }),
                 std::runtime_error);
    EXPECT_TRUE(announced.empty());
    // SQLite rolls back the creation of tables too, so these reads have to work when the tables
    // themselves are gone and not just the rows.
    EXPECT_EQ(TrackedKeyword::find(store, k.id), std::nullopt);
    EXPECT_EQ(CachedReview::find(store, "r1"), std::nullopt);

    // The same keyword can be inserted again, since the rollback left no row with its id.
    db.transaction([&] {
        TrackedKeyword::insert(store, k);
        // Checked inside the transaction: the insert is done, but nothing is told before the
        // commit.
        EXPECT_TRUE(announced.empty());
    });
    EXPECT_EQ(announced, std::vector<std::string>{"TrackedKeyword"});

    TrackedKeyword::remove(store, k.id);
    // The removal adds two names to the one from the insert. KeywordSnapshot is among them
    // although this keyword has no stored snapshot, as the only one went with the rollback.
    EXPECT_EQ(announced, (std::vector<std::string>{"TrackedKeyword", "TrackedKeyword", "KeywordSnapshot"}));
    EXPECT_EQ(batchSizes, (std::vector<std::size_t>{1, 2})) << "a removal and its snapshots are one batch";
    store.changes().disconnect(token);
}

// What a batch of one app's rows tells: that app, never the other one's as well, so the other app's
// screens read nothing again. A removal tells the app of the rows it took, its cascades' included.
struct AppBatchCase {
    // Printed with a failed check to tell which case it was.
    const char* what;
    // Gets a stored keyword of the first app and its one stored snapshot. It has to cause exactly
    // one batch, so two writes need a transaction around them.
    std::function<void(CoreStore& store, const TrackedKeyword& keyword, const KeywordSnapshot& snapshot)>
        write;
    // The models that the batch has to name. The apps below are compared for every model it does
    // name, listed here or not.
    ChangedModels models;
    std::vector<std::string> apps;  // of every model the batch names
};

// Adds only the parameter to the existing fixture. TestWithParam would bring in the GoogleTest
// base class a second time.
class AppBatchTest : public TrackingModelsTest, public ::testing::WithParamInterface<AppBatchCase> {};

TEST_P(AppBatchTest, NamesTheAppsWhoseRowsItChangedAndNoOther) {
    // The other app gets rows of its own, so a batch that wrongly named every app with rows would
    // be caught.
    keyword(kOtherAppID);
    CachedReview::upsertPulled(store, review("other", kOtherAppID));
    const auto ours = keyword();
    const auto snapshot = keywordSnapshot(ours, at(1));
    KeywordSnapshot::insert(store, snapshot);
    CachedReview::upsertPulled(store, review("ours", kAppID));
    std::vector<ChangeBatch> batches;
    // Connected only now, so the batches of the setup above are not counted.
    const int token = store.changes().connect([&](const ChangeBatch& batch) { batches.push_back(batch); });
    GetParam().write(store, ours, snapshot);
    store.changes().disconnect(token);

    // Stops the test here on a wrong count, because taking the front of an empty vector is
    // undefined.
    ASSERT_EQ(batches.size(), 1u) << GetParam().what;
    const auto& batch = batches.front();
    for (const auto& model : GetParam().models)
        EXPECT_TRUE(batch.changed(model)) << GetParam().what << ": " << model;
    ChangedApps expected;
    for (const auto& app : GetParam().apps)
        expected.add(app);
    for (const auto& model : batch.models())
        EXPECT_EQ(batch.appsOf(model), expected) << GetParam().what << ": " << model;
}

// Each write is one unit of work as the program would do it, from a single insert to the removal
// of a whole app. The cases are named by their index, because GoogleTest does not accept the
// spaces and apostrophes of the descriptions in a test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppBatchTest,
    ::testing::Values(
        AppBatchCase{"a keyword added",
                     [](CoreStore& store, const TrackedKeyword&, const KeywordSnapshot&) {
                         TrackedKeyword::insert(store, TrackedKeyword(crypto::uuidV4(), "Notes", "us", "",
                                                                      at(0), at(0), kAppID));
                     },
                     {"TrackedKeyword"},
                     {kAppID}},
        AppBatchCase{"a refresh's snapshot with its keyword's new time",
                     [](CoreStore& store, const TrackedKeyword& keyword, const KeywordSnapshot&) {
                         auto refreshed = keyword;
                         refreshed.updatedAt = at(2);
                         // Joins the two writes into one batch; each on its own would be announced
                         // separately.
                         store.connection().transaction([&] {
                             KeywordSnapshot::insert(store, keywordSnapshot(keyword, at(2)));
                             TrackedKeyword::save(store, refreshed);
                         });
                     },
                     {"KeywordSnapshot", "TrackedKeyword"},
                     {kAppID}},
        AppBatchCase{"a snapshot removed",
                     [](CoreStore& store, const TrackedKeyword&, const KeywordSnapshot& snapshot) {
                         // Only the snapshot's id is passed, yet the batch has to name the app
                         // that its keyword belongs to.
                         KeywordSnapshot::remove(store, snapshot.id);
                     },
                     {"KeywordSnapshot"},
                     {kAppID}},
        AppBatchCase{"a keyword removed with its snapshots",
                     [](CoreStore& store, const TrackedKeyword& keyword, const KeywordSnapshot&) {
                         // The snapshots go by cascade and no call names them, but the batch has
                         // to list their model and app too.
                         TrackedKeyword::remove(store, keyword.id);
                     },
                     {"TrackedKeyword", "KeywordSnapshot"},
                     {kAppID}},
        AppBatchCase{"a keyword moved to the other app",
                     [](CoreStore& store, const TrackedKeyword& keyword, const KeywordSnapshot&) {
                         auto moved = keyword;
                         // The object passed to save names only the new app. The old one has to be
                         // told as well, because its list loses a keyword, so it must come from
                         // the row as it was stored.
                         moved.app = kOtherAppID;
                         TrackedKeyword::save(store, moved);
                     },
                     {"TrackedKeyword"},
                     {kAppID, kOtherAppID}},
        AppBatchCase{"a pulled review and its classification",
                     [](CoreStore& store, const TrackedKeyword&, const KeywordSnapshot&) {
                         store.connection().transaction([&] {
                             // Continues with the row returned by the upsert and not with the
                             // review passed in, which has no row key.
                             auto pulled = CachedReview::upsertPulled(store, review("new", kAppID)).first;
                             pulled.sentiment = "positive";
                             CachedReview::saveClassification(store, pulled);
                         });
                     },
                     {"CachedReview"},
                     {kAppID}},
        AppBatchCase{
            "an app removed with every row of it",
            [](CoreStore& store, const TrackedKeyword&, const KeywordSnapshot&) { store.deleteApp(kAppID); },
            {"ManagedApp", "TrackedKeyword", "KeywordSnapshot", "CachedReview"},
            {kAppID}}),
    [](const ::testing::TestParamInfo<AppBatchCase>& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace vantrel
