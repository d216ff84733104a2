#include "Core/Metadata/PushHistoryEntry.hpp"
#include "Core/Stores/ContextsStore.hpp"
#include "Vantrel/Metadata/AutoPullLimiter.hpp"
#include "tests/Vantrel/Metadata/MetadataControllerSupport.hpp"
#include "tests/support/StoreNews.hpp"

namespace vantrel::app::testing {
namespace {

using vantrel::testing::FakeASCClient;
using Apps = std::vector<ASCResource<ASCAppAttributes>>;

// Adds the latch to the common fixture. A test waits for reached() before it looks at the
// controller, because until then the operation may not have got as far as the blocked request.
class MetadataBusyTest : public MetadataControllerFixture {
protected:
    Latch latch;

    // The first lookup finds nothing (the initial load's); the next waits at the latch, then finds "100".
    void latchTheAutomaticLookup() {
        // Called before the controller is made, because its initial load already performs the
        // first lookup and uses up the queued empty answer.
        fake = std::make_shared<FakeASCClient>();
        fake->enqueueAnswer("getApps", Apps{});
        fake->setHandler<Apps>("getApps", [this](const JSON&) {
            latch.wait();
            return Apps{{"100", "apps", {}}};
        });
    }
};

TEST_F(MetadataBusyTest, AManualPullDuringTheAutomaticLookupIsRefused) {
    latchTheAutomaticLookup();
    // Without an App Store ID the pull has to look the app up first, which is the step that the
    // latch holds.
    auto controller = makeController(makeApp(""));
    controller->autoPullOncePerLaunch();
    ASSERT_TRUE(processUntil([&] { return latch.reached(); }));
    const Status during = controller->status();
    EXPECT_EQ(during, Status::pulling("Discovering versions on App Store Connect…"));

    bool refusedDone = false;
    // A refusal is reported twice: by the return value and by the callback, which has run by the
    // time pull() returns. A caller that waits only for its callback is therefore not left
    // hanging.
    EXPECT_FALSE(controller->pull([&] { refusedDone = true; }));
    EXPECT_TRUE(refusedDone);
    EXPECT_EQ(controller->status(), during);

    latch.open();
    ASSERT_TRUE(processUntil([&] { return !controller->isBusy(); }));
    // One request for versions shows that the refused pull was dropped and not queued behind the
    // running one. The automatic pull went on to store the ID it found, and its mark for this
    // launch remained.
    EXPECT_EQ(fake->callCount("getRecentAppStoreVersions"), 1u);
    EXPECT_EQ(controller->app().appStoreId, "100");
    EXPECT_EQ(autoPulled->count(controller->app().id), 1u);
}

// Each operation gets valid input, such as one real pending edit for the push, so that being busy
// is the cause of the refusal. Status, files and requests are then compared to show that a refusal
// has no side effects.
TEST_F(MetadataBusyTest, EveryOperationIsRefusedWhileBusyAndChangesNothing) {
    auto controller = makeController(makeApp());
    pullAndWait(*controller);  // with the stand-in
    writeFile(root / "ios" / "next" / "fr-FR" / "promotional_text.txt", "Nouveau");
    controller->reloadFromDisk();
    ASSERT_EQ(controller->pending().size(), 1u);

    fake = std::make_shared<FakeASCClient>();
    // The ID is removed from the stored app so that the next pull needs the lookup that can be
    // held. Saving alone does not reach the controller in this test; the announced change does,
    // and the wait ensures that the pull starts with the empty ID.
    ManagedApp emptied = *store->app(controller->app().id);
    emptied.appStoreId = "";
    store->save(emptied);
    storeChanges.committed(vantrel::testing::batchOf("ManagedApp"));
    ASSERT_TRUE(processUntil([&] { return controller->app().appStoreId.empty(); }));
    fake->setHandler<Apps>("getApps", [this](const JSON&) {
        latch.wait();
        return Apps{{"100", "apps", {}}};
    });
    ASSERT_TRUE(controller->pull(std::function<void()>{}));
    ASSERT_TRUE(processUntil([&] { return latch.reached(); }));
    const Status during = controller->status();
    const auto folderBefore = readFile(root / "ios" / "next" / "fr-FR" / "promotional_text.txt");

    // Pull, push, translate and translateItem each report their refusal once, giving 4. addLocale
    // has no callback, so its refusal is checked by the folder that must not appear.
    int refusals = 0;
    EXPECT_FALSE(controller->pull([&] { ++refusals; }));
    EXPECT_FALSE(controller->push(controller->pending(), [&](std::vector<PushOutcome> outcomes) {
        EXPECT_TRUE(outcomes.empty());
        ++refusals;
    }));
    EXPECT_FALSE(controller->translate(true, [&] { ++refusals; }));
    EXPECT_FALSE(controller->translateItem({"en-US", "fr-FR", FieldType::promotionalText},
                                           [&](auto outcome, std::exception_ptr error) {
                                               // A refused single translation arrives as an error
                                               // without an outcome, unlike the push, which reports
                                               // an empty list.
                                               EXPECT_FALSE(outcome);
                                               EXPECT_TRUE(error);
                                               ++refusals;
                                           }));
    controller->addLocale("zz-ZZ");
    EXPECT_EQ(refusals, 4);
    EXPECT_EQ(controller->status(), during);
    EXPECT_FALSE(fs::exists(root / "ios" / "next" / "zz-ZZ"));
    EXPECT_EQ(readFile(root / "ios" / "next" / "fr-FR" / "promotional_text.txt"), folderBefore);
    EXPECT_FALSE(controller->canPull());
    EXPECT_EQ(controller->pushDisabledReason(), QString("Another operation is running."));

    latch.open();
    ASSERT_TRUE(processUntil([&] { return !controller->isBusy(); }));
    // Checked after the pull has ended, since an operation that had been kept for later would show
    // itself only then.
    EXPECT_EQ(fake->callCount("updateAppStoreVersionLocalization"), 0u);
    EXPECT_TRUE(claude->requests().empty());
}

// The edit is in the live German text while another context may be selected, so the automatic pull
// has to look at the edits of all contexts before it replaces anything.
TEST_F(MetadataBusyTest, AnAutomaticPullNeverReplacesUnpushedEdits) {
    auto controller = makeController(makeApp());
    pullAndWait(*controller);
    const auto edited = root / "ios" / "live" / "de-DE" / "description.txt";
    writeFile(edited, "Mein eigener Text.");
    const auto snapshotFile = readFile(root / "ios" / "next" / "en-US" / "description.txt");
    const auto requestsBefore = standIn.requests().size();

    controller->autoPullOncePerLaunch();
    // The earlier manual pull may already have left a completed status, so the kind alone would
    // end the wait at once; the start of the message tells the two apart.
    ASSERT_TRUE(processUntil([&] {
        return controller->status().kind == Kind::completed &&
               controller->status().message.starts_with("Automatic");
    }));

    EXPECT_EQ(controller->status(),
              Status::completedWith(
                  "Automatic pull skipped: 1 unpushed local edit(s). Push them, or Pull to replace them."));
    EXPECT_EQ(readFile(edited), "Mein eigener Text.");
    EXPECT_EQ(readFile(root / "ios" / "next" / "en-US" / "description.txt"), snapshotFile);
    const auto requests = standIn.requests();
    // Looks only at requests made after the manual pull. Others are allowed, but none may ask for
    // versions or localizations: the decision to skip comes before any text is fetched.
    for (std::size_t i = requestsBefore; i < requests.size(); ++i) {
        const auto& path = requests[i].path;
        EXPECT_FALSE(path.ends_with("/appStoreVersions") || path.find("Localizations") != std::string::npos)
            << path;
    }
    // Not a failure: the app stays marked for this launch.
    EXPECT_EQ(autoPulled->count(controller->app().id), 1u);
}

// The mark that limits automatic pulls to one per launch is taken back on failure, so the second
// call is not ignored.
TEST_F(MetadataBusyTest, AFailedAutomaticPullMayRunAgain) {
    fake = std::make_shared<FakeASCClient>();
    fake->setFailure("getRecentAppStoreVersions", ASCError::httpStatus(500, std::nullopt));
    auto controller = makeController(makeApp());

    controller->autoPullOncePerLaunch();
    ASSERT_TRUE(processUntil([&] { return controller->status().kind == Kind::failed; }));
    EXPECT_EQ(autoPulled->count(controller->app().id), 0u);
    controller->autoPullOncePerLaunch();
    // Waits for the second request and not for a failed status, which is still there from the
    // first attempt.
    ASSERT_TRUE(processUntil([&] { return fake->callCount("getRecentAppStoreVersions") == 2; }));
    ASSERT_TRUE(processUntil([&] { return !controller->isBusy(); }));
}

// The test takes the only slot itself, so the automatic pull has to queue. The limiter is declared
// before the controller that uses it and is thus destroyed after it.
TEST_F(MetadataBusyTest, AnAutomaticPullWaitsForALimiterSlotAndAManualOneDoesNot) {
    AutoPullLimiter limiter(1);
    std::optional<AutoPullLimiter::Slot> held;
    QObject owner;
    limiter.acquire(&owner, [&](AutoPullLimiter::Slot slot) { held.emplace(std::move(slot)); });
    ASSERT_TRUE(held && held->held());
    auto services = this->services();
    services.limiter = &limiter;
    const ManagedApp app = makeApp();
    MetadataController controller(app, services);
    ASSERT_TRUE(processUntil([&] { return controller.initialLoadFinished(); }));

    controller.autoPullOncePerLaunch();
    // The pull asks for its slot in a later turn of the event loop.
    ASSERT_TRUE(processUntil([&] { return limiter.waiting() == 1; }));
    // Waiting for a slot is not shown to the user as a running pull.
    EXPECT_EQ(controller.status(), Status::idle());

    // Giving the slot back starts the waiting pull without another call. Afterwards running() is
    // 0, so that pull has returned its slot too.
    held->release();
    ASSERT_TRUE(processUntil([&] { return controller.status().kind == Kind::completed; }));
    EXPECT_EQ(limiter.running(), 0);
    EXPECT_TRUE(controller.status().message.starts_with("Pulled 3 contexts"));
}

// The selection moves to the live context while the update request is held. The version asked for,
// the history row and the final status must still belong to iOS 2.1, the context the push began
// with.
TEST_F(MetadataBusyTest, APushKeepsTheContextItStartedWithWhenTheSelectionChanges) {
    auto controller = makeController(makeApp());
    pullAndWait(*controller);
    writeFile(root / "ios" / "next" / "en-US" / "promotional_text.txt", "Now with tags.");
    controller->reloadFromDisk();
    const auto changes = controller->pending();
    ASSERT_EQ(changes.size(), 1u);

    fake = std::make_shared<FakeASCClient>();
    using Localizations = std::vector<ASCResource<AppStoreVersionLocalizationAttributes>>;
    Localizations localizations{{"vl-en-US", "appStoreVersionLocalizations", {}}};
    localizations[0].attributes.locale = "en-US";
    // The push is given the same remote text that the pull saw, so it finds no change on the
    // server that could stand in its way.
    localizations[0].attributes.promotionalText = changes[0].remote();  // unchanged since the pull
    fake->setHandler<Localizations>("getAppStoreVersionLocalizations",
                                    [localizations](const JSON&) { return localizations; });
    fake->setHandler<void>("updateAppStoreVersionLocalization", [this](const JSON&) { latch.wait(); });
    bool done = false;
    std::vector<PushOutcome> outcomes;
    ASSERT_TRUE(controller->push(changes, [&](std::vector<PushOutcome> result) {
        outcomes = std::move(result);
        done = true;
    }));
    ASSERT_TRUE(processUntil([&] { return latch.reached(); }));
    controller->selectContext("IOS-live");
    latch.open();
    ASSERT_TRUE(processUntil([&] { return done; }));

    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].success);
    EXPECT_EQ(fake->calls("getAppStoreVersionLocalizations").at(0).arguments["versionId"], "v1");
    EXPECT_EQ(controller->status(), Status::completedWith("Pushed 1 field to App Store Connect."));
    const auto rows = PushHistoryEntry::forApp(*store, controller->app().id);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].versionString, "2.1");
    EXPECT_EQ(rows[0].stateClass, "editable");
    EXPECT_EQ(rows[0].newValue, "Now with tags.");
    // Finishing the push does not move the selection back either.
    EXPECT_EQ(controller->selectedContext()->id(), "IOS-live");
    EXPECT_EQ(usage.back(), "Push.completed fields=1");
}

}  // namespace
}  // namespace vantrel::app::testing
