/*
 * Checks how build configurations are kept per app and platform in the settings, with a second
 * copy written to a mirror folder. Entries live under a key ending in the platform; an older key
 * without that ending is still read as a fallback for the platform named inside it. Tests either
 * save through the store or plant raw bytes under a key, then read back through the store, the
 * settings or the mirror.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

#include "Core/Build/MCPBuildConfigStore.hpp"
#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Vantrel/BuildUpload/BuildConfigStore.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

using Platforms = std::vector<TargetPlatform>;

// Gives the bytes in the form the store reads, so a test can plant an entry without going through
// save.
QByteArray bytesOf(const BuildConfig& config) {
    return QByteArray::fromStdString(compactJSON(toJSON(config)));
}

BuildConfig configured(TargetPlatform platform, const std::string& scheme) {
    BuildConfig config;
    config.platform = platform;
    config.projectPath = "/p/Notes.xcodeproj";
    config.scheme = scheme;
    return config;
}

// The order of members matters: the settings need the folder's path, and the store is built from
// the settings and the mirror. Every test gets fresh folders, so nothing stored carries over.
class BuildConfigStoreTest : public ::testing::Test {
protected:
    QTemporaryDir folder_;
    AppSettings settings_{folder_.filePath("settings.ini")};
    vantrel::testing::TemporaryFolder mirrorBase_;
    MCPBuildConfigStore mirror_{"test.service", mirrorBase_.path()};
    BuildConfigStore store_{settings_, mirror_};
};

TEST_F(BuildConfigStoreTest, NothingStoredGivesTheDefaultOfThePlatformAskedFor) {
    EXPECT_EQ(store_.storedPlatforms("com.x.notes"), Platforms{});
    const BuildConfig mac = store_.load("com.x.notes", TargetPlatform::macOS);
    EXPECT_EQ(mac, BuildConfigStore::defaultConfig(TargetPlatform::macOS));
    EXPECT_EQ(mac.configuration, "Release");
    EXPECT_EQ(mac.exportMethod, "app-store");
    EXPECT_TRUE(mac.autoDeclareEncryptionExempt && mac.autoAttachBuildToVersion &&
                mac.autoIncrementBuildNumber);
    // With no platform asked for and none stored, loading settles on iOS.
    EXPECT_EQ(store_.load("com.x.notes").platform, TargetPlatform::iOS);
}

TEST_F(BuildConfigStoreTest, TheOlderKeyIsReadForItsOwnPlatformOnlyAndNeverCopied) {
    // The key carries no platform, so the store has to learn it from the entry itself, here iOS.
    // That is why macOS below still gets its default.
    settings_.setValue("Pondrel.BuildConfig.com.x.notes", bytesOf(configured(TargetPlatform::iOS, "Old")));
    EXPECT_EQ(store_.storedPlatforms("com.x.notes"), Platforms{TargetPlatform::iOS});
    EXPECT_EQ(store_.load("com.x.notes", TargetPlatform::iOS).scheme, "Old");
    EXPECT_EQ(store_.load("com.x.notes", TargetPlatform::macOS),
              BuildConfigStore::defaultConfig(TargetPlatform::macOS));
    // Reading through the fallback must leave the settings as they were: no entry appears under
    // the platform's own key.
    EXPECT_FALSE(settings_.contains("Pondrel.BuildConfig.com.x.notes.ios"));

    // An undecodable own entry still counts as stored, and loading falls back to the older one.
    settings_.setValue("Pondrel.BuildConfig.com.x.notes.ios", QByteArray("{not json"));
    EXPECT_EQ(store_.storedPlatforms("com.x.notes"), Platforms{TargetPlatform::iOS});
    EXPECT_EQ(store_.load("com.x.notes", TargetPlatform::iOS).scheme, "Old");
    settings_.remove("Pondrel.BuildConfig.com.x.notes");
    // With the own entry unreadable and the older one gone, nothing is left but the default.
    EXPECT_EQ(store_.load("com.x.notes", TargetPlatform::iOS),
              BuildConfigStore::defaultConfig(TargetPlatform::iOS));

    // An undecodable older entry names no platform.
    settings_.remove("Pondrel.BuildConfig.com.x.notes.ios");
    // Valid JSON, but an array where an object is needed, so no platform can be read from it.
    settings_.setValue("Pondrel.BuildConfig.com.x.notes", QByteArray("[]"));
    EXPECT_EQ(store_.storedPlatforms("com.x.notes"), Platforms{});
}

TEST_F(BuildConfigStoreTest, SavingWritesThePlatformKeyAndTheMirror) {
    BuildConfig mac = configured(TargetPlatform::macOS, "NotesMac");
    mac.exportMethod = "developer-id";
    EXPECT_EQ(store_.save(mac, "com.x.notes", TargetPlatform::macOS), std::nullopt);
    EXPECT_TRUE(settings_.contains("Pondrel.BuildConfig.com.x.notes.macos"));
    EXPECT_EQ(store_.storedPlatforms("com.x.notes"), Platforms{TargetPlatform::macOS});
    EXPECT_EQ(store_.load("com.x.notes"), mac);  // only macOS stored
    // The mirror is asked directly, since a load through the store could be answered by the
    // settings alone.
    EXPECT_EQ(mirror_.find("com.x.notes", TargetPlatform::macOS), mac);

    const BuildConfig ios = configured(TargetPlatform::iOS, "Notes");
    EXPECT_EQ(store_.save(ios, "com.x.notes", TargetPlatform::iOS), std::nullopt);
    EXPECT_EQ(store_.storedPlatforms("com.x.notes"), (Platforms{TargetPlatform::iOS, TargetPlatform::macOS}));
    EXPECT_EQ(store_.load("com.x.notes"), ios);  // iOS first
    EXPECT_EQ(store_.load("com.x.notes", TargetPlatform::macOS), mac);

    // A fresh settings object over the same file reads the same.
    AppSettings reopened(folder_.filePath("settings.ini"));
    EXPECT_EQ(BuildConfigStore(reopened, mirror_).load("com.x.notes", TargetPlatform::macOS), mac);
}

TEST_F(BuildConfigStoreTest, AFailingMirrorIsReportedAndTheSettingsCopyStays) {
    // A regular file takes the place of the mirror's folder, so nothing can be written below it,
    // whatever rights the test runs with.
    const auto blocked = mirrorBase_.path() / "blocked";
    files::writeFileAtomically(blocked, "a file where the folder should be");
    const BuildConfigStore store(settings_, MCPBuildConfigStore("test.service", blocked));
    const BuildConfig ios = configured(TargetPlatform::iOS, "Notes");
    // The settings copy is kept even though the mirror fails, so an error from save does not mean
    // that the configuration was lost.
    const auto error = store.save(ios, "com.x.notes", TargetPlatform::iOS);
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->isEmpty());
    EXPECT_EQ(store.load("com.x.notes", TargetPlatform::iOS), ios);
}

// The metadata controller's version bump writes the project of the app's first stored platform.
TEST_F(BuildConfigStoreTest, TheProjectIsThatOfTheFirstStoredPlatform) {
    EXPECT_EQ(store_.project("com.x.notes"), std::nullopt);
    BuildConfig mac = configured(TargetPlatform::macOS, "Mac");
    // Blanks and tabs around the path are trimmed when the project is read.
    mac.projectPath = " \t/p/Mac.xcworkspace ";
    store_.save(mac, "com.x.notes", TargetPlatform::macOS);
    EXPECT_EQ(store_.project("com.x.notes"), std::filesystem::path("/p/Mac.xcworkspace"));
    store_.save(configured(TargetPlatform::iOS, "App"), "com.x.notes", TargetPlatform::iOS);
    // iOS comes before macOS, so saving it later still changes the answer from the workspace to
    // the project.
    EXPECT_EQ(store_.project("com.x.notes"), std::filesystem::path("/p/Notes.xcodeproj"));
    BuildConfig none = configured(TargetPlatform::iOS, "App");
    // A blank path counts as no project. The first platform alone decides: the usable macOS path
    // is not taken instead.
    none.projectPath = "  ";
    store_.save(none, "com.x.notes", TargetPlatform::iOS);
    EXPECT_EQ(store_.project("com.x.notes"), std::nullopt);
}

}  // namespace
}  // namespace vantrel::app
