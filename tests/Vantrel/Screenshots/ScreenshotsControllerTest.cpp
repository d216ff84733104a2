// The screenshot transfers over the metadata controller: their texts, the clean-up of uploaded files,
// a pull that changes the selection, and the refusals while the session is busy.
#include "Vantrel/Screenshots/ScreenshotsController.hpp"

#include "Core/Client/ASCError.hpp"
#include "Core/Stores/ContextsStore.hpp"
#include "tests/Vantrel/Metadata/MetadataControllerSupport.hpp"

namespace vantrel::app::testing {
namespace {

using vantrel::testing::FakeASCClient;
using Versions = std::vector<ASCResource<AppStoreVersionAttributes>>;
using Localizations = std::vector<ASCResource<AppStoreVersionLocalizationAttributes>>;

// The texts come from static functions, so no controller or server is needed. A part with a zero
// count is left out, as the missing warnings in the first text and the missing deletions further
// down show.
TEST(ScreenshotTextsTest, PullAndPushMessages) {
    EXPECT_EQ(ScreenshotsController::screenshotsPullMessage(1, 1, 1, 1, 0),
              "Pulled 1 screenshots · 1 context · 1 locale · 1 set");
    EXPECT_EQ(ScreenshotsController::screenshotsPullMessage(24, 2, 3, 6, 1),
              "Pulled 24 screenshots · 2 contexts · 3 locales · 6 sets · 1 warning");
    ScreenshotPushSummary summary;
    EXPECT_EQ(ScreenshotsController::screenshotsPushMessage(summary), "Nothing changed.");
    summary.uploaded = 3;
    summary.deleted = 1;
    EXPECT_EQ(ScreenshotsController::screenshotsPushMessage(summary), "Uploaded 3 · deleted 1");
    summary = {};
    summary.setsCreated = 1;
    summary.warnings = {"a", "b"};
    EXPECT_EQ(ScreenshotsController::screenshotsPushMessage(summary), "created 1 set · 2 warnings");
    summary = {};
    summary.uploaded = 1;
    // The failure count closes the first line; the first failure is spelled out on a second.
    summary.failures = {"shot.png: too small"};
    EXPECT_EQ(ScreenshotsController::screenshotsPushMessage(summary),
              "Uploaded 1 · 1 failed.\nFirst error: shot.png: too small");
    // A refused order counts once, as a failure.
    summary = {};
    // The third value is the text shown as the first error.
    summary.failedReorders = {{"en-US", "APP_IPHONE_67", "en-US/APP_IPHONE_67: reorder failed — 500"}};
    EXPECT_EQ(ScreenshotsController::screenshotsPushMessage(summary),
              "Nothing changed. · 1 failed.\nFirst error: en-US/APP_IPHONE_67: reorder failed — 500");
}

class ScreenshotCleanUpTest : public ::testing::Test {
protected:
    vantrel::testing::TemporaryHome home;
    // Initialized from home, so it must stay declared after it.
    fs::path shots = home.home() / "Notes" / "screenshots";
};

TEST_F(ScreenshotCleanUpTest, UploadedFilesGoToTheTrashAndOnlyInsideTheScreenshotsFolder) {
    // en-US/iphone loses both its files, de-DE/iphone keeps one: the two outcomes for a folder
    // after the clean-up.
    writeFile(shots / "en-US" / "iphone" / "1.png", "png");
    writeFile(shots / "en-US" / "iphone" / "2.png", "png");
    writeFile(shots / "de-DE" / "iphone" / "1.png", "png");
    writeFile(shots / "de-DE" / "iphone" / "keep.png", "png");
    const auto outside = home.home() / "Notes" / "ios" / "next" / "en-US" / "name.txt";
    writeFile(outside, "Notes");

    // gone.png does not exist and must not stop the rest. The last path starts with the
    // screenshots folder, but its .. leads to Notes/ios/next/en-US/name.txt, so comparing the
    // beginnings of the paths would not be enough to spare that file.
    ScreenshotsController::removeUploadedLocalFiles(
        {shots / "en-US" / "iphone" / "1.png", shots / "en-US" / "iphone" / "2.png",
         shots / "de-DE" / "iphone" / "1.png", shots / "en-US" / "iphone" / "gone.png",
         shots / ".." / "ios" / "next" / "en-US" / "name.txt"},
        shots);

    EXPECT_FALSE(fs::exists(shots / "en-US" / "iphone"));  // left empty: removed
    EXPECT_TRUE(fs::exists(shots / "en-US"));              // only the immediate folder goes
    EXPECT_TRUE(fs::exists(shots / "de-DE" / "iphone" / "keep.png"));
    EXPECT_FALSE(fs::exists(shots / "de-DE" / "iphone" / "1.png"));
    EXPECT_EQ(readFile(outside), "Notes");
    // 2.png is a name that occurs once in the list; the two files named 1.png would clash in the
    // trash.
    EXPECT_TRUE(fs::exists(home.dataHome() / "Trash" / "files" / "2.png"));
}

class ScreenshotPullTest : public MetadataControllerFixture {
protected:
    // Shares the metadata controller with the test, so a selection changed by a screenshot pull
    // can be read from there. The clients are the fixture's and the work goes to the shared pool,
    // so a test waits for its end with processUntil.
    std::unique_ptr<ScreenshotsController> screenshotsOver(std::shared_ptr<MetadataController> metadata) {
        return std::make_unique<ScreenshotsController>(
            std::move(metadata), ScreenshotsController::Services{.ascClients = services().ascClients,
                                                                 .pool = WorkerPool::shared()});
    }
};

// Starts on the stored live version 2.0 while the server reports only the editable 2.1, so the
// pull has to change the selected context.
TEST_F(ScreenshotPullTest, AChangedSelectionGoesThroughContextSelection) {
    fake = std::make_shared<FakeASCClient>();
    const ManagedApp app = makeApp();
    const PlatformContext live{ASCPlatform::iOS, AppStoreVersionStateClass::live, "2.0", "READY_FOR_SALE",
                               "v0"};
    ContextsStore(root).save({live}, "IOS-live");
    std::shared_ptr<MetadataController> controller = makeController(app);
    const auto screenshots = screenshotsOver(controller);
    // Confirms the starting point; without it the check for IOS-editable below would not prove a
    // change.
    ASSERT_EQ(controller->selectedContext()->id(), "IOS-live");
    ASCResource<AppStoreVersionAttributes> version{"v1", "appStoreVersions", {}};
    version.attributes.platform = "IOS";
    version.attributes.versionString = "2.1";
    version.attributes.appStoreState = "PREPARE_FOR_SUBMISSION";
    fake->enqueueAnswer("getRecentAppStoreVersions", Versions{version});
    Localizations localizations{{"vl-en", "appStoreVersionLocalizations", {}}};
    localizations[0].attributes.locale = "en-US";
    // Captured by copy, so the handler does not depend on this local variable when the pull calls
    // it.
    fake->setHandler<Localizations>("getAppStoreVersionLocalizations",
                                    [localizations](const JSON&) { return localizations; });

    bool done = false;
    ASSERT_TRUE(screenshots->pullScreenshots([&] { done = true; }));
    ASSERT_TRUE(processUntil([&] { return done; }));

    EXPECT_EQ(screenshots->screenshotsStatus().kind, Kind::completed)
        << screenshots->screenshotsStatus().message;
    EXPECT_TRUE(screenshots->screenshotsStatus().message.starts_with("Pulled 0 screenshots · 1 context · "))
        << screenshots->screenshotsStatus().message;
    EXPECT_EQ(controller->selectedContext()->id(), "IOS-editable");
    // The new selection has to reach the disk too, not just the controller.
    EXPECT_EQ(ContextsStore(root).load()->selectedContextId, "IOS-editable");
    // The screenshot pull reports in its own status and leaves the metadata controller's idle.
    EXPECT_EQ(controller->status(), Status::idle());
}

// The tab shows a failed pull beside the local screenshots also after its status row is dismissed.
TEST_F(ScreenshotPullTest, AFailedPullsTextStaysUntilAPullSucceeds) {
    fake = std::make_shared<FakeASCClient>();
    const ManagedApp app = makeApp();
    std::shared_ptr<MetadataController> controller = makeController(app);
    const auto screenshots = screenshotsOver(controller);
    // A failed ASSERT_TRUE in here ends the lambda, not the test.
    const auto pull = [&] {
        bool done = false;
        ASSERT_TRUE(screenshots->pullScreenshots([&] { done = true; }));
        ASSERT_TRUE(processUntil([&] { return done; }));
    };
    fake->enqueueFailure("getRecentAppStoreVersions", ASCError::networkFailure("404"));
    pull();
    ASSERT_EQ(screenshots->screenshotsStatus().kind, Kind::failed);
    EXPECT_EQ(screenshots->screenshotsPullError(), screenshots->screenshotsStatus().message);
    screenshots->clearScreenshotsStatus();
    // Clearing the status leaves the pull error, which is kept separately.
    EXPECT_TRUE(screenshots->screenshotsPullError());

    pull();  // no versions: the pull itself went through
    EXPECT_EQ(screenshots->screenshotsStatus(),
              Status::completedWith("No versions found on App Store Connect."));
    // A pull that finds no versions still counts as a success and clears the error.
    EXPECT_FALSE(screenshots->screenshotsPullError());
}

TEST_F(ScreenshotPullTest, APushWithoutWorkAsksNothingAndABusyControllerRefuses) {
    fake = std::make_shared<FakeASCClient>();
    const ManagedApp app = makeApp();
    const PlatformContext next{ASCPlatform::iOS, AppStoreVersionStateClass::editable, "2.1",
                               "PREPARE_FOR_SUBMISSION", "v1"};
    ContextsStore(root).save({next}, "IOS-editable");
    std::shared_ptr<MetadataController> controller = makeController(app);
    const auto screenshots = screenshotsOver(controller);
    // Starts filled, so that finding it empty proves the callback was given no summary.
    std::optional<ScreenshotPushSummary> summary{ScreenshotPushSummary{}};
    bool done = false;
    // Nothing to delete, upload or order. The callback has to run before pushScreenshots returns,
    // as done is checked without waiting.
    screenshots->pushScreenshots({ScreenshotSetEdit{"en-US", "APP_IPHONE_67", {}, {}, {}}}, [&](auto result) {
        summary = std::move(result);
        done = true;
    });
    ASSERT_TRUE(done);
    EXPECT_FALSE(summary);
    EXPECT_EQ(screenshots->screenshotsStatus(), Status::completedWith("No changes to push."));

    Latch latch;
    // Holds the metadata pull inside this request, so the controller is surely busy during the
    // checks below.
    fake->setHandler<Versions>("getRecentAppStoreVersions", [&](const JSON&) {
        latch.wait();
        return Versions{};
    });
    ASSERT_TRUE(controller->pull(std::function<void()>{}));
    // pull only starts the work; the checks must wait until the handler has been reached.
    ASSERT_TRUE(processUntil([&] { return latch.reached(); }));
    EXPECT_EQ(screenshots->screenshotsPushDisabledReason(), QString("Another operation is running."));
    EXPECT_FALSE(screenshots->pullScreenshots({}));
    // The refused pull leaves the status of the earlier push in place.
    EXPECT_EQ(screenshots->screenshotsStatus(), Status::completedWith("No changes to push."));
    latch.open();
    // Waits for the pull to end before latch, which the handler uses by reference, goes out of
    // scope.
    ASSERT_TRUE(processUntil([&] { return !controller->isBusy(); }));
    screenshots->clearScreenshotsStatus();
    EXPECT_EQ(screenshots->screenshotsStatus(), Status::idle());
}

}  // namespace
}  // namespace vantrel::app::testing
