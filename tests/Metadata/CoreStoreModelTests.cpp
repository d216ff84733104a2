// The core store over the metadata models' own tables: deleting an app reaches them, stale rows stay
// stale, and a schema-1 file keeps their rows.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Core/Metadata/FieldRule.hpp"
#include "Core/Metadata/PushHistoryEntry.hpp"
#include "Core/Stores/CoreStore.hpp"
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

// Rows made here differ only in their app, so a test can tell them apart by owner and by the
// number the store gives them.
PushHistoryEntry historyRow(const std::string& app) {
    return PushHistoryEntry(at(0), "en-US", FieldType::name, "", "Sunrise", true, std::nullopt, std::nullopt,
                            std::nullopt, std::nullopt, std::nullopt, app);
}

// Over the real definitions of every child table that exists.
TEST_F(CoreStoreTest, DeletingAnAppCascadesToEveryChildTable) {
    // The workspace goes in first because both apps refer to it.
    store_.insert(ManagedWorkspace{kWorkspace, "Studio", at(0)});
    auto app = makeApp(kApp1, "doomed");
    app.workspace = kWorkspace;
    store_.insertWithFirstLocale(app);
    auto other = makeApp(kApp2, "kept");
    other.workspace = kWorkspace;
    store_.insertWithFirstLocale(other);
    // With the locale that came with each app, every child table checked below now holds two rows,
    // one per app. After the deletion a count of 2 would mean a missed cascade, and 0 one that
    // reached too far.
    for (const auto& id : {kApp1, kApp2}) {
        FieldRule::insert(store_, FieldRule(FieldType::name, TranslateMode::on, std::nullopt, id));
        PushHistoryEntry::insert(store_, {historyRow(id)});
    }

    store_.deleteApp(kApp1);

    for (const char* table : {"ManagedLocale", "FieldRule", "PushHistoryEntry"})
        EXPECT_EQ(count(table), 1) << table;  // only the other app's row is left
    // The cascade runs from an app to its children and not to its workspace, which must survive
    // with its other app.
    ASSERT_TRUE(store_.workspace(kWorkspace));
    const auto members = store_.apps(kWorkspace);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].id, kApp2);
}

// A stale copy of a deleted row must not reach the row another app got after it.
TEST_F(CoreStoreTest, StaleCopiesOfDeletedRowsChangeNoOtherRow) {
    // A plain insert adds no locale of its own, which the count of one locale at the end relies
    // on.
    store_.insert(makeApp(kApp1, "a"));
    store_.insert(makeApp(kApp2, "b"));
    // insert returns the row with the number the store gave it, and this copy keeps that number
    // after the row is gone.
    const auto staleLocale = store_.insert(ManagedLocale{0, "de-DE", true, false, std::nullopt, kApp1});
    const auto staleEntry = PushHistoryEntry::insert(store_, {historyRow(kApp1)}).at(0);
    store_.deleteLocale(staleLocale);
    PushHistoryEntry::remove(store_, staleEntry);
    const auto fresh = store_.insert(ManagedLocale{0, "ja", true, false, std::nullopt, kApp2});
    const auto freshEntry = PushHistoryEntry::insert(store_, {historyRow(kApp2)}).at(0);
    // SQLite by default numbers a new row one above the highest in use, so after the last row is
    // deleted its number would be handed out again. The stale copy would then name the new row of
    // the other app.
    EXPECT_NE(fresh.persistentID, staleLocale.persistentID);
    EXPECT_NE(freshEntry.persistentID, staleEntry.persistentID);

    // The copy is edited so that a save that did get through would show as a changed code in the
    // checks at the end.
    auto edited = staleLocale;
    edited.code = "fr-FR";
    EXPECT_THROW(store_.save(edited), StoreError);
    EXPECT_THROW(store_.deleteLocale(staleLocale), StoreError);
    EXPECT_THROW(PushHistoryEntry::remove(store_, staleEntry), StoreError);
    // Naming another app than the row's owner changes nothing either.
    auto moved = fresh;
    // The number is valid here and only the owner is wrong, so number and app must both match
    // before a row is changed or deleted.
    moved.app = kApp1;
    EXPECT_THROW(store_.save(moved), StoreError);
    EXPECT_THROW(store_.deleteLocale(moved), StoreError);

    // The refusals must also leave no trace: the fresh locale still has its own code, and the
    // fresh history entry is still there.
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
        // This connection lives in its own block, so it is closed before the store opens the same
        // file.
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
        // The values are matched by position, so they must follow the column order of the CREATE
        // TABLE above; the NULL is the workspace.
        db.exec(R"(INSERT INTO "ManagedApp" VALUES (')" + kApp1 +
                R"(', 'a', 'A', 'com.a', '', x'', '', '[]', '{}', 'en-US', '', NULL, 0, 0))");
        // The table declares no key, so SQLite numbers these rows itself: 1, 2 and 3 in this
        // order.
        for (const char* code : {"en-US", "de-DE", "ja"}) {
            db.prepare(R"(INSERT INTO "ManagedLocale" VALUES (?, 1, 0, NULL, ?))")
                .bind(1, std::string_view(code))
                .bind(2, std::string_view(kApp1))
                .run();
        }
        // Leaves a gap, so that rows 1 and 3 remain. A migration that copied the rows without
        // their numbers would turn 3 into 2 and be caught below.
        db.exec(R"(DELETE FROM "ManagedLocale" WHERE "code" = 'de-DE')");
        db.exec(R"(INSERT INTO "FieldRule" VALUES ('keywords', 'optimized', 100, ')" + kApp1 + "')");
        // user_version is a number that SQLite keeps in the file for the application; here it
        // marks the file as schema 1.
        db.exec("PRAGMA user_version = 1");
    }

    // Opening the store is what migrates the file; no separate call is made.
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
    // The deleted locale had number 3, the highest in the table. Plain row numbering would give 3
    // again, so 4 shows that the rebuilt table remembers the numbers it has used.
    EXPECT_EQ(store.insert(ManagedLocale{0, "ko", true, false, std::nullopt, kApp1}).persistentID, 4);
    store.deleteApp(kApp1);  // the cascade still holds on the rebuilt tables
    EXPECT_TRUE(FieldRule::forApp(store, kApp1).empty());
    // Covers both a locale carried over from the old file, en-US, and one inserted after the
    // migration, ko.
    EXPECT_TRUE(store.locales(kApp1).empty());
}

TEST_F(CoreStoreTest, DeletingAnAppAnnouncesEveryModelItsCascadesReach) {
    store_.insertWithFirstLocale(makeApp(kApp1, "a"));
    FieldRule::insert(store_, FieldRule(FieldType::name, TranslateMode::on, std::nullopt, kApp1));
    PushHistoryEntry::insert(store_, {historyRow(kApp1)});
    std::set<std::string> seen;
    int batches = 0;
    // The listener is connected after the rows are set up, so it hears of the deletion and not of
    // the inserts.
    store_.changes().connect([&](const ChangeBatch& batch) {
        const auto& models = batch.models();
        ++batches;
        seen.insert(models.begin(), models.end());
    });
    store_.deleteApp(kApp1);
    // Only the app is deleted by name; the child rows go with it, and their models must still be
    // announced.
    EXPECT_EQ(seen, (std::set<std::string>{"ManagedApp", "ManagedLocale", "FieldRule", "PushHistoryEntry"}));
    // A listener gets the whole deletion in one call, not one call per table.
    EXPECT_EQ(batches, 1);
}

// A push run is the news of the apps its rows belong to, and so are a removed row and an app removed
// with its history.
TEST_F(CoreStoreTest, PushHistoryIsTheNewsOfTheAppsItsRowsBelongTo) {
    store_.insertWithFirstLocale(makeApp(kApp1, "a"));
    store_.insertWithFirstLocale(makeApp(kApp2, "b"));
    // Only the second app gets a field rule, because its deletion is the step that expects news of
    // that model.
    FieldRule::insert(store_, FieldRule(FieldType::name, TranslateMode::on, std::nullopt, kApp2));
    std::vector<ChangeBatch> batches;
    store_.changes().connect([&](const ChangeBatch& batch) { batches.push_back(batch); });
    // The four calls from here on should give one batch each, in this order, which is what the
    // indexes below rely on. Two rows of one app still name that app once.
    const auto first = PushHistoryEntry::insert(store_, {historyRow(kApp1), historyRow(kApp1)});
    // One run over two apps is a single batch that names both.
    PushHistoryEntry::insert(store_, {historyRow(kApp1), historyRow(kApp2)});
    PushHistoryEntry::remove(store_, first.at(0));
    store_.deleteApp(kApp2);

    ChangedApps both = ChangedApps::only(kApp1);
    both.add(kApp2);
    // Stops the test here on a wrong count, since the lines below index into the vector.
    ASSERT_EQ(batches.size(), 4u);
    EXPECT_EQ(batches[0].appsOf("PushHistoryEntry"), ChangedApps::only(kApp1));
    EXPECT_EQ(batches[1].appsOf("PushHistoryEntry"), both);
    EXPECT_EQ(batches[2].appsOf("PushHistoryEntry"), ChangedApps::only(kApp1));
    // Rows of the first app are still in the history table, but they are untouched by this
    // deletion, so only the second app may be named.
    for (const char* model : {"ManagedApp", "ManagedLocale", "FieldRule", "PushHistoryEntry"})
        EXPECT_EQ(batches[3].appsOf(model), ChangedApps::only(kApp2)) << model;
}

}  // namespace
}  // namespace vantrel
