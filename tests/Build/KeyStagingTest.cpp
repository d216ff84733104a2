/*
 * Checks how a private key is staged on disk for a limited time and how folders left behind are
 * swept away. stageP8() creates a folder under the staging base and returns an object that owns
 * it; when that object is destroyed, the folder goes too. The sweep picks folders by prefix and
 * must tell abandoned ones from those still held, even while another thread is staging. Each test
 * points the environment at its own temporary folder first, because the base is taken from there.
 */
#include "Core/Build/KeyStaging.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "Core/Foundation/Files.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// lstat() examines the path itself, so a link is not mistaken for its target. The mask drops the
// file type and keeps the permission bits with setuid, setgid and sticky.
unsigned modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(CoreKeyStagingTest, TheCallerNamesTheFolderAndTheRuntimeFolderHoldsIt) {
    testing::TemporaryFolder runtime;
    testing::ScopedEnvironment runtimeDir("XDG_RUNTIME_DIR", runtime.path().string());
    // Declared outside the block so the path can still be checked once the owning object is gone.
    fs::path folder;
    {
        const StagedKey staged = stageP8("KEY1", "pem text", "pondrel-asc-key-");
        folder = staged.folder();
        EXPECT_EQ(folder.parent_path(), runtime.path());
        EXPECT_EQ(folder.filename().string().rfind("pondrel-asc-key-", 0), 0u);
        EXPECT_EQ(folder.filename().string().size(), std::string("pondrel-asc-key-").size() + 36);
        EXPECT_EQ(modeOf(folder), 0700u);
        EXPECT_EQ(modeOf(folder / "AuthKey_KEY1.p8"), 0600u);
        EXPECT_EQ(files::readFileIfExists(folder / "AuthKey_KEY1.p8"), "pem text");
    }
    EXPECT_FALSE(fs::exists(folder));
    // An identifier that could climb out of the folder is refused, and the empty runtime folder
    // below shows that nothing is left behind by the attempt.
    EXPECT_THROW(stageP8("../KEY1", "pem text", "pondrel-asc-key-"), std::invalid_argument);
    EXPECT_TRUE(fs::is_empty(runtime.path()));

    // Without a runtime folder, TMPDIR takes it.
    testing::TemporaryFolder temporary;
    testing::ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    testing::ScopedEnvironment tmpdir("TMPDIR", temporary.path().string());
    EXPECT_EQ(keyStagingBase(), temporary.path());
}

TEST(CoreKeyStagingTest, ASweepRemovesOnlyTheLeftOverFoldersOfItsPrefix) {
    testing::TemporaryFolder runtime;
    testing::ScopedEnvironment runtimeDir("XDG_RUNTIME_DIR", runtime.path().string());
    testing::TemporaryFolder outside;
    files::writeFileAtomically(outside.path() / "keep.txt", "kept", 0600);
    const auto base = runtime.path();
    // Left over by a process that ended: a folder of the prefix that nobody holds.
    files::createFolders(base / "pondrel-asc-key-LEFTOVER");
    files::writeFileAtomically(base / "pondrel-asc-key-LEFTOVER" / "AuthKey_OLD.p8", "old pem", 0600);
    files::createFolders(base / "vantrel-mcp-altool-LEFTOVER");
    // The link carries the prefix but leads outside the base; following it would delete files the
    // sweep does not own, so link and target must both survive.
    fs::create_directory_symlink(outside.path(), base / "pondrel-asc-key-LINK");
    files::writeFileAtomically(base / "pondrel-asc-key-FILE", "not a folder", 0600);
    // Held in a variable until the end of the test, which is what marks its folder as in use
    // during the sweep.
    const StagedKey live = stageP8("KEY1", "pem text", "pondrel-asc-key-");

    removeStaleStagedKeys("pondrel-asc-key-");

    EXPECT_FALSE(fs::exists(base / "pondrel-asc-key-LEFTOVER"));
    EXPECT_EQ(files::readFileIfExists(live.folder() / "AuthKey_KEY1.p8"), "pem text");
    EXPECT_TRUE(fs::exists(base / "vantrel-mcp-altool-LEFTOVER"));  // another prefix
    EXPECT_TRUE(fs::is_symlink(base / "pondrel-asc-key-LINK"));
    EXPECT_EQ(files::readFileIfExists(outside.path() / "keep.txt"), "kept");
    EXPECT_TRUE(fs::is_regular_file(base / "pondrel-asc-key-FILE"));
}

// A sweep running while keys are staged (another Vantrel starting, a job worker) never takes a folder
// being staged: each staging succeeds and keeps its key.
TEST(CoreKeyStagingTest, ASweepNeverTakesAFolderBeingStaged) {
    testing::TemporaryFolder runtime;
    testing::ScopedEnvironment runtimeDir("XDG_RUNTIME_DIR", runtime.path().string());
    // Read by the sweeper while the main thread writes it, hence atomic. The failure counter is
    // touched by the main thread alone and can be a plain int.
    std::atomic<bool> staging{true};
    std::thread sweeper([&] {
        while (staging)
            removeStaleStagedKeys("pondrel-asc-key-");
    });
    int failed = 0;
    for (int round = 0; round < 2000; ++round) {
        try {
            const StagedKey staged = stageP8("KEY1", "pem text", "pondrel-asc-key-");
            if (files::readFileIfExists(staged.folder() / "AuthKey_KEY1.p8") != "pem text")
                ++failed;
        } catch (const files::FileError&) {
            ++failed;
        }
    }
    // Must come before join(), or the sweeper would loop forever and join() would never return.
    staging = false;
    sweeper.join();
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(fs::is_empty(runtime.path()));
}

}  // namespace
}  // namespace vantrel
