#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "Core/Stores/SQLite.hpp"
#include "Vantrel/Shell/StoreSetup.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;
using vantrel::testing::CapturedLog;
using vantrel::testing::TemporaryHome;

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A real store with one app, as an earlier run left it.
void makeStoreWithApp(const fs::path& file, const std::string& name) {
    CoreStore store(file);
    ManagedApp app;
    app.id = "6a1b2c3d-0000-4000-8000-000000000001";
    app.slug = "app";
    app.displayName = name;
    store.insert(app);
}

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
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_FALSE(result.keptAside);
    EXPECT_TRUE(log.lines().empty());
}

struct LegacyCase {
    std::vector<std::string> suffixes;
};

class LegacyCopyTest : public StoreSetupTest, public ::testing::WithParamInterface<LegacyCase> {};

TEST_P(LegacyCopyTest, CopiesTheEarlierStoreOnceAndLeavesItsFiles) {
    const fs::path legacy = StoreSetup::legacyStoreURL();
    for (const auto& suffix : GetParam().suffixes)
        writeFile(legacy.string() + suffix, "old" + suffix);

    EXPECT_EQ(StoreSetup::resolveStoreURL(StoreSetup::bootstrapLogger()), StoreSetup::storeURL());
    for (const auto& suffix : StoreSetup::suffixes()) {
        const fs::path copy = StoreSetup::storeURL().string() + suffix;
        const bool given = std::count(GetParam().suffixes.begin(), GetParam().suffixes.end(), suffix) > 0;
        EXPECT_EQ(fs::exists(copy), given) << suffix;
        if (given) {
            EXPECT_EQ(readFile(copy), "old" + suffix);
            EXPECT_EQ(readFile(legacy.string() + suffix), "old" + suffix);
        }
    }
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Copied SQLite store from default.store to " +
                                                    StoreSetup::storeURL().string()});
}

INSTANTIATE_TEST_SUITE_P(Files, LegacyCopyTest,
                         ::testing::Values(LegacyCase{{""}}, LegacyCase{{"", "-wal"}},
                                           LegacyCase{{"", "-wal", "-shm"}}));

TEST_F(StoreSetupTest, AFailedCopyIsRolledBackAndTheEarlierStoreUsedForThisRun) {
    const fs::path legacy = StoreSetup::legacyStoreURL();
    writeFile(legacy, "old");
    writeFile(legacy.string() + "-wal", "old-wal");
    writeFile(StoreSetup::storeURL().string() + "-wal", "leftover");  // blocks the copy of "-wal"

    EXPECT_EQ(StoreSetup::resolveStoreURL(StoreSetup::bootstrapLogger()), legacy);
    EXPECT_TRUE(entries(StoreSetup::storeDirectory()).empty());
    EXPECT_EQ(readFile(legacy), "old");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("Store migration failed on default.store-wal: ", 0), 0u) << log.lines()[0];

    // The next run tries the copy again.
    EXPECT_EQ(StoreSetup::resolveStoreURL(StoreSetup::bootstrapLogger()), StoreSetup::storeURL());
}

TEST_F(StoreSetupTest, AFolderThatCannotBeMadeFallsBackToTheEarlierStore) {
    writeFile(StoreSetup::storeDirectory(), "a file where the folder goes");
    EXPECT_EQ(StoreSetup::resolveStoreURL(StoreSetup::bootstrapLogger()), StoreSetup::legacyStoreURL());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("Could not create store directory: ", 0), 0u);
}

TEST_F(StoreSetupTest, AnUnreadableStoreIsKeptAsideWithItsCompanionsAndAFreshOneOpened) {
    const fs::path store = StoreSetup::storeURL();
    writeFile(store, std::string(4096, 'x'));

    const auto result = StoreSetup::makeCoreStore();
    ASSERT_TRUE(result.store);
    ASSERT_TRUE(result.keptAside);
    const fs::path aside = *result.keptAside;
    EXPECT_EQ(aside.parent_path(), StoreSetup::storeDirectory());
    EXPECT_EQ(aside.filename().string().rfind("vantrel.store.unreadable-", 0), 0u);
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
    writeFile(StoreSetup::storeDirectory() / "vantrel.store-notes", "unrelated");

    const auto aside = StoreSetup::moveStoreAside(store, StoreSetup::bootstrapLogger());
    ASSERT_TRUE(aside);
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
        StoreSetup::makeCoreStore();
        FAIL() << "opened a store of a newer version";
    } catch (const StoreSetupError& error) {
        EXPECT_NE(std::string(error.what()).find("newer version"), std::string::npos) << error.what();
    }
    EXPECT_EQ(entries(StoreSetup::storeDirectory()), (std::vector<std::string>{"vantrel.store"}))
        << "moved or deleted a store this program cannot read";
}

TEST_F(StoreSetupTest, ASecondFailureIsFatal) {
    int attempts = 0;
    const auto failing = [&](const fs::path&) -> std::shared_ptr<CoreStore> {
        ++attempts;
        throw StoreError(StoreError::Kind::openFailed, "disk on fire");
    };
    try {
        StoreSetup::makeCoreStore(failing);
        FAIL() << "no error";
    } catch (const StoreSetupError& error) {
        EXPECT_STREQ(error.what(), "Failed to initialize CoreStore even after fresh store: disk on fire");
    }
    EXPECT_EQ(attempts, 2);
}

TEST_F(StoreSetupTest, AFailingEarlierStoreIsNeverTouchedAndAFreshOneMadeAtTheNewPlace) {
    const fs::path legacy = StoreSetup::legacyStoreURL();
    writeFile(legacy, "not a database at all, and never changed");
    writeFile(legacy.string() + "-wal", "old-wal");
    writeFile(StoreSetup::storeURL().string() + "-wal", "leftover");  // makes this run use the old store
    const auto before = fs::last_write_time(legacy);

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
    ASSERT_EQ(result.store->apps().size(), 1u);
    EXPECT_EQ(result.store->apps()[0].displayName, "Pebble");
}

}  // namespace
}  // namespace vantrel::app
