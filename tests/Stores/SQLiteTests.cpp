#include "Core/Stores/SQLite.hpp"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

class SQLiteTest : public ::testing::Test {
protected:
    void SetUp() override { db.exec(R"(CREATE TABLE "t" ("n" INTEGER))"); }

    std::vector<std::int64_t> rows() {
        auto query = db.prepare(R"(SELECT "n" FROM "t" ORDER BY "n")");
        std::vector<std::int64_t> out;
        while (query.step())
            out.push_back(query.integer(0));
        return out;
    }
    void insert(std::int64_t n) { db.prepare(R"(INSERT INTO "t" VALUES (?))").bind(1, n).run(); }

    testing::TemporaryFolder folder;
    SQLiteDatabase db{folder.path() / "store.sqlite"};
};

std::string pragma(SQLiteDatabase& db, const char* name) {
    auto query = db.prepare(std::string("PRAGMA ") + name);
    query.step();
    return query.text(0);
}

// A new file is switched to WAL without waiting for the disk; every connection, the first one
// included, then writes with the usual durability.
TEST_F(SQLiteTest, ANewFileAndAReopenedOneAreBothInWALWithNormalSync) {
    insert(1);
    SQLiteDatabase second{folder.path() / "store.sqlite"};
    for (SQLiteDatabase* each : {&db, &second}) {
        EXPECT_EQ(pragma(*each, "journal_mode"), "wal");
        EXPECT_EQ(pragma(*each, "synchronous"), "1");  // NORMAL
    }
    auto count = second.prepare(R"(SELECT count(*) FROM "t")");
    count.step();
    EXPECT_EQ(count.integer(0), 1);
}

TEST_F(SQLiteTest, PrepareTakesExactlyOneStatement) {
    for (const char* sql : {R"(SELECT 1; DROP TABLE "t")", "SELECT 1; SELECT 2", "", "  ;"}) {
        try {
            db.prepare(sql);
            ADD_FAILURE() << "prepared \"" << sql << "\"";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.kind(), StoreError::Kind::invalidValue) << sql;
        }
    }
    EXPECT_NO_THROW(db.prepare("SELECT 1;  \n").step());
    insert(1);
    EXPECT_EQ(rows(), std::vector<std::int64_t>{1});  // the table is still there
}

TEST_F(SQLiteTest, InnerFailureCaughtByTheOuterBodyUndoesOnlyTheInnerWork) {
    db.transaction([&] {
        insert(1);
        try {
            db.transaction([&] {
                insert(2);
                throw std::runtime_error("inner");
            });
        } catch (const std::runtime_error&) {
        }
        db.transaction([&] { insert(3); });
    });
    EXPECT_EQ(rows(), (std::vector<std::int64_t>{1, 3}));
    EXPECT_FALSE(db.inTransaction());

    EXPECT_THROW(db.transaction([&] {
        insert(4);
        db.transaction([&] { insert(5); });
        throw std::runtime_error("outer");
    }),
                 std::runtime_error);
    EXPECT_EQ(rows(), (std::vector<std::int64_t>{1, 3}));
}

TEST_F(SQLiteTest, AfterCommitActionsWaitForTheCommitAndGoWithARollback) {
    std::vector<std::string> ran;
    db.afterCommit([&] { ran.push_back("outside"); });
    EXPECT_EQ(ran, std::vector<std::string>{"outside"});
    ran.clear();

    db.transaction([&] {
        db.afterCommit([&] { ran.push_back(db.inTransaction() ? "early" : "kept"); });
        try {
            db.transaction([&] {
                db.afterCommit([&] { ran.push_back("rolled back"); });
                throw std::runtime_error("inner");
            });
        } catch (const std::runtime_error&) {
        }
        EXPECT_TRUE(ran.empty());
    });
    EXPECT_EQ(ran, std::vector<std::string>{"kept"});

    ran.clear();
    EXPECT_THROW(db.transaction([&] {
        db.afterCommit([&] { ran.push_back("rolled back"); });
        throw std::runtime_error("outer");
    }),
                 std::runtime_error);
    db.transaction([] {});
    EXPECT_TRUE(ran.empty());
}

// One call per committed transaction, each table once; nested savepoints that roll back take their
// notes with them, and a commit that noted nothing is not heard.
TEST_F(SQLiteTest, TheChangeListenerHearsEachCommittedTransactionOnce) {
    std::vector<std::vector<std::string>> heard;
    db.setChangeListener([&](const ChangeBatch& batch) {
        heard.push_back(batch.models());
        EXPECT_FALSE(db.inTransaction());
    });
    db.noteChanged("t");
    EXPECT_EQ(heard, (std::vector<std::vector<std::string>>{{"t"}}));
    heard.clear();

    db.transaction([&] {
        db.noteChanged("t");
        try {
            db.transaction([&] {
                db.noteChanged("gone");
                throw std::runtime_error("inner");
            });
        } catch (const std::runtime_error&) {
        }
        db.transaction([&] {
            db.noteChanged("u");
            db.noteChanged("t");
        });
        EXPECT_TRUE(heard.empty());
    });
    EXPECT_EQ(heard, (std::vector<std::vector<std::string>>{{"t", "u"}}));

    heard.clear();
    EXPECT_THROW(db.transaction([&] {
        db.noteChanged("t");
        throw std::runtime_error("outer");
    }),
                 std::runtime_error);
    db.transaction([] {});
    EXPECT_TRUE(heard.empty());
}

// Each table is heard with the apps noted for it, in the case of none noted as every app; the apps a
// rolled back savepoint noted go with it.
TEST_F(SQLiteTest, TheChangeListenerHearsTheAppsNotedForEachTable) {
    std::vector<ChangeBatch> heard;
    db.setChangeListener([&](const ChangeBatch& batch) { heard.push_back(batch); });
    db.transaction([&] {
        db.noteChanged("t", "app-a");
        db.noteChanged("u");
        try {
            db.transaction([&] {
                db.noteChanged("t", "app-gone");
                db.noteChanged("v", "app-gone");
                throw std::runtime_error("inner");
            });
        } catch (const std::runtime_error&) {
        }
        db.noteChanged("t", "APP-C");
        db.noteChanged("t", "app-a");
    });
    db.noteChanged("t", "app-b");
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].models(), (ChangedModels{"t", "u"}));
    EXPECT_EQ(heard[0].appsOf("t").ids(), (std::set<std::string, std::less<>>{"app-a", "app-c"}));
    EXPECT_FALSE(heard[0].appsOf("t").touches("app-gone"));
    EXPECT_TRUE(heard[0].appsOf("u").isEvery());
    EXPECT_TRUE(heard[0].appsOf("v").isEmpty());
    EXPECT_EQ(heard[1].appsOf("t"), ChangedApps::only("app-b"));
}

// A kept statement is the same one at every use and starts afresh each time: after a run, a failed
// run, a rolled back transaction or a read left half-way.
TEST_F(SQLiteTest, AReusedStatementIsPreparedOnceAndHandedOutReset) {
    db.exec(R"(CREATE TABLE "u" ("n" INTEGER UNIQUE))");
    const std::string insertion = R"(INSERT INTO "u" VALUES (?))";
    auto& first = db.reused(insertion);
    first.bind(1, std::int64_t{1}).run();
    EXPECT_EQ(&db.reused(insertion), &first);
    EXPECT_THROW(db.reused(insertion).bind(1, std::int64_t{1}).run(), StoreError);
    EXPECT_THROW(db.transaction([&] {
        db.reused(insertion).bind(1, std::int64_t{2}).run();
        throw std::runtime_error("undone");
    }),
                 std::runtime_error);
    db.transaction([&] { db.reused(insertion).bind(1, std::int64_t{3}).run(); });

    const std::string reading = R"(SELECT "n" FROM "u" ORDER BY "n")";
    ASSERT_TRUE(db.reused(reading).step());  // left on its first row
    for (int use = 0; use < 2; ++use) {
        auto& query = db.reused(reading);
        std::vector<std::int64_t> read;
        while (query.step())
            read.push_back(query.integer(0));
        EXPECT_EQ(read, (std::vector<std::int64_t>{1, 3}));
    }
    // A statement that cannot be prepared is not kept: every use fails the same way.
    for (int use = 0; use < 2; ++use)
        EXPECT_THROW(db.reused(R"(SELECT "n" FROM "missing")"), StoreError);
}

}  // namespace
}  // namespace vantrel
