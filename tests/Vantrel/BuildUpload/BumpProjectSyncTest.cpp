// The version bump over the project the app's build configuration names, as the application wires it.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include "Core/Foundation/Files.hpp"
#include "Vantrel/BuildUpload/BuildConfigStore.hpp"
#include "Vantrel/BuildUpload/VersionBump.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "tests/Vantrel/Metadata/MetadataControllerSupport.hpp"
#include "tests/support/StandInXcrun.hpp"

namespace vantrel::app::testing {
namespace {

class BumpProjectSyncTest : public MetadataControllerFixture {
protected:
    BumpProjectSyncTest() {
        world.edit("v1", {{"appStoreState", "READY_FOR_SALE"}});  // iOS has no next version now
        xcrun_.answer("agvtool", vantrel::testing::StandInXcrun::workingAgvtool);
        files::createFolders(project_);
        files::writeFileAtomically(project_ / "project.pbxproj", "// !$*UTF8*$!\n{}\n", 0644);
        files::writeFileAtomically(project_.parent_path() / "marketing", "2.1\n", 0644);
    }

    VersionBump::BumpVersionOutcome bump(const ManagedApp& app, const std::string& version) {
        VersionBump::Services wired{.pool = WorkerPool::shared()};
        wired.ascClients = services().ascClients;
        wired.projectFor = [this](const ManagedApp& app) {
            guiThreadOnly_ = guiThreadOnly_ && QThread::currentThread() == qApp->thread();
            return BuildConfigStore(settings_, mirror_).project(app.bundleId);
        };
        const auto controller = std::make_shared<MetadataController>(app, services());
        EXPECT_TRUE(processUntil([&] { return controller->initialLoadFinished(); }));
        VersionBump versionBump(controller, wired);
        pullAndWait(*controller);
        std::optional<VersionBump::BumpVersionOutcome> outcome;
        versionBump.bumpVersion(version, [&](auto result) { outcome = std::move(result); });
        EXPECT_TRUE(processUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(VersionBump::BumpVersionOutcome{});
    }

    vantrel::testing::StandInXcrun xcrun_;
    QTemporaryDir settingsFolder_;
    AppSettings settings_{settingsFolder_.filePath("settings.ini")};
    MCPBuildConfigStore mirror_{"test.service", temporary.path() / "mirror"};
    fs::path project_ = temporary.path() / "Xcode" / "Notes.xcodeproj";
    bool guiThreadOnly_ = true;
};

TEST_F(BumpProjectSyncTest, TheBumpWritesTheMarketingVersionOfTheConfiguredProject) {
    const ManagedApp app = makeApp();
    BuildConfig config;
    config.projectPath = project_.string();
    config.scheme = "Notes";
    BuildConfigStore(settings_, mirror_).save(config, app.bundleId, TargetPlatform::iOS);

    const auto outcome = bump(app, "2.2.0");
    ASSERT_TRUE(outcome.success) << outcome.message;
    EXPECT_NE(outcome.message.find("\n\u2713 Updated Xcode project's MARKETING_VERSION to 2.2.0."),
              std::string::npos)
        << outcome.message;
    EXPECT_EQ(files::readFileIfExists(project_.parent_path() / "marketing"),
              std::optional<std::string>("2.2.0\n"));
    EXPECT_TRUE(guiThreadOnly_);
}

TEST_F(BumpProjectSyncTest, WithoutAPickedProjectTheBumpEndsWithTheTip) {
    const auto outcome = bump(makeApp(), "2.2.0");
    ASSERT_TRUE(outcome.success) << outcome.message;
    EXPECT_TRUE(outcome.message.ends_with("and the next bump will also update MARKETING_VERSION for you."))
        << outcome.message;
    EXPECT_EQ(files::readFileIfExists(project_.parent_path() / "marketing"),
              std::optional<std::string>("2.1\n"));
    EXPECT_TRUE(guiThreadOnly_);
}

}  // namespace
}  // namespace vantrel::app::testing
