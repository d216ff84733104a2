/*
 * Checks the store that keeps build settings in one JSON file, keyed by app identifier and
 * platform, and the small rules of a settings value itself. The tests write through the store or
 * plant raw text in its file, then read back through the store's lookups or as plain JSON. Reading
 * an unusable file gives an empty result, while writing first sets that file aside. Older entries
 * keyed without a platform stay readable until one for their own platform replaces them.
 */
#include "Core/Build/MCPBuildConfigStore.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "Core/Foundation/Files.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel {
namespace {

// Returns 0 when the path cannot be read, so a missing file fails the mode comparison.
mode_t modeOf(const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Sets only the path, scheme and platform; the other fields keep their defaults, which lets whole
// values be compared.
BuildConfig config(std::string scheme, TargetPlatform platform) {
    BuildConfig out;
    out.projectPath = "/work/App.xcodeproj";
    out.scheme = std::move(scheme);
    out.platform = platform;
    return out;
}

class MCPBuildConfigStoreTest : public ::testing::Test {
protected:
    void writeRaw(const std::string& text) { files::writeFileAtomically(store_.fileURL(), text); }
    // Dereferences the read result, so call it only once the file exists.
    JSON stored() const { return parseJSON(*files::readFileIfExists(store_.fileURL())); }

    // Declared before store_, so the temporary home is in place when the store is constructed and
    // outlives it.
    testing::TemporaryHome home_;
    MCPBuildConfigStore store_;
};

TEST_F(MCPBuildConfigStoreTest, LivesInTheSharedSupportFolderAndIsCreatedPrivate) {
    EXPECT_EQ(store_.fileURL(),
              home_.dataHome() / "Pondrel" / "com.quenlow.pondrel" / "mcp-build-configs.json");
    // With no file yet, lookups come back empty instead of failing.
    EXPECT_FALSE(store_.find("com.example.app", TargetPlatform::iOS));
    EXPECT_FALSE(store_.findUnambiguous("com.example.app"));
    EXPECT_TRUE(store_.configuredPlatforms("com.example.app").empty());

    store_.upsert(config("App", TargetPlatform::macOS), "com.example.app", TargetPlatform::iOS);
    EXPECT_EQ(modeOf(store_.directory()), 0700u);
    EXPECT_EQ(modeOf(store_.fileURL()), 0600u);
    const auto document = stored();
    EXPECT_EQ(document["version"], 1);
    ASSERT_EQ(document["configs"].size(), 1u);
    // The argument wins over the stored field.
    EXPECT_EQ(document["configs"]["com.example.app#ios"]["platform"], "ios");
    // All fields are written, defaults included: path, scheme, platform, configuration, export
    // method and the three flags.
    EXPECT_EQ(document["configs"]["com.example.app#ios"].size(), 8u);
    EXPECT_EQ(store_.find("com.example.app", TargetPlatform::iOS), config("App", TargetPlatform::iOS));
    // Identifiers are matched with case.
    EXPECT_FALSE(store_.find("COM.EXAMPLE.APP", TargetPlatform::iOS));
}

TEST_F(MCPBuildConfigStoreTest, MissingKeysTakeTheirDefaultsAndABadEntryHidesTheWholeFile) {
    writeRaw(R"({"version": 7, "configs": {"a#ios": {"projectPath": "/p", "scheme": "S", "extra": 1}}})");
    // This one-argument form takes the full stored key, platform suffix included. The unknown
    // "extra" key in the entry is ignored.
    const auto found = store_.find("a#ios");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->configuration, "Release");
    EXPECT_EQ(found->exportMethod, "app-store");
    EXPECT_TRUE(found->autoDeclareEncryptionExempt && found->autoAttachBuildToVersion &&
                found->autoIncrementBuildNumber);
    EXPECT_EQ(found->platform, TargetPlatform::iOS);

    store_.upsert(config("B", TargetPlatform::iOS), "b", TargetPlatform::iOS);
    EXPECT_EQ(stored()["version"], 7);  // an unknown format number is written back unchanged

    // The platform must be spelled as it is stored, "ios", and a scheme must be text. One bad
    // entry empties the whole result, so valid neighbours would vanish with it; load() reports
    // this by returning an empty blob and does not throw.
    for (const auto* bad :
         {R"({"version": 1, "configs": {"a#ios": {"platform": "iOS"}}})",
          R"({"version": 1, "configs": {"a#ios": {"scheme": 3}}})", R"({"configs": {}})", "not json"}) {
        writeRaw(bad);
        EXPECT_EQ(store_.load(), MCPBuildConfigsBlob{}) << bad;
    }
}

TEST_F(MCPBuildConfigStoreTest, AnUndecodableFileIsMovedAsideBeforeAnUpsertWrites) {
    const std::string bad = R"({"version": 1, "configs": {"a#ios": {"platform": "watchos"}}})";
    writeRaw(bad);
    store_.upsert(config("App", TargetPlatform::iOS), "b", TargetPlatform::iOS);
    EXPECT_TRUE(store_.find("b", TargetPlatform::iOS));
    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(store_.directory()))
        if (entry.path().filename().string().starts_with("mcp-build-configs.json.bad-"))
            aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u);
    // The old content is kept byte for byte under the new name, so settings can still be recovered
    // by hand.
    EXPECT_EQ(files::readFileIfExists(aside[0]), std::optional<std::string>(bad));
}

TEST_F(MCPBuildConfigStoreTest, LegacyEntriesAreReadByTheirPlatformAndReplacedOnlyByTheirOwn) {
    auto legacy = config("Legacy", TargetPlatform::macOS);
    MCPBuildConfigsBlob blob;
    // The key has no "#platform" suffix, so the platform field inside the entry decides which
    // lookup finds it.
    blob.configs["com.example.app"] = legacy;
    store_.saveAll(blob);

    EXPECT_EQ(store_.find("com.example.app", TargetPlatform::macOS), legacy);
    EXPECT_FALSE(store_.find("com.example.app", TargetPlatform::iOS));
    EXPECT_EQ(store_.findUnambiguous("com.example.app"), std::make_pair(legacy, TargetPlatform::macOS));
    EXPECT_EQ(store_.configuredPlatforms("com.example.app"), std::vector{TargetPlatform::macOS});

    store_.upsert(config("Phone", TargetPlatform::iOS), "com.example.app", TargetPlatform::iOS);
    // Once a suffixed entry exists, the legacy one is no longer listed here or counted as a rival
    // by findUnambiguous(), yet a direct find() for its platform still returns it.
    EXPECT_EQ(store_.configuredPlatforms("com.example.app"), std::vector{TargetPlatform::iOS});
    EXPECT_EQ(store_.find("com.example.app", TargetPlatform::macOS), legacy);
    EXPECT_EQ(store_.findUnambiguous("com.example.app"),
              std::make_pair(config("Phone", TargetPlatform::iOS), TargetPlatform::iOS));

    store_.upsert(config("Mac", TargetPlatform::macOS), "com.example.app", TargetPlatform::macOS);
    // The first macOS entry replaces the legacy one because their platforms match; the earlier iOS
    // upsert had to leave it alone.
    EXPECT_FALSE(store_.load().configs.contains("com.example.app"));
    EXPECT_FALSE(store_.findUnambiguous("com.example.app"));  // one per platform is ambiguous
    EXPECT_EQ(store_.configuredPlatforms("com.example.app"),
              (std::vector{TargetPlatform::iOS, TargetPlatform::macOS}));
}

TEST_F(MCPBuildConfigStoreTest, AFolderThatCannotBeCreatedFailsTheUpsert) {
    // A file where a folder must be fails even as root.
    MCPBuildConfigStore blocked("service", home_.home() / "blocked");
    files::writeFileAtomically(home_.home() / "blocked" / "Pondrel", "a file, not a folder");
    EXPECT_THROW(blocked.upsert(config("App", TargetPlatform::iOS), "a", TargetPlatform::iOS),
                 files::FileError);
}

TEST(BuildConfigTest, CompletenessAndProjectURLTrimOnlySpacesAndTabs) {
    BuildConfig value;
    value.scheme = "App";
    value.projectPath = "   ";
    EXPECT_FALSE(value.isComplete());
    EXPECT_FALSE(value.projectURL());
    value.projectPath = "  /work/App.xcodeproj ";
    EXPECT_TRUE(value.isComplete());
    EXPECT_EQ(value.projectURL(), std::filesystem::path("/work/App.xcodeproj"));
    // projectURL() trims a copy; the saved text keeps its spaces.
    EXPECT_EQ(value.projectPath, "  /work/App.xcodeproj ");
    // Trailing slashes must go, because std::filesystem takes the part before the last slash as
    // the parent: for "/work/App.xcodeproj/" that would be the project itself and not "/work".
    for (const char* saved : {"/work/App.xcodeproj/", "/work/App.xcodeproj//"}) {
        value.projectPath = saved;
        EXPECT_EQ(value.projectURL(), std::filesystem::path("/work/App.xcodeproj")) << saved;
        EXPECT_EQ(value.projectURL()->parent_path(), std::filesystem::path("/work"));
    }
    // The root is the exception: stripping its only slash would leave an empty path.
    value.projectPath = "/";
    EXPECT_EQ(value.projectURL(), std::filesystem::path("/"));
    // A no-break space is trimmed like an ordinary one, so this scheme counts as empty.
    value.scheme = "\t\u00A0";
    EXPECT_FALSE(value.isComplete());
    value.scheme = "\n";
    EXPECT_TRUE(value.isComplete());  // line breaks are not trimmed
}

}  // namespace
}  // namespace vantrel
