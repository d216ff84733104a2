#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "Core/Build/MCPBuildConfigStore.hpp"
#include "Core/Foundation/Files.hpp"
#include "Server/Release/BuildConfigResolution.hpp"
#include "Server/Release/KeyStaging.hpp"
#include "tests/Server/ServerTestSupport.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::mcp {
namespace {

namespace fs = std::filesystem;
using testing::errorText;

unsigned modeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Points the staging base at a private folder for one test.
class KeyStagingTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            saved_ = old;
        ::setenv("XDG_RUNTIME_DIR", base_.path().c_str(), 1);
    }
    void TearDown() override {
        if (saved_)
            ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(base_.path()), {}));
    }

    vantrel::testing::TemporaryFolder base_;
    std::optional<std::string> saved_;
};

TEST_F(KeyStagingTest, StagesAnOwnerOnlyKeyFileAndRemovesItWhenDone) {
    fs::path folder;
    {
        const StagedKey staged = stageP8({"ABC123XYZ9", "issuer", "-----BEGIN PRIVATE KEY-----\nk\n"});
        folder = staged.folder();
        EXPECT_EQ(folder.parent_path(), base_.path());
        const std::string name = folder.filename().string();
        ASSERT_EQ(name.size(), std::string("vantrel-mcp-altool-").size() + 36);
        EXPECT_EQ(name.rfind("vantrel-mcp-altool-", 0), 0u);
        EXPECT_EQ(name.find_first_of("abcdef", 19), std::string::npos);  // upper-case UUID
        EXPECT_EQ(modeOf(folder), 0700u);
        const fs::path key = folder / "AuthKey_ABC123XYZ9.p8";
        EXPECT_EQ(modeOf(key), 0600u);
        EXPECT_EQ(files::readFileIfExists(key), "-----BEGIN PRIVATE KEY-----\nk\n");
        // Every staging is a new folder.
        const StagedKey second = stageP8({"ABC123XYZ9", "issuer", "k"});
        EXPECT_NE(second.folder(), folder);
    }
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(entries(), 0u);

    // A failure after staging (a thrown error, as a stop is) still removes it.
    try {
        const StagedKey staged = stageP8({"K1", "i", "k"});
        folder = staged.folder();
        throw std::runtime_error("archive failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(KeyStagingTest, RefusesKeyIdsThatAreNotLettersAndDigitsAndLeavesNothingOnFailure) {
    for (const char* id : {"", "../x", "AB CD", "K\n1", "Ké"}) {
        EXPECT_EQ(errorText([&] {
                      stageP8({id, "i", "k"});
                  }),
                  "Invalid argument: The App Store Connect key id must be ASCII letters and digits.")
            << id;
    }
    EXPECT_EQ(entries(), 0u);

    // A base that cannot take the folder is the system's error.
    const fs::path notAFolder = base_.path() / "file";
    files::writeFileAtomically(notAFolder, "x");
    ::setenv("XDG_RUNTIME_DIR", notAFolder.c_str(), 1);
    EXPECT_THROW(stageP8({"K1", "i", "k"}), files::FileError);
    EXPECT_EQ(entries(), 1u);
}

struct PlatformCase {
    const char* argument;  // nullptr: absent
    const char* saved;     // "ios", "macos", "both", "none"
    const char* expected;  // the chosen platform, or the error text
};

void PrintTo(const PlatformCase& c, std::ostream* os) {
    *os << (c.argument ? c.argument : "(absent)") << " / " << c.saved;
}

class ResolveBuildConfigTest : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(ResolveBuildConfigTest, ChoosesOrExplains) {
    const PlatformCase& c = GetParam();
    vantrel::testing::TemporaryFolder dir;
    MCPBuildConfigStore store("test.service", dir.path());
    BuildConfig config;
    config.projectPath = "/p/Notes.xcodeproj";
    config.scheme = "Notes";
    const std::string saved = c.saved;
    if (saved == "ios" || saved == "both")
        store.upsert(config, "com.x.notes", TargetPlatform::iOS);
    if (saved == "macos" || saved == "both") {
        config.platform = TargetPlatform::macOS;
        store.upsert(config, "com.x.notes", TargetPlatform::macOS);
    }
    const auto argument = c.argument ? std::optional<std::string>(c.argument) : std::nullopt;
    std::string got;
    const std::string error = errorText([&] {
        got = std::string(rawValue(resolveBuildConfig(store, "com.x.notes", "Notes", argument).second));
    });
    EXPECT_EQ(error == "(no error)" ? got : error, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveBuildConfigTest,
    ::testing::Values(
        PlatformCase{" iOS ", "both", "ios"}, PlatformCase{"iPhone", "both", "ios"},
        PlatformCase{"MAC", "both", "macos"}, PlatformCase{"  ", "macos", "macos"},
        PlatformCase{nullptr, "ios", "ios"},
        PlatformCase{"watch", "both", "Invalid argument: platform must be 'iOS' or 'macOS' (got 'watch')"},
        PlatformCase{
            "ios", "macos",
            "Invalid argument: No ios build config for Notes.\nOpen Vantrel → Notes → Settings → Build & "
            "Ship, switch the\nPlatform picker to ios, pick the Xcode project + scheme,\nand save once."},
        PlatformCase{
            nullptr, "both",
            "Invalid argument: Notes has build configs for multiple platforms (ios, macos). Re-run\nthis "
            "tool with a `platform` argument, e.g. platform: \"iOS\" or platform: \"macOS\"."},
        PlatformCase{
            nullptr, "none",
            "Invalid argument: No build config for Notes.\nOpen Vantrel → Notes → Settings → Build & Ship "
            "and pick the Xcode\nproject + scheme. (For apps with both an iOS and a macOS target, save "
            "once\nper platform — flip the Platform picker between saves.)"}));

}  // namespace
}  // namespace vantrel::mcp
