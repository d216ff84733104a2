// The version bump over a real metadata controller: the new version created, refreshed and selected,
// a refresh that keeps unpushed edits, the refusals, and the project's marketing version sync.
#include "Vantrel/BuildUpload/VersionBump.hpp"

#include "Core/Stores/ContextsStore.hpp"
#include "tests/Vantrel/Metadata/MetadataControllerSupport.hpp"

namespace vantrel::app::testing {
namespace {

using vantrel::testing::FakeASCClient;

// Gives the tests a bump wired to the same clients as the fixture's controller, so a version made
// by the bump is also what the controller finds when it refreshes.
class VersionBumpTest : public MetadataControllerFixture {
protected:
    // The bump shares ownership of the controller, and each test keeps its own pointer to read the
    // status and the selected context once the bump is done.
    std::unique_ptr<VersionBump> bumpOver(std::shared_ptr<MetadataController> metadata) {
        VersionBump::Services wired{.pool = WorkerPool::shared()};
        wired.ascClients = services().ascClients;
        return std::make_unique<VersionBump>(std::move(metadata), std::move(wired));
    }
};

TEST_F(VersionBumpTest, CreatesTheVersionRefreshesAndSelectsIt) {
    world.edit("v1", {{"appStoreState", "READY_FOR_SALE"}});  // iOS has no next version now
    std::shared_ptr<MetadataController> controller = makeController(makeApp());
    const auto bump = bumpOver(controller);
    pullAndWait(*controller);
    // Starting on the live context matters: the later selection of IOS-editable can then only come
    // from the bump.
    ASSERT_EQ(controller->selectedContext()->id(), "IOS-live");
    EXPECT_TRUE(controller->canBumpVersion());
    EXPECT_EQ(bump->suggestedNextVersion(), "2.2.0");
    // Every status is collected because the progress steps are soon replaced by the final one, so
    // reading the status at the end would show only the completed text.
    std::vector<Status> statuses;
    QObject::connect(controller.get(), &MetadataController::statusChanged,
                     [&] { statuses.push_back(controller->status()); });

    std::optional<VersionBump::BumpVersionOutcome> outcome;
    // The blank before the number and the newline after it are dropped: the outcome, the status
    // and the new context all carry plain 2.2.0.
    bump->bumpVersion(" 2.2.0\n", [&](auto result) { outcome = std::move(result); });
    // A bump that reaches the client answers through the event loop, so the test has to process
    // events until the callback has run.
    ASSERT_TRUE(processUntil([&] { return outcome.has_value(); }));

    ASSERT_TRUE(outcome->success);
    ASSERT_TRUE(outcome->versionId);
    EXPECT_EQ(outcome->versionString, "2.2.0");
    EXPECT_EQ(statuses.front(), Status::pushing(0, 2, "Creating iOS v2.2.0 on ASC…"));
    EXPECT_EQ(statuses[1], Status::pushing(1, 2, "Refreshing contexts…"));
    ASSERT_TRUE(controller->selectedContext());
    // The context id names the platform and the version class, not the number, so the version
    // string is checked separately.
    EXPECT_EQ(controller->selectedContext()->id(), "IOS-editable");
    EXPECT_EQ(controller->selectedContext()->versionString, "2.2.0");
    // A new store over the same folder reads what was saved, which shows the selection is on disk
    // and not just in the controller.
    EXPECT_EQ(ContextsStore(root).load()->selectedContextId, "IOS-editable");
    // Only the first eight characters of the version id are shown. The tip at the end is the note
    // the marketing version sync gives when no Xcode project has been picked.
    EXPECT_EQ(
        outcome->message,
        "Created iOS v2.2.0 (id " + outcome->versionId->substr(0, 8) +
            "). You're now editing this version — run Build & Upload + Submit when ready.\nℹ️ Tip: "
            "pick "
            "the "
            "Xcode project in Ship → Pick…, and the next bump will also update MARKETING_VERSION for you.");
    EXPECT_EQ(controller->status(), Status::completedWith(outcome->message));
}

TEST_F(VersionBumpTest, ABumpWithUnpushedEditsRefreshesTheContextsAndKeepsTheTexts) {
    world.edit("v1", {{"appStoreState", "READY_FOR_SALE"}});  // iOS has no next version now
    std::shared_ptr<MetadataController> controller = makeController(makeApp());
    const auto bump = bumpOver(controller);
    pullAndWait(*controller);
    ASSERT_EQ(controller->selectedContext()->id(), "IOS-live");
    // Text prepared in the live folder for the version about to be made.
    const auto prepared = root / "ios" / "live" / "de-DE" / "description.txt";
    // The edit is written straight to the file, so the controller learns of it only through the
    // reload that follows. Without that reload the bump would not count it as unpushed.
    writeFile(prepared, "Für die neue Version.");
    controller->reloadFromDisk();
    // Taken after the first pull, so that pull's own text requests are not counted against the
    // refresh.
    const auto before = standIn.requests().size();

    std::optional<VersionBump::BumpVersionOutcome> outcome;
    bump->bumpVersion("2.2.0", [&](auto result) { outcome = std::move(result); });
    ASSERT_TRUE(processUntil([&] { return outcome.has_value(); }));

    ASSERT_TRUE(outcome->success);
    EXPECT_EQ(readFile(prepared), "Für die neue Version.");
    EXPECT_TRUE(textRequestsSince(before).empty()) << "the refresh pulled texts over the edit";
    ASSERT_TRUE(controller->selectedContext());
    EXPECT_EQ(controller->selectedContext()->id(), "IOS-editable");
    EXPECT_EQ(controller->selectedContext()->versionString, "2.2.0");
    EXPECT_TRUE(
        outcome->message.ends_with("\nThe texts were not pulled: 1 unpushed local edit(s). Push "
                                   "them, or Pull to replace them."))
        << outcome->message;
    EXPECT_EQ(controller->status(), Status::completedWith(outcome->message));
    // The edit lies in the live folder while the editable version is now selected, so this count
    // has to span the contexts.
    EXPECT_EQ(controller->pendingEditsInAllContexts(), 1u);
}

// Both refusals call back before bumpVersion returns, which is why the outcome is read here
// without processing events.
TEST_F(VersionBumpTest, RefusalsAndAppStoreConnectErrorsCreateNothing) {
    std::shared_ptr<MetadataController> controller = makeController(makeApp());
    const auto bump = bumpOver(controller);
    pullAndWait(*controller);
    std::optional<VersionBump::BumpVersionOutcome> outcome;
    bump->bumpVersion("  ", [&](auto result) { outcome = std::move(result); });
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->message, "New version string can't be empty.");

    // A higher number does not help: the world is unedited here, so iOS still has its next version
    // 2.1, and 3.0 is refused because of it.
    bump->bumpVersion("3.0", [&](auto result) { outcome = std::move(result); });
    EXPECT_FALSE(outcome->success);
    EXPECT_TRUE(outcome->message.starts_with("iOS already has v2.1 (")) << outcome->message;
    EXPECT_EQ(controller->status(), Status::failedWith(outcome->message));
    // The three contexts from the pull are still the only ones, so the refusal added none.
    EXPECT_EQ(controller->availableContexts().size(), 3u);
}

TEST_F(VersionBumpTest, AFailedCreateIsReportedWithoutARefresh) {
    fake = std::make_shared<FakeASCClient>();
    const ManagedApp app = makeApp();
    const PlatformContext live{ASCPlatform::iOS, AppStoreVersionStateClass::live, "2.0", "READY_FOR_SALE",
                               "v0"};
    // The live context comes from the saved file instead of a pull. This keeps the count of
    // version queries at zero until the bump, so the check below can tell whether a refresh ran.
    ContextsStore(root).save({live}, "IOS-live");
    std::shared_ptr<MetadataController> controller = makeController(app);
    const auto bump = bumpOver(controller);
    fake->setFailure("createAppStoreVersion",
                     ASCError::apiErrors({{"409", "ENTITY_ERROR", "Nope", "Not now."}}));

    std::optional<VersionBump::BumpVersionOutcome> outcome;
    bump->bumpVersion("2.1", [&](auto result) { outcome = std::move(result); });
    ASSERT_TRUE(processUntil([&] { return outcome.has_value(); }));

    EXPECT_FALSE(outcome->success);
    // The error's own description is passed on unchanged, with no words added around it.
    EXPECT_EQ(outcome->message,
              ASCError::apiErrors({{"409", "ENTITY_ERROR", "Nope", "Not now."}}).description());
    EXPECT_EQ(fake->callCount("getRecentAppStoreVersions"), 0u);
    EXPECT_EQ(controller->status().kind, Kind::failed);
}

// The sync reports through the note it returns and does not throw, even when the project is
// missing, so a created version is still reported as a success with the note added.
TEST(MarketingVersionSyncTest, NoProjectGivesTheTipAndAMissingOneTheXcodeWarning) {
    EXPECT_EQ(VersionBump::syncXcodeMarketingVersion(std::nullopt, "2.0", defaultProcessRunner()),
              "ℹ️ Tip: pick the Xcode project in Ship → Pick…, and the next bump will also update "
              "MARKETING_VERSION "
              "for you.");
    vantrel::testing::TemporaryFolder folder;
    // The folder exists but the project in it was never made. Only the start and the end of the
    // warning are fixed here; the reason between them is left open.
    const auto note = VersionBump::syncXcodeMarketingVersion(folder.path() / "Gone.xcodeproj", "2.0",
                                                             defaultProcessRunner());
    EXPECT_TRUE(note.starts_with("⚠️ Couldn't sync Xcode project: ")) << note;
    EXPECT_TRUE(note.ends_with(". Set Version manually in Xcode before Build & Upload.")) << note;
}

}  // namespace
}  // namespace vantrel::app::testing
