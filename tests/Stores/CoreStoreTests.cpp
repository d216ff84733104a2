#include "Core/Stores/CoreStore.hpp"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <thread>
#include <unordered_set>

#include "Core/Metadata/FieldRule.hpp"
#include "Core/Metadata/PushHistoryEntry.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

using namespace std::chrono_literals;

TimePoint at(int seconds) {
    return TimePoint(std::chrono::seconds(1'770'000'000 + seconds)) + 123456789ns;
}

ManagedApp makeApp(const std::string& id, const std::string& slug, int created = 0) {
    ManagedApp app;
    app.id = id;
    app.slug = slug;
    app.displayName = "Display " + slug;
    app.bundleId = "com.example." + slug;
    app.sourceLocale = "en-US";
    app.createdAt = at(created);
    app.updatedAt = at(created);
    return app;
}

const std::string kApp1 = "11111111-1111-4111-8111-111111111111";
const std::string kApp2 = "22222222-2222-4222-8222-222222222222";
const std::string kWorkspace = "C3A1F2B4-5D6E-4F70-8A9B-0C1D2E3F4A5B";

class CoreStoreTest : public ::testing::Test {
protected:
    testing::TemporaryFolder folder_;
    CoreStore store_{folder_.path() / "Pondrel" / "store.sqlite"};

    std::int64_t count(const std::string& table) {
        auto query = store_.connection().prepare("SELECT count(*) FROM \"" + table + "\"");
        query.step();
        return query.integer(0);
    }
};

TEST(CoreSchemaList, ElevenModelsInSchemaOrder) {
    const auto models = CoreSchema::allModels();
    ASSERT_EQ(models.size(), 11u);
    EXPECT_EQ(models.front(), "ManagedApp");
    EXPECT_EQ(models[2], "FieldRule");
    EXPECT_EQ(models[5], "ManagedWorkspace");
    EXPECT_EQ(models.back(), "CachedReview");
    EXPECT_EQ(CoreSchema::version, "1.0.0");
}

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

TEST_F(CoreStoreTest, RefusesAStoreOfANewerSchema) {
    store_.connection().exec("PRAGMA user_version = " + std::to_string(CoreSchema::userVersion + 1));
    EXPECT_THROW(CoreStore(store_.file()), StoreError);
}

TEST_F(CoreStoreTest, AppRoundTripsEveryPropertyWithOrderedCollections) {
    auto app = makeApp(kApp1, "sunrise");
    app.appStoreId = "1234567890";
    app.metadataFolderBookmark = std::string("\0\x01\xff bookmark", 12);
    app.brandVoice = "Warm, brief.";
    app.protectedTerms = {"Zeta", "Alpha", "Mid", "Alpha"};
    app.glossary = {{"de-DE", {{"Sunrise", "Sonnenaufgang"}, {"timer", "Zeitschaltuhr"}}},
                    {"fr-FR", {{"Sunrise", "Lever du soleil"}, {"alarm", "réveil"}, {"a/b", "\"q\""}}}};
    app.iconURL = "https://example.com/icon.png";
    app.updatedAt = at(99);
    store_.insert(app);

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

TEST_F(CoreStoreTest, IdsAreUniqueAndStoredInLowerCase) {
    store_.insert(makeApp("AAAAAAAA-1111-4111-8111-111111111111", "one"));
    EXPECT_EQ(store_.apps().at(0).id, "aaaaaaaa-1111-4111-8111-111111111111");
    EXPECT_THROW(store_.insert(makeApp("aaaaaaaa-1111-4111-8111-111111111111", "two")), StoreError);
    EXPECT_EQ(store_.apps().size(), 1u);
    store_.insert(ManagedWorkspace{kWorkspace, "A", at(0)});
    EXPECT_THROW(store_.insert(ManagedWorkspace{kWorkspace, "B", at(0)}), StoreError);
    EXPECT_THROW(store_.insert(makeApp("not-a-uuid", "three")), StoreError);
}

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
    auto a = *store_.app(kApp1);
    auto b = *store_.app(kApp1);
    b.displayName = "changed in memory";
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<ManagedApp>{}(a), std::hash<ManagedApp>{}(b));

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
    std::unordered_set<ManagedLocale> set{first, second, *store_.locale(first.persistentID)};
    EXPECT_EQ(set.size(), 2u);
}

PushHistoryEntry historyRow(const std::string& app) {
    return PushHistoryEntry(at(0), "en-US", FieldType::name, "", "Sunrise", true, std::nullopt, std::nullopt,
                            std::nullopt, std::nullopt, std::nullopt, app);
}

// Over the real definitions of every child table that exists.
TEST_F(CoreStoreTest, DeletingAnAppCascadesToEveryChildTable) {
    store_.insert(ManagedWorkspace{kWorkspace, "Studio", at(0)});
    auto app = makeApp(kApp1, "doomed");
    app.workspace = kWorkspace;
    store_.insertWithFirstLocale(app);
    auto other = makeApp(kApp2, "kept");
    other.workspace = kWorkspace;
    store_.insertWithFirstLocale(other);
    for (const auto& id : {kApp1, kApp2}) {
        FieldRule::insert(store_, FieldRule(FieldType::name, TranslateMode::on, std::nullopt, id));
        PushHistoryEntry::insert(store_, {historyRow(id)});
    }

    store_.deleteApp(kApp1);

    for (const char* table : {"ManagedLocale", "FieldRule", "PushHistoryEntry"})
        EXPECT_EQ(count(table), 1) << table;  // only the other app's row is left
    ASSERT_TRUE(store_.workspace(kWorkspace));
    const auto members = store_.apps(kWorkspace);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].id, kApp2);
}

// A stale copy of a deleted row must not reach the row another app got after it.
TEST_F(CoreStoreTest, StaleCopiesOfDeletedRowsChangeNoOtherRow) {
    store_.insert(makeApp(kApp1, "a"));
    store_.insert(makeApp(kApp2, "b"));
    const auto staleLocale = store_.insert(ManagedLocale{0, "de-DE", true, false, std::nullopt, kApp1});
    const auto staleEntry = PushHistoryEntry::insert(store_, {historyRow(kApp1)}).at(0);
    store_.deleteLocale(staleLocale);
    PushHistoryEntry::remove(store_, staleEntry);
    const auto fresh = store_.insert(ManagedLocale{0, "ja", true, false, std::nullopt, kApp2});
    const auto freshEntry = PushHistoryEntry::insert(store_, {historyRow(kApp2)}).at(0);
    EXPECT_NE(fresh.persistentID, staleLocale.persistentID);
    EXPECT_NE(freshEntry.persistentID, staleEntry.persistentID);

    auto edited = staleLocale;
    edited.code = "fr-FR";
    EXPECT_THROW(store_.save(edited), StoreError);
    EXPECT_THROW(store_.deleteLocale(staleLocale), StoreError);
    EXPECT_THROW(PushHistoryEntry::remove(store_, staleEntry), StoreError);
    // Naming another app than the row's owner changes nothing either.
    auto moved = fresh;
    moved.app = kApp1;
    EXPECT_THROW(store_.save(moved), StoreError);
    EXPECT_THROW(store_.deleteLocale(moved), StoreError);

    ASSERT_EQ(store_.locales(kApp2).size(), 1u);
    EXPECT_EQ(store_.locales(kApp2)[0].code, "ja");
    EXPECT_TRUE(store_.locales(kApp1).empty());
    EXPECT_EQ(PushHistoryEntry::forApp(store_, kApp2).size(), 1u);
}

// A file written by schema 1: the same tables without declared row keys.
TEST(CoreStoreMigration, SchemaOneFileKeepsEveryRowUnderItsOldNumber) {
    testing::TemporaryFolder folder;
    const auto file = folder.path() / "store.sqlite";
    {
        SQLiteDatabase db(file);
        db.exec(R"(CREATE TABLE "ManagedWorkspace" ("id" TEXT NOT NULL UNIQUE, "name" TEXT NOT NULL,
                   "createdAt" INTEGER NOT NULL))");
        db.exec(R"(CREATE TABLE "ManagedApp" ("id" TEXT NOT NULL UNIQUE, "slug" TEXT NOT NULL,
                   "displayName" TEXT NOT NULL, "bundleId" TEXT NOT NULL, "appStoreId" TEXT NOT NULL,
                   "metadataFolderBookmark" BLOB NOT NULL, "brandVoice" TEXT NOT NULL,
                   "protectedTerms" TEXT NOT NULL, "glossary" TEXT NOT NULL, "sourceLocale" TEXT NOT NULL,
                   "iconURL" TEXT NOT NULL, "workspace" TEXT REFERENCES "ManagedWorkspace"("id") ON DELETE SET NULL,
                   "createdAt" INTEGER NOT NULL, "updatedAt" INTEGER NOT NULL))");
        db.exec(R"(CREATE TABLE "ManagedLocale" ("code" TEXT NOT NULL, "enabled" INTEGER NOT NULL,
                   "aiSafeMode" INTEGER NOT NULL, "preferredScript" TEXT,
                   "app" TEXT REFERENCES "ManagedApp"("id") ON DELETE CASCADE))");
        db.exec(R"(CREATE INDEX "ManagedLocale_app" ON "ManagedLocale"("app"))");
        db.exec(R"(CREATE TABLE "FieldRule" ("fieldType" TEXT NOT NULL, "translateMode" TEXT NOT NULL,
                   "maxLength" INTEGER NOT NULL, "app" TEXT REFERENCES "ManagedApp"("id") ON DELETE CASCADE))");
        db.exec(R"(INSERT INTO "ManagedApp" VALUES (')" + kApp1 +
                R"(', 'a', 'A', 'com.a', '', x'', '', '[]', '{}', 'en-US', '', NULL, 0, 0))");
        for (const char* code : {"en-US", "de-DE", "ja"}) {
            db.prepare(R"(INSERT INTO "ManagedLocale" VALUES (?, 1, 0, NULL, ?))")
                .bind(1, std::string_view(code))
                .bind(2, std::string_view(kApp1))
                .run();
        }
        db.exec(R"(DELETE FROM "ManagedLocale" WHERE "code" = 'de-DE')");
        db.exec(R"(INSERT INTO "FieldRule" VALUES ('keywords', 'optimized', 100, ')" + kApp1 + "')");
        db.exec("PRAGMA user_version = 1");
    }

    CoreStore store(file);
    {
        auto version = store.connection().prepare("PRAGMA user_version");
        version.step();
        EXPECT_EQ(version.integer(0), CoreSchema::userVersion);
    }
    const auto locales = store.locales(kApp1);
    ASSERT_EQ(locales.size(), 2u);
    EXPECT_EQ(locales[0].code, "en-US");
    EXPECT_EQ(locales[0].persistentID, 1);
    EXPECT_EQ(locales[1].code, "ja");
    EXPECT_EQ(locales[1].persistentID, 3);
    const auto rules = FieldRule::forApp(store, kApp1);
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].persistentID, 1);
    EXPECT_EQ(rules[0].maxLength, 100);

    // Migrated tables keep their keys to themselves: the deleted last row's number is not given out again.
    store.deleteLocale(locales[1]);
    EXPECT_EQ(store.insert(ManagedLocale{0, "ko", true, false, std::nullopt, kApp1}).persistentID, 4);
    store.deleteApp(kApp1);  // the cascade still holds on the rebuilt tables
    EXPECT_TRUE(FieldRule::forApp(store, kApp1).empty());
    EXPECT_TRUE(store.locales(kApp1).empty());
}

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
    store_.insert(ManagedLocale{0, "fr-FR", false, true, "Latn", kApp1});
    store_.deleteLocale(first);
    const auto left = store_.locales(kApp1);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].code, "fr-FR");
    EXPECT_EQ(left[0].preferredScript, "Latn");
    EXPECT_TRUE(left[0].aiSafeMode);
    EXPECT_EQ(store_.app(kApp1)->slug, "a");
}

TEST_F(CoreStoreTest, CommittedWritesAreAnnounced) {
    std::vector<std::string> seen;
    const int token = store_.changes().connect([&](const std::string& model) { seen.push_back(model); });
    store_.insert(ManagedWorkspace{kWorkspace, "Studio", at(0)});
    EXPECT_THROW(store_.insert(ManagedWorkspace{kWorkspace, "Again", at(0)}), StoreError);
    store_.changes().disconnect(token);
    store_.deleteWorkspace(kWorkspace);
    EXPECT_EQ(seen, std::vector<std::string>{"ManagedWorkspace"});
}

TEST_F(CoreStoreTest, AWriteInsideACallersTransactionIsAnnouncedWhenItCommits) {
    std::vector<std::string> seen;
    store_.changes().connect([&](const std::string& model) {
        seen.push_back(store_.connection().inTransaction() ? "early " + model : model);
    });
    auto& db = store_.connection();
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
    EXPECT_EQ(seen, (std::vector<std::string>{"ManagedWorkspace", "ManagedApp", "ManagedLocale"}));
}

TEST_F(CoreStoreTest, DeletingAnAppAnnouncesEveryModelItsCascadesReach) {
    store_.insertWithFirstLocale(makeApp(kApp1, "a"));
    FieldRule::insert(store_, FieldRule(FieldType::name, TranslateMode::on, std::nullopt, kApp1));
    PushHistoryEntry::insert(store_, {historyRow(kApp1)});
    std::set<std::string> seen;
    store_.changes().connect([&](const std::string& model) { seen.insert(model); });
    store_.deleteApp(kApp1);
    EXPECT_EQ(seen, (std::set<std::string>{"ManagedApp", "ManagedLocale", "FieldRule", "PushHistoryEntry"}));
}

// SQLite removes the write-ahead log when the last connection to the file closes.
TEST(CoreStoreThreads, AThreadsConnectionClosesWhenTheThreadEnds) {
    testing::TemporaryFolder folder;
    const auto file = folder.path() / "store.sqlite";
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
                std::snprintf(id, sizeof id, "%08d-0000-4000-8000-%012d", t, i);
                store_.insert(makeApp(id, "app" + std::to_string(t * 10 + i), i));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(store_.apps().size(), 20u);
}

}  // namespace
}  // namespace vantrel
