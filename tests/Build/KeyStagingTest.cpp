#include "Core/Build/KeyStaging.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "Core/Foundation/Files.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

unsigned modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

TEST(CoreKeyStagingTest, TheCallerNamesTheFolderAndTheRuntimeFolderHoldsIt) {
    testing::TemporaryFolder runtime;
    testing::ScopedEnvironment runtimeDir("XDG_RUNTIME_DIR", runtime.path().string());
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
    EXPECT_THROW(stageP8("../KEY1", "pem text", "pondrel-asc-key-"), std::invalid_argument);
    EXPECT_TRUE(fs::is_empty(runtime.path()));

    // Without a runtime folder, TMPDIR takes it.
    testing::TemporaryFolder temporary;
    testing::ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    testing::ScopedEnvironment tmpdir("TMPDIR", temporary.path().string());
    EXPECT_EQ(keyStagingBase(), temporary.path());
}

}  // namespace
}  // namespace vantrel
