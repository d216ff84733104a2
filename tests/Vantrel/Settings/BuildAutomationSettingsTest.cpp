// The build automation switches of an app's Settings tab, on a temporary settings file and a temporary
// shared configuration folder.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "Core/Build/MCPBuildConfigStore.hpp"
#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Settings/BuildAutomationSettings.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

using Switch = BuildAutomationSettings::Switch;
using Platforms = std::vector<TargetPlatform>;
constexpr const char* bundle = "com.x.notes";

BuildConfig configured(TargetPlatform platform, const std::string& scheme) {
    BuildConfig config = BuildConfigStore::defaultConfig(platform);
    config.projectPath = "/p/Notes.xcodeproj";
    config.scheme = scheme;
    return config;
}

class BuildAutomationSettingsTest : public ::testing::Test {
protected:
    QTemporaryDir folder_;
    AppSettings settings_{folder_.filePath("settings.ini")};
    vantrel::testing::TemporaryFolder mirrorBase_;
    MCPBuildConfigStore mirror_{"test.service", mirrorBase_.path()};
    BuildConfigStore store_{settings_, mirror_};

    BuildAutomationSettings loaded() {
        BuildAutomationSettings block(store_, bundle);
        block.load();
        return block;
    }
};

TEST_F(BuildAutomationSettingsTest, NothingStoredShowsAllOnAndAChangeCreatesTheIOSConfiguration) {
    auto block = loaded();
    for (const Switch which : BuildAutomationSettings::allSwitches)
        EXPECT_TRUE(block.isOn(which));
    EXPECT_FALSE(block.showsNotice());
    EXPECT_EQ(store_.storedPlatforms(bundle), Platforms{});

    block.set(Switch::attachBuildToVersion, false);
    EXPECT_TRUE(block.showsNotice());
    EXPECT_EQ(store_.storedPlatforms(bundle), Platforms{TargetPlatform::iOS});
    BuildConfig expected = BuildConfigStore::defaultConfig(TargetPlatform::iOS);
    expected.autoAttachBuildToVersion = false;
    const BuildConfig stored = store_.load(bundle, TargetPlatform::iOS);
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(stored.configuration, "Release");
    EXPECT_EQ(stored.exportMethod, "app-store");
    EXPECT_EQ(mirror_.find(bundle, TargetPlatform::iOS), expected) << "the server's copy was not written";
}

TEST_F(BuildAutomationSettingsTest, OnlyAMacOSConfigurationIsShownAndChangedAlone) {
    BuildConfig mac = configured(TargetPlatform::macOS, "NotesMac");
    mac.autoIncrementBuildNumber = false;
    store_.save(mac, bundle, TargetPlatform::macOS);
    auto block = loaded();
    EXPECT_FALSE(block.isOn(Switch::incrementBuildNumber));
    EXPECT_TRUE(block.showsNotice()) << "one switch off, the last one, shows the notice too";

    block.set(Switch::incrementBuildNumber, true);
    EXPECT_FALSE(block.showsNotice());
    EXPECT_EQ(store_.storedPlatforms(bundle), Platforms{TargetPlatform::macOS});
    mac.autoIncrementBuildNumber = true;
    EXPECT_EQ(store_.load(bundle, TargetPlatform::macOS), mac);
}

TEST_F(BuildAutomationSettingsTest, BothPlatformsShowIOSAndAChangeReachesEachKeepingItsOtherValues) {
    BuildConfig ios = configured(TargetPlatform::iOS, "Notes");
    ios.autoAttachBuildToVersion = false;
    BuildConfig mac = configured(TargetPlatform::macOS, "NotesMac");
    mac.autoDeclareEncryptionExempt = false;
    store_.save(ios, bundle, TargetPlatform::iOS);
    store_.save(mac, bundle, TargetPlatform::macOS);
    auto block = loaded();
    EXPECT_TRUE(block.isOn(Switch::declareEncryptionExempt));
    EXPECT_FALSE(block.isOn(Switch::attachBuildToVersion));

    block.set(Switch::declareEncryptionExempt, false);
    ios.autoDeclareEncryptionExempt = false;
    EXPECT_EQ(store_.load(bundle, TargetPlatform::iOS), ios);
    EXPECT_EQ(store_.load(bundle, TargetPlatform::macOS), mac) << "the macOS copy lost its other values";
}

TEST_F(BuildAutomationSettingsTest, AnOlderEntryIsShownAndTheFirstChangeSavesPerPlatformLeavingIt) {
    BuildConfig old = configured(TargetPlatform::iOS, "Old");
    old.autoAttachBuildToVersion = false;
    const QByteArray oldBytes = QByteArray::fromStdString(compactJSON(toJSON(old)));
    settings_.setValue(BuildConfigStore::olderKey(bundle), oldBytes);
    auto block = loaded();
    EXPECT_FALSE(block.isOn(Switch::attachBuildToVersion));

    block.set(Switch::incrementBuildNumber, false);
    old.autoIncrementBuildNumber = false;
    EXPECT_EQ(store_.load(bundle, TargetPlatform::iOS), old);
    EXPECT_TRUE(settings_.contains(BuildConfigStore::key(bundle, TargetPlatform::iOS)));
    EXPECT_EQ(settings_.value(BuildConfigStore::olderKey(bundle)).toByteArray(), oldBytes);
}

TEST_F(BuildAutomationSettingsTest, AFailedMirrorWriteIsShownAtItsSwitchAndTheStoredValuesShowAgain) {
    const auto blocked = mirrorBase_.path() / "blocked";
    files::writeFileAtomically(blocked, "a file where the folder should be");
    BuildAutomationSettings block(BuildConfigStore(settings_, MCPBuildConfigStore("test.service", blocked)),
                                  bundle);
    block.load();
    block.set(Switch::declareEncryptionExempt, false);
    ASSERT_TRUE(block.error());
    EXPECT_FALSE(block.error()->isEmpty());
    EXPECT_EQ(block.errorSwitch(), Switch::declareEncryptionExempt);
    EXPECT_EQ(block.isOn(Switch::declareEncryptionExempt),
              store_.load(bundle, TargetPlatform::iOS).autoDeclareEncryptionExempt);

    BuildAutomationSettings working(store_, bundle);
    working.load();
    working.set(Switch::declareEncryptionExempt, true);
    EXPECT_FALSE(working.error());
}

}  // namespace
}  // namespace vantrel::app
