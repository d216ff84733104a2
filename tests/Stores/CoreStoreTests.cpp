#include "Core/Stores/CoreStore.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <thread>
#include <unordered_set>

#include "tests/Stores/CoreStoreTesting.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

using testing::at;
using testing::CoreStoreTest;
using testing::kApp1;
using testing::kApp2;
using testing::kWorkspace;
using testing::makeApp;

// Besides the count, four positions are pinned, so a model moved into or out of one of them fails
// here.
TEST(CoreSchemaList, ElevenModelsInSchemaOrder) {
    const auto models = CoreSchema::allModels();
    ASSERT_EQ(models.size(), 11u);
    EXPECT_EQ(models.front(), "ManagedApp");
    EXPECT_EQ(models[2], "FieldRule");
    EXPECT_EQ(models[5], "ManagedWorkspace");
    EXPECT_EQ(models.back(), "CachedReview");
    EXPECT_EQ(CoreSchema::version, "1.0.0");
}

// kWorkspace is in upper case, so the result shows the change to lower case. The 3 characters of
// "ws-" and the 36 of the UUID make 39.
TEST(ManagedWorkspaceNamespace, IsWsAndTheLowerCaseUUID) {
    ManagedWorkspace workspace{kWorkspace, "Studio", at(0)};
    EXPECT_EQ(workspace.keychainNamespace(), "ws-c3a1f2b4-5d6e-4f70-8a9b-0c1d2e3f4a5b");
    EXPECT_EQ(workspace.keychainNamespace().size(), 39u);
}

TEST_F(CoreStoreTest, OpensWithForeignKeysWalAndSchemaVersion) {
    auto pragma = [&](const char* name) {
        auto query = store_.connection().prepare(std::string("PRAGMA ") + name);
        query.step();
        return query.text(0);
    };
    EXPECT_EQ(pragma("foreign_keys"), "1");
    EXPECT_EQ(pragma("journal_mode"), "wal");
    EXPECT_EQ(pragma("user_version"), std::to_string(CoreSchema::userVersion));
}

// The version is raised by one through the open connection, and a second store on the same file
// must then refuse to open.
TEST_F(CoreStoreTest, RefusesAStoreOfANewerSchema) {
    store_.connection().exec("PRAGMA user_version = " + std::to_string(CoreSchema::userVersion + 1));
    EXPECT_THROW(CoreStore(store_.file()), StoreError);
}

// SQLite opens such a file without complaint and reports the problem only when it first reads it,
// so the store has to reach that point while opening to throw openFailed.
TEST(CoreStoreFile, AFileThatIsNoDatabaseIsRefusedAsNotOpenedWithSQLitesReason) {
    testing::TemporaryHome home;
    const auto file = home.home() / "vantrel.store";
    std::ofstream(file) << "Not a database, only some words that are long enough to fill a header page.";
    try {
        CoreStore store(file);
        FAIL() << "opened";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.kind(), StoreError::Kind::openFailed);
        EXPECT_EQ(error.message(),
                  "The data store at " + file.string() + " could not be opened: file is not a database");
    }
}

TEST_F(CoreStoreTest, AppRoundTripsEveryPropertyWithOrderedCollections) {
    auto app = makeApp(kApp1, "sunrise");
    app.appStoreId = "1234567890";
    // The length 12 keeps the zero byte at the front. With that and the byte ff, which is not
    // valid UTF-8, the value survives only if it is stored as raw bytes.
    app.metadataFolderBookmark = std::string("\0\x01\xff bookmark", 12);
    app.brandVoice = "Warm, brief.";
    // Both the order and the repeated "Alpha" must survive, so the terms can't be kept as a sorted
    // list or a set.
    app.protectedTerms = {"Zeta", "Alpha", "Mid", "Alpha"};
    app.glossary = {{"de-DE", {{"Sunrise", "Sonnenaufgang"}, {"timer", "Zeitschaltuhr"}}},
                    {"fr-FR", {{"Sunrise", "Lever du soleil"}, {"alarm", "réveil"}, {"a/b", "\"q\""}}}};
    app.iconURL = "https://example.com/icon.png";
    app.updatedAt = at(99);
    store_.insert(app);

    // A second store on the same file makes the values come from the database and not from
    // anything the first store holds.
    CoreStore reopened(store_.file());
    const auto loaded = reopened.app(kApp1);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->slug, "sunrise");
    EXPECT_EQ(loaded->displayName, app.displayName);
    EXPECT_EQ(loaded->bundleId, app.bundleId);
    EXPECT_EQ(loaded->appStoreId, "1234567890");
    EXPECT_EQ(loaded->metadataFolderBookmark, app.metadataFolderBookmark);
    EXPECT_EQ(loaded->brandVoice, app.brandVoice);
    EXPECT_EQ(loaded->protectedTerms, app.protectedTerms);
    EXPECT_EQ(loaded->glossary, app.glossary);
    EXPECT_EQ(loaded->sourceLocale, "en-US");
    EXPECT_EQ(loaded->iconURL, app.iconURL);
    EXPECT_EQ(loaded->workspace, std::nullopt);
    EXPECT_EQ(loaded->createdAt, app.createdAt);
    EXPECT_EQ(loaded->updatedAt, app.updatedAt);

    auto empty = makeApp(kApp2, "empty");
    store_.insert(empty);
    EXPECT_TRUE(store_.app(kApp2)->protectedTerms.empty());
    EXPECT_TRUE(store_.app(kApp2)->glossary.empty());
    EXPECT_TRUE(store_.app(kApp2)->metadataFolderBookmark.empty());
}

// Ids are folded to lower case on insert, so the same UUID in the other case clashes with the
// stored one. Text that isn't a UUID is refused too.
TEST_F(CoreStoreTest, IdsAreUniqueAndStoredInLowerCase) {
    store_.insert(makeApp("AAAAAAAA-1111-4111-8111-111111111111", "one"));
    EXPECT_EQ(store_.apps().at(0).id, "aaaaaaaa-1111-4111-8111-111111111111");
    EXPECT_THROW(store_.insert(makeApp("aaaaaaaa-1111-4111-8111-111111111111", "two")), StoreError);
    EXPECT_EQ(store_.apps().size(), 1u);
    store_.insert(ManagedWorkspace{kWorkspace, "A", at(0)});
    EXPECT_THROW(store_.insert(ManagedWorkspace{kWorkspace, "B", at(0)}), StoreError);
    EXPECT_THROW(store_.insert(makeApp("not-a-uuid", "three")), StoreError);
}

// Refused are an empty slug, the dot names, anything with a slash and a leading dot; spaces and
// dashes pass. save applies the same rule as insert, and a refused rename leaves the stored slug
// as it was.
TEST_F(CoreStoreTest, SlugMustBeOnePlainFolderName) {
    for (const char* bad : {"", ".", "..", "a/b", "../up", ".hidden"}) {
        try {
            store_.insert(makeApp(kApp1, bad));
            ADD_FAILURE() << "accepted slug \"" << bad << "\"";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::invalidValue);
        }
    }
    EXPECT_TRUE(store_.apps().empty());
    store_.insert(makeApp(kApp1, "my app-2"));
    auto renamed = *store_.app(kApp1);
    renamed.slug = "x/../../etc";
    EXPECT_THROW(store_.save(renamed), StoreError);
    EXPECT_EQ(store_.app(kApp1)->slug, "my app-2");
}

// save only updates: an app that was never inserted is an error, not a new row.
// insertWithFirstLocale writes two rows, so when the app is refused no locale may remain.
TEST_F(CoreStoreTest, FailedSaveIsThrownAndChangesNothing) {
    auto missing = makeApp(kApp1, "ghost");
    EXPECT_THROW(store_.save(missing), StoreError);  // never inserted
    auto app = makeApp(kApp1, "real");
    app.workspace = kWorkspace;  // no such workspace: the foreign key refuses it
    EXPECT_THROW(store_.insert(app), StoreError);
    EXPECT_TRUE(store_.apps().empty());
    EXPECT_THROW(store_.insertWithFirstLocale(app), StoreError);
    EXPECT_EQ(count("ManagedLocale"), 0);
}

// The first locale takes its code from the app's sourceLocale, "en-US" in makeApp, and starts out
// enabled, with AI safe mode off and no preferred script.
TEST_F(CoreStoreTest, AddAppFlowGivesOneFirstLocale) {
    const auto first = store_.insertWithFirstLocale(makeApp(kApp1, "sunrise"));
    store_.save(first);  // saving the same locale again keeps one membership
    const auto locales = store_.locales(kApp1);
    ASSERT_EQ(locales.size(), 1u);
    EXPECT_EQ(locales[0].code, "en-US");
    EXPECT_TRUE(locales[0].enabled);
    EXPECT_FALSE(locales[0].aiSafeMode);
    EXPECT_EQ(locales[0].preferredScript, std::nullopt);
    EXPECT_EQ(locales[0], first);
}

TEST_F(CoreStoreTest, IdentityDecidesEqualityNotValues) {
    store_.insert(makeApp(kApp1, "sunrise"));
    // Two copies of one stored app stay equal and hash alike after one is edited, so comparing
    // them doesn't tell whether a value has changed.
    auto a = *store_.app(kApp1);
    auto b = *store_.app(kApp1);
    b.displayName = "changed in memory";
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<ManagedApp>{}(a), std::hash<ManagedApp>{}(b));

    // A persistentID of 0 marks a locale not stored yet. insert returns the stored one and leaves
    // its argument alone, so inserting the same value twice gives two rows with different
    // identities.
    ManagedLocale unsaved{0, "de-DE", true, false, std::nullopt, kApp1};
    const auto first = store_.insert(unsaved);
    const auto second = store_.insert(unsaved);
    EXPECT_NE(first, second);
    // Not yet stored: no identity, so the values decide (and == stays reflexive).
    EXPECT_EQ(unsaved, unsaved);
    auto other = unsaved;
    other.code = "fr-FR";
    EXPECT_NE(unsaved, other);
    EXPECT_NE(unsaved, first);
    // The locale read back has the identity of first, so three values make a set of two.
    std::unordered_set<ManagedLocale> set{first, second, *store_.locale(first.persistentID)};
    EXPECT_EQ(set.size(), 2u);
}

// Deleting a workspace only clears the link in its apps. Both apps remain, and so do their 2
// locales, one made with each app.
TEST_F(CoreStoreTest, DeletingAWorkspaceKeepsItsAppsWithoutOne) {
    store_.insert(ManagedWorkspace{kWorkspace, "Studio", at(0)});
    for (const auto& [id, slug] : {std::pair{kApp1, "a"}, std::pair{kApp2, "b"}}) {
        auto app = makeApp(id, slug);
        app.workspace = kWorkspace;
        store_.insertWithFirstLocale(app);
    }
    store_.deleteWorkspace(kWorkspace);
    EXPECT_FALSE(store_.workspace(kWorkspace));
    const auto apps = store_.apps();
    ASSERT_EQ(apps.size(), 2u);
    for (const auto& app : apps)
        EXPECT_EQ(app.workspace, std::nullopt);
    EXPECT_EQ(count("ManagedLocale"), 2);
}

TEST_F(CoreStoreTest, DeletingALocaleChangesNothingElseOfTheApp) {
    const auto first = store_.insertWithFirstLocale(makeApp(kApp1, "a"));
    // The flags are the reverse of the first locale's and a script is set, so a mix-up of the two
    // rows would show.
    store_.insert(ManagedLocale{0, "fr-FR", false, true, "Latn", kApp1});
    store_.deleteLocale(first);
    const auto left = store_.locales(kApp1);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].code, "fr-FR");
    EXPECT_EQ(left[0].preferredScript, "Latn");
    EXPECT_TRUE(left[0].aiSafeMode);
    EXPECT_EQ(store_.app(kApp1)->slug, "a");
}

// Only the first insert is announced: the second fails on the repeated id, and the deletion comes
// after the disconnect.
TEST_F(CoreStoreTest, CommittedWritesAreAnnounced) {
    std::vector<std::string> seen;
    const int token = store_.changes().connect([&](const ChangeBatch& batch) {
        seen.insert(seen.end(), batch.models().begin(), batch.models().end());
    });
    store_.insert(ManagedWorkspace{kWorkspace, "Studio", at(0)});
    EXPECT_THROW(store_.insert(ManagedWorkspace{kWorkspace, "Again", at(0)}), StoreError);
    store_.changes().disconnect(token);
    store_.deleteWorkspace(kWorkspace);
    EXPECT_EQ(seen, std::vector<std::string>{"ManagedWorkspace"});
}

// Writes inside a caller's transaction are gathered and sent as one batch after the commit; a
// rollback sends nothing.
TEST_F(CoreStoreTest, AWriteInsideACallersTransactionIsAnnouncedWhenItCommits) {
    std::vector<std::string> seen;
    int batches = 0;
    store_.changes().connect([&](const ChangeBatch& batch) {
        const auto& models = batch.models();
        ++batches;
        // A batch sent while the transaction is still open gets the prefix "early", which makes
        // the final comparison fail.
        for (const auto& model : models)
            seen.push_back(store_.connection().inTransaction() ? "early " + model : model);
    });
    auto& db = store_.connection();
    // The exception must undo the insert and still reach the caller. The row is gone as well,
    // since the same id goes in again below.
    EXPECT_THROW(db.transaction([&] {
        store_.insert(ManagedWorkspace{kWorkspace, "Rolled back", at(0)});
        throw std::runtime_error("caller gives up");
    }),
                 std::runtime_error);
    EXPECT_TRUE(seen.empty());
    db.transaction([&] {
        store_.insert(ManagedWorkspace{kWorkspace, "Studio", at(0)});
        store_.insertWithFirstLocale(makeApp(kApp1, "a"));
        EXPECT_TRUE(seen.empty());
    });
    // The names come in the order of the writes, with the app before its locale.
    EXPECT_EQ(seen, (std::vector<std::string>{"ManagedWorkspace", "ManagedApp", "ManagedLocale"}));
    EXPECT_EQ(batches, 1);
}

// SQLite removes the write-ahead log when the last connection to the file closes.
TEST(CoreStoreThreads, AThreadsConnectionClosesWhenTheThreadEnds) {
    testing::TemporaryFolder folder;
    const auto file = folder.path() / "store.sqlite";
    // The store is made inside a thread, so the main thread has no connection until the last line.
    // An earlier use here would open one and keep the write-ahead log in place.
    std::unique_ptr<CoreStore> store;
    std::thread([&] {
        store = std::make_unique<CoreStore>(file);
        store->insert(makeApp(kApp1, "a"));
    }).join();
    // One thread after another: two connections closing at the same moment may each see the other
    // and both leave the write-ahead log, which says nothing about connections piling up.
    for (int t = 0; t < 4; ++t)
        std::thread([&] { EXPECT_EQ(store->apps().size(), 1u); }).join();
    EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal"));
    EXPECT_EQ(store->apps().size(), 1u);  // a new thread simply opens its own again
}

TEST_F(CoreStoreTest, EachThreadWritesThroughItsOwnConnection) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            char id[37];
            for (int i = 0; i < 5; ++i) {
                // t fills the first 8 digits and i the last 12, giving 36 characters and the
                // closing zero that id[37] has room for. Thread 2 in round 3 gives
                // 00000002-0000-4000-8000-000000000003 and the slug "app23"; with i below 10 no
                // two slugs are the same.
                std::snprintf(id, sizeof id, "%08d-0000-4000-8000-%012d", t, i);
                store_.insert(makeApp(id, "app" + std::to_string(t * 10 + i), i));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // 4 threads with 5 apps each; fewer would mean that a write was lost while another thread was
    // writing.
    EXPECT_EQ(store_.apps().size(), 20u);
}

}  // namespace
}  // namespace vantrel
