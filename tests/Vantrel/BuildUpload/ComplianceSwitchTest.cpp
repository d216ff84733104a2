#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "Core/Build/MCPBuildConfigStore.hpp"
#include "Vantrel/BuildUpload/BuildConfigStore.hpp"
#include "Vantrel/BuildUpload/ComplianceSwitch.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

class ComplianceSwitchTest : public ::testing::Test {
protected:
    void storeSwitch(TargetPlatform platform, bool on) {
        BuildConfig config = BuildConfigStore::defaultConfig(platform);
        config.autoDeclareEncryptionExempt = on;
        ASSERT_EQ(BuildConfigStore(settings_, mirror_).save(config, "com.x.notes", platform), std::nullopt);
    }

    QTemporaryDir folder_;
    AppSettings settings_{folder_.filePath("settings.ini")};
    vantrel::testing::TemporaryFolder mirrorBase_;
    MCPBuildConfigStore mirror_{"test.service", mirrorBase_.path()};
    ExportCompliance::Switch reader_ = complianceSwitch(settings_);
};

TEST_F(ComplianceSwitchTest, WithoutAConfigurationEveryPlatformDeclares) {
    for (const ASCPlatform platform : ASCPlatformAllCases)
        EXPECT_TRUE(reader_("com.x.notes", platform)) << rawValue(platform);
    EXPECT_TRUE(ExportCompliance::declaresAutomatically({}, "com.x.notes", ASCPlatform::iOS));
}

TEST_F(ComplianceSwitchTest, TheStoredSwitchOfThatAppAndPlatformDecides) {
    storeSwitch(TargetPlatform::iOS, false);
    EXPECT_FALSE(reader_("com.x.notes", ASCPlatform::iOS));
    EXPECT_FALSE(ExportCompliance::declaresAutomatically(reader_, "com.x.notes", ASCPlatform::iOS));
    EXPECT_TRUE(reader_("com.x.notes", ASCPlatform::macOS));
    EXPECT_TRUE(reader_("com.x.other", ASCPlatform::iOS));
    // No build configuration exists for these, so nothing turned the switch off.
    EXPECT_TRUE(reader_("com.x.notes", ASCPlatform::tvOS));
    EXPECT_TRUE(reader_("com.x.notes", ASCPlatform::visionOS));

    storeSwitch(TargetPlatform::macOS, false);
    storeSwitch(TargetPlatform::iOS, true);
    EXPECT_TRUE(reader_("com.x.notes", ASCPlatform::iOS));
    EXPECT_FALSE(reader_("com.x.notes", ASCPlatform::macOS));
}

}  // namespace
}  // namespace vantrel::app
