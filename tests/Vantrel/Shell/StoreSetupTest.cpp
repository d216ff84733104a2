/*
 * Checks how StoreSetup picks, copies, opens and, if need be, sets aside the data store at
 * start-up. resolveStoreURL chooses between the current place and the earlier one, and
 * makeCoreStore opens the result and decides what a failure means. A damaged store is moved aside
 * and replaced by an empty one, while a busy, newer or otherwise failing store is left as it is
 * and ends start-up with StoreSetupError. A store counts as its main file plus the companions
 * named by StoreSetup::suffixes, and the tests check that these stay together. Failures come from
 * real bad files, from a second process, or from an opener passed in by the test.
 */
#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include <QProcess>

#include "Core/Stores/SQLite.hpp"
#include "Vantrel/Shell/StoreSetup.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;
using vantrel::testing::CapturedLog;
using vantrel::testing::TemporaryHome;

// Creates the missing parent folders too, so writing a store file also makes the store's folder.
void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Sorted, because a directory is listed in no particular order and the tests compare whole lists.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A real store with one app, as an earlier run left it.
void makeStoreWithApp(const fs::path& file, const std::string& name) {
    // The store is local, so it is closed on return and the test opens the file afresh.
    CoreStore store(file);
    ManagedApp app;
    app.id = "6a1b2c3d-0000-4000-8000-000000000001";
    app.slug = "app";
    app.displayName = name;
    store.insert(app);
}

// Each test gets a home and a log of its own, so neither files nor messages carry over from one to
// the next.
class StoreSetupTest : public ::testing::Test {
protected:
    TemporaryHome home;
    CapturedLog log{"Bootstrap"};
};

TEST_F(StoreSetupTest, FirstRunCreatesThePrivateFolderAndAnEmptyStore) {
    const auto result = StoreSetup::makeCoreStore();
    ASSERT_TRUE(result.store);
    EXPECT_EQ(result.store->file(), home.dataHome() / "Pondrel" / "vantrel.store");
    EXPECT_TRUE(fs::is_regular_file(StoreSetup::storeURL()));
    struct stat info {};
    ASSERT_EQ(::stat(StoreSetup::storeDirectory().c_str(), &info), 0);
    // The mask keeps only the permission bits; 0700 gives access to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_FALSE(result.keptAside);
    // An ordinary first run has no earlier store to copy and nothing to report.
    EXPECT_TRUE(log.lines().empty());
}

// The files the earlier store consists of, as endings of its name. The empty ending is the main
// database file.
struct LegacyCase {
    std::vector<std::string> suffixes;
};

class LegacyCopyTest : public StoreSetupTest, public ::testing::WithParamInterface<LegacyCase> {};

TEST_P(LegacyCopyTest, CopiesTheEarlierStoreOnceAndLeavesItsFiles) {
    const fs::path legacy = StoreSetup::legacyStoreURL();
    for (const auto& suffix : GetParam().suffixes)
        writeFile(legacy.string() + suffix, "old" + suffix);

    EXPECT_EQ(StoreSetup::resolveStoreURL(StoreSetup::bootstrapLogger()), StoreSetup::storeURL());
    // Goes through all known suffixes and not just the given ones, so a companion that the earlier
    // store lacked must not turn up in the copy.
    for (const auto& suffix : StoreSetup::suffixes()) {
        const fs::path copy = StoreSetup::storeURL().string() + suffix;
        const bool given = std::count(GetParam().suffixes.begin(), GetParam().suffixes.end(), suffix) > 0;
        EXPECT_EQ(fs::exists(copy), given) << suffix;
        if (given) {
            EXPECT_EQ(readFile(copy), "old" + suffix);
            EXPECT_EQ(readFile(legacy.string() + suffix), "old" + suffix);
        }
    }
    // One message stands for the whole copy, however many files it took.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Copied SQLite store from default.store to " +
                                                    StoreSetup::storeURL().string()});
}

// SQLite keeps "-wal" and "-shm" files only while they are needed, so an earlier store may come
// with or without them.
INSTANTIATE_TEST_SUITE_P(Files, LegacyCopyTest,
                         ::testing::Values(LegacyCase{{""}}, LegacyCase{{"", "-wal"}},
                                           LegacyCase{{"", "-wal", "-shm"}}));

TEST_F(StoreSetupTest, AFailedCopyIsRolledBackAndTheEarlierStoreUsedForThisRun) {
    const fs::path legacy = StoreSetup::legacyStoreURL();
    writeFile(legacy, "old");
    writeFile(legacy.string() + "-wal", "old-wal");
    writeFile(StoreSetup::storeURL().string() + "-wal", "leftover");  // blocks the copy of "-wal"

    EXPECT_EQ(StoreSetup::resolveStoreURL(StoreSetup::bootstrapLogger()), legacy);
    // The copy of the main file is gone again and so is the leftover. That clears the way for the
    // second call below, which succeeds.
    EXPECT_TRUE(entries(StoreSetup::storeDirectory()).empty());
    EXPECT_EQ(readFile(legacy), "old");
    ASSERT_EQ(log.lines().size(), 1u);
    // rfind with position 0 can match only at the start, which makes this a prefix test. What
    // follows the prefix is the reason for the failure, and its wording may vary.
    EXPECT_EQ(log.lines()[0].rfind("Store migration failed on default.store-wal: ", 0), 0u) << log.lines()[0];

    // The next run tries the copy again.
    EXPECT_EQ(StoreSetup::resolveStoreURL(StoreSetup::bootstrapLogger()), StoreSetup::storeURL());
}

TEST_F(StoreSetupTest, AFolderThatCannotBeMadeFallsBackToTheEarlierStore) {
    // A plain file takes the folder's name, so the folder cannot be created and the earlier place
    // is used.
    writeFile(StoreSetup::storeDirectory(), "a file where the folder goes");
    EXPECT_EQ(StoreSetup::resolveStoreURL(StoreSetup::bootstrapLogger()), StoreSetup::legacyStoreURL());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("Could not create store directory: ", 0), 0u);
}

TEST_F(StoreSetupTest, AnUnreadableStoreIsKeptAsideWithItsCompanionsAndAFreshOneOpened) {
    const fs::path store = StoreSetup::storeURL();
    // These bytes lack the header of an SQLite file, so the real opener fails on them.
    writeFile(store, std::string(4096, 'x'));

    const auto result = StoreSetup::makeCoreStore();
    ASSERT_TRUE(result.store);
    ASSERT_TRUE(result.keptAside);
    const fs::path aside = *result.keptAside;
    EXPECT_EQ(aside.parent_path(), StoreSetup::storeDirectory());
    EXPECT_EQ(aside.filename().string().rfind("vantrel.store.unreadable-", 0), 0u);
    // The time in the name differs from run to run, so only the length of the name is compared
    // with the pattern.
    EXPECT_EQ(aside.filename().string().size(),
              std::string("vantrel.store.unreadable-yyyyMMdd-HHmmss").size());
    EXPECT_EQ(readFile(aside), std::string(4096, 'x'));
    EXPECT_TRUE(result.store->apps().empty());
    EXPECT_EQ(
        StoreSetup::keptAsideMessage(aside),
        "Vantrel couldn't open its data store and started with an empty one. The old store was kept as " +
            aside.string() + ".");
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines()[0].rfind("CoreStore init failed: ", 0), 0u);
}

TEST_F(StoreSetupTest, MovingAsideKeepsTheCompanionsPairedAndLeavesOtherFiles) {
    const fs::path store = StoreSetup::storeURL();
    for (const auto& suffix : StoreSetup::suffixes())
        writeFile(store.string() + suffix, "bytes" + suffix);
    // Begins like a companion's name but has none of the known suffixes, so it has to stay where
    // it is.
    writeFile(StoreSetup::storeDirectory() / "vantrel.store-notes", "unrelated");

    const auto aside = StoreSetup::moveStoreAside(store, StoreSetup::bootstrapLogger());
    ASSERT_TRUE(aside);
    // The suffix goes after the new name, because SQLite looks for the companions under the name
    // of their database. Otherwise the contents of the "-wal" file would be lost to the store kept
    // aside.
    for (const auto& suffix : StoreSetup::suffixes()) {
        EXPECT_EQ(readFile(aside->string() + suffix), "bytes" + suffix);
        EXPECT_FALSE(fs::exists(store.string() + suffix));
    }
    EXPECT_EQ(readFile(StoreSetup::storeDirectory() / "vantrel.store-notes"), "unrelated");

    // A second store kept aside in the same second gets a name of its own.
    writeFile(store, "again");
    const auto second = StoreSetup::moveStoreAside(store, StoreSetup::bootstrapLogger());
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *aside);
    EXPECT_EQ(readFile(*aside), "bytes");
}

TEST_F(StoreSetupTest, AStoreOfANewerVersionIsLeftAloneAndEndsStartUp) {
    makeStoreWithApp(StoreSetup::storeURL(), "Kept");
    { SQLiteDatabase(StoreSetup::storeURL()).exec("PRAGMA user_version = 99"); }

    try {
        // Opening fails here too, but the file is not damaged, so it must not be replaced by an
        // empty store.
        StoreSetup::makeCoreStore();
        FAIL() << "opened a store of a newer version";
    } catch (const StoreSetupError& error) {
        EXPECT_NE(std::string(error.what()).find("newer version"), std::string::npos) << error.what();
    }
    EXPECT_EQ(entries(StoreSetup::storeDirectory()), (std::vector<std::string>{"vantrel.store"}))
        << "moved or deleted a store this program cannot read";
}

TEST_F(StoreSetupTest, ASecondFailurePutsTheOldStoreBackAndEndsStartUp) {
    const fs::path store = StoreSetup::storeURL();
    for (const auto& suffix : StoreSetup::suffixes())
        writeFile(store.string() + suffix, "damaged" + suffix);
    int attempts = 0;
    // Stands in for the opener and fails both times. The first failure moves the damaged store
    // aside, the second one has to bring it back.
    const auto failing = [&](const fs::path& url) -> std::shared_ptr<CoreStore> {
        ++attempts;
        // The second attempt leaves a "-wal" file under the store's own name. It has to give way
        // to the old one, or the old database would be paired with a foreign log.
        if (attempts == 2)
            writeFile(url.string() + "-wal", "the fresh store's");  // what the failed open left
        // 26 is SQLite's code for a file that is not a database. It counts as damage, so a second
        // attempt follows.
        throw StoreError(StoreError::Kind::openFailed, "file is not a database", 26);
    };
    try {
        StoreSetup::makeCoreStore(failing);
        FAIL() << "no error";
    } catch (const StoreSetupError& error) {
        EXPECT_STREQ(error.what(),
                     "Failed to initialize CoreStore even after fresh store: file is not a database");
    }
    EXPECT_EQ(attempts, 2);
    // The next launch meets the same files again, not an empty store.
    EXPECT_EQ(entries(StoreSetup::storeDirectory()),
              (std::vector<std::string>{"vantrel.store", "vantrel.store-shm", "vantrel.store-wal"}));
    for (const auto& suffix : StoreSetup::suffixes())
        EXPECT_EQ(readFile(store.string() + suffix), "damaged" + suffix);
}

// Runs makeCoreStore once for each result code. Only 11 and 26 speak of the file itself being
// damaged; the others can pass or have another cause, and replacing the store then would hide good
// data.
TEST_F(StoreSetupTest, OnlyADamagedFileIsMovedAsideAnyOtherFailureLeavesTheStore) {
    struct Case {
        const char* what;
        int resultCode;
        bool movedAside;
    };
    const Case cases[] = {
        {"busy", 5, false},       {"locked", 6, false},         {"I/O error", 10, false},
        {"disk full", 13, false}, {"read-only", 8, false},      {"not SQLite's", 0, false},
        {"damaged", 11, true},    {"not a database", 26, true},
    };
    for (const auto& c : cases) {
        const fs::path store = StoreSetup::storeURL();
        // Clears what the previous case left, such as a store moved aside, since the listing below
        // expects a single file.
        fs::remove_all(StoreSetup::storeDirectory());
        writeFile(store, "store bytes");
        int attempts = 0;
        const auto failing = [&](const fs::path& url) -> std::shared_ptr<CoreStore> {
            // Only the first open fails with the code of the case. A second one uses the real
            // opener, so a case that moves the store aside can go on to succeed.
            if (++attempts == 1)
                throw StoreError(StoreError::Kind::openFailed, c.what, c.resultCode);
            return StoreSetup::defaultOpener()(url);
        };
        try {
            const auto result = StoreSetup::makeCoreStore(failing);
            // Both ways out check the expected flag, so a case that takes the wrong one fails
            // instead of passing unnoticed.
            EXPECT_TRUE(c.movedAside) << c.what << ": started with an empty store";
            EXPECT_TRUE(result.keptAside) << c.what;
        } catch (const StoreSetupError& error) {
            EXPECT_FALSE(c.movedAside) << c.what << ": " << error.what();
            EXPECT_EQ(std::string(error.what()), "Vantrel couldn't open its data store at " + store.string() +
                                                     " and left it as it is: " + c.what);
            EXPECT_EQ(entries(StoreSetup::storeDirectory()), (std::vector<std::string>{"vantrel.store"}))
                << c.what;
            EXPECT_EQ(readFile(store), "store bytes") << c.what;
        }
    }
}

TEST_F(StoreSetupTest, AStoreAnotherProcessHoldsEndsStartUpAndStaysWhole) {
    makeStoreWithApp(StoreSetup::storeURL(), "Held");
    QProcess holder;
    holder.start(QStringLiteral(VANTREL_STORE_LOCK_HOLDER),
                 {QString::fromStdString(StoreSetup::storeURL().string())});
    ASSERT_TRUE(holder.waitForStarted());
    // Waits for the helper to report its lock. Without this the open below could come first and
    // succeed.
    ASSERT_TRUE(holder.waitForReadyRead(30000)) << holder.readAllStandardError().toStdString();
    ASSERT_EQ(holder.readLine().trimmed(), "held");
    // Listed while the helper holds the store, so that any companion files it has made belong to
    // the expected state.
    const auto before = entries(StoreSetup::storeDirectory());

    try {
        StoreSetup::makeCoreStore();
        FAIL() << "opened a store another process holds";
    } catch (const StoreSetupError& error) {
        EXPECT_EQ(std::string(error.what())
                      .rfind("Vantrel couldn't open its data store at " + StoreSetup::storeURL().string() +
                                 " and left it as it is: ",
                             0),
                  0u)
            << error.what();
    }
    EXPECT_EQ(entries(StoreSetup::storeDirectory()), before) << "moved the files of a store in use";

    // The end of its input tells the helper to finish. Its exit is awaited before the store is
    // opened again, which must then find the app and nothing moved aside.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(30000));
    EXPECT_EQ(holder.exitCode(), 0);
    const auto result = StoreSetup::makeCoreStore();
    ASSERT_EQ(result.store->apps().size(), 1u);
    EXPECT_EQ(result.store->apps()[0].displayName, "Held");
    EXPECT_FALSE(result.keptAside);
}

TEST_F(StoreSetupTest, AFailingEarlierStoreIsNeverTouchedAndAFreshOneMadeAtTheNewPlace) {
    const fs::path legacy = StoreSetup::legacyStoreURL();
    writeFile(legacy, "not a database at all, and never changed");
    writeFile(legacy.string() + "-wal", "old-wal");
    writeFile(StoreSetup::storeURL().string() + "-wal", "leftover");  // makes this run use the old store
    // The time of the last change is compared as well, which would also reveal a rewrite with the
    // same bytes.
    const auto before = fs::last_write_time(legacy);

    // The leftover blocks the copy, so the earlier store is tried first and fails to open. It is
    // not moved aside like a damaged store at the current place; a new one is made there and
    // keptAside stays empty.
    const auto result = StoreSetup::makeCoreStore();
    ASSERT_TRUE(result.store);
    EXPECT_EQ(result.store->file(), StoreSetup::storeURL());
    EXPECT_FALSE(result.keptAside);
    EXPECT_EQ(readFile(legacy), "not a database at all, and never changed");
    EXPECT_EQ(fs::last_write_time(legacy), before);
}

TEST_F(StoreSetupTest, AReadableStoreKeepsItsData) {
    makeStoreWithApp(StoreSetup::storeURL(), "Pebble");
    const auto result = StoreSetup::makeCoreStore();
    // The counterpart to the damaged store: one that opens is used as it is, with its app still in
    // it.
    ASSERT_EQ(result.store->apps().size(), 1u);
    EXPECT_EQ(result.store->apps()[0].displayName, "Pebble");
}

}  // namespace
}  // namespace vantrel::app
