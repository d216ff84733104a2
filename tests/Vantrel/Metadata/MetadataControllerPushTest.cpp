/*
 * Checks what happens to texts after a pull: edits are pushed, gaps translated and the icon
 * fetched. Push tests pull first, since that sets the values later edits are compared with, then
 * write files, reload and push what is pending; results are read from the fake service's document,
 * the history rows and the status. Translation tests skip the pull, lay out a small folder and
 * queue Claude's replies in the order the requests will come. Work runs in the background, so
 * tests wait in the event loop for a callback or a change of state.
 */
#include <algorithm>

#include <QSignalSpy>

#include "Core/AI/ClaudeError.hpp"
#include "Core/Client/ASCError.hpp"
#include "Core/Metadata/PushHistoryEntry.hpp"
#include "Core/Stores/ContextsStore.hpp"
#include "Vantrel/Metadata/DiffViewModel.hpp"
#include "Vantrel/Metadata/MetadataPushReview.hpp"
#include "Vantrel/Metadata/MetadataStatusTexts.hpp"
#include "Vantrel/Release/ReleaseFacts.hpp"
#include "Vantrel/Release/ReleasePipeline.hpp"
#include "tests/Vantrel/Metadata/MetadataControllerSupport.hpp"
#include "tests/support/CapturedLog.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/StoreNews.hpp"

namespace vantrel::app::testing {
namespace {

using vantrel::testing::FakeASCClient;
using vantrel::testing::StandInASC;

// A pending change needs a baseline, which pulled() gets by a real pull. edit() then changes one
// file of the editable iOS version, so a push test starts from a known difference.
class MetadataPushTest : public MetadataControllerFixture {
protected:
    std::unique_ptr<MetadataController> pulled() {
        auto controller = makeController(makeApp());
        pullAndWait(*controller);
        return controller;
    }
    void edit(MetadataController& controller, const std::string& locale, const std::string& file,
              const std::string& text) {
        // The text goes straight to disk, as from another editor, so the reload is what brings it
        // into pending().
        writeFile(root / "ios" / "next" / locale / file, text);
        controller.reloadFromDisk();
    }
};

TEST_F(MetadataPushTest, PushedFieldsLeavePendingAndShareOneHistoryRun) {
    auto controller = pulled();
    edit(*controller, "en-US", "promotional_text.txt", "Now with tags.");
    edit(*controller, "de-DE", "description.txt", "Ein Notizbuch.");
    edit(*controller, "fr-FR", "name.txt", "Notes FR");
    ASSERT_EQ(controller->pending().size(), 3u);

    const auto outcomes = pushAndWait(*controller, controller->pending());

    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(controller->status(), Status::completedWith("Pushed 3 fields to App Store Connect."));
    EXPECT_TRUE(controller->pending().empty());
    const auto rows = PushHistoryEntry::forApp(*store, controller->app().id);
    ASSERT_EQ(rows.size(), 3u);
    // First and last row are compared for the whole run: one push gives its rows the same session
    // id and timestamp, which ties them together in the history.
    EXPECT_EQ(rows[0].sessionId, rows[2].sessionId);
    EXPECT_EQ(rows[0].timestamp, rows[2].timestamp);
    EXPECT_EQ(rows[0].platform, "IOS");
    const auto german =
        std::find_if(rows.begin(), rows.end(), [](auto& row) { return row.locale == "de-DE"; });
    ASSERT_NE(german, rows.end());
    EXPECT_EQ(german->previousValue, "A notebook for every idea (de-DE).");
    EXPECT_EQ(german->newValue, "Ein Notizbuch.");
    EXPECT_EQ(usage.back(), "Push.completed fields=3");
    // Reads the fake service's own document, because status and history alone would not prove that
    // the text arrived.
    EXPECT_EQ(world.document()["apps"][0]["versions"][0]["localizations"][0]["promotionalText"],
              "Now with tags.");
}

TEST_F(MetadataPushTest, FailedFieldsStayPendingAndTheFirstErrorIsShown) {
    auto controller = pulled();
    edit(*controller, "en-US", "promotional_text.txt", "Now with tags.");
    edit(*controller, "de-DE", "promotional_text.txt", "Jetzt mit Tags.");
    // The refusal is tied to de-DE's localization, so en-US goes through in the same push.
    standIn.serve("PATCH", "/v1/appStoreVersionLocalizations/vl-de-DE",
                  StandInASC::errorDocument(409, "ENTITY_ERROR.ATTRIBUTE.INVALID", "Too long."));
    std::vector<Status> statuses;
    QObject::connect(controller.get(), &MetadataController::statusChanged,
                     [&] { statuses.push_back(controller->status()); });

    const auto outcomes = pushAndWait(*controller, controller->pending());

    ASSERT_EQ(outcomes.size(), 2u);
    const auto failed = std::find_if(outcomes.begin(), outcomes.end(), [](auto& o) { return !o.success; });
    ASSERT_NE(failed, outcomes.end());
    EXPECT_EQ(controller->status(),
              Status::failedWith("Pushed 1 · 1 failed.\nFirst error: " + failed->errorMessage.value_or("")));
    ASSERT_EQ(controller->pending().size(), 1u);
    EXPECT_EQ(controller->pending()[0].locale(), "de-DE");
    EXPECT_EQ(statuses.front(), Status::pushing(0, 2, "Resolving ASC IDs…"));
    // Progress counts a failed field as handled: de-DE comes first, fails and still moves the
    // count to 1 of 2.
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), Status::pushing(1, 2, "de-DE · promo ✗")),
              statuses.end());
    // Both fields get a history row, the refused one as well.
    EXPECT_EQ(PushHistoryEntry::forApp(*store, controller->app().id).size(), 2u);
}

// The assistant changed de-DE's description on App Store Connect after the pull; the user then edits
// it and another field here.
TEST_F(MetadataPushTest, AFieldChangedOnASCSinceThePullIsOverwrittenOnlyOnTheUsersWord) {
    auto controller = pulled();
    // Three values are now in play: the pulled text is the baseline, this one is live, and the
    // file will hold the user's. Live no longer equals the baseline, so a plain push would wipe
    // out a change the user has not seen.
    world.edit("vl-de-DE", {{"description", "Von MCP geändert."}});
    edit(*controller, "de-DE", "description.txt", "Ein Notizbuch.");
    edit(*controller, "en-US", "promotional_text.txt", "Now with tags.");
    const auto liveGerman = [&] {
        return world.document()["apps"][0]["versions"][0]["localizations"][1]["description"];
    };

    const auto first = pushAndWait(*controller, controller->pending());

    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(controller->status(),
              Status::failedWith("Pushed 1 · 1 changed on App Store Connect since the last pull, not pushed: "
                                 "pull or overwrite it in the push review."));
    EXPECT_EQ(liveGerman(), "Von MCP geändert.");
    ASSERT_EQ(controller->pending().size(), 1u);
    EXPECT_EQ(controller->pending()[0].id(), "de-DE/description");
    // Unlike a field the service refuses, one that is held back leaves no history row.
    ASSERT_EQ(PushHistoryEntry::forApp(*store, controller->app().id).size(), 1u);  // the promotion only

    bool done = false;
    // The third argument names the ids that may be overwritten; the same change without it was
    // held back above.
    controller->push(controller->pending(), [&](auto) { done = true; }, {"de-DE/description"});
    ASSERT_TRUE(processUntil([&] { return done; }));

    EXPECT_EQ(liveGerman(), "Ein Notizbuch.");
    EXPECT_TRUE(controller->pending().empty());
    const auto rows = PushHistoryEntry::forApp(*store, controller->app().id);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].previousValue, "Von MCP geändert.");  // what was there, not the last pull
    EXPECT_EQ(rows[1].newValue, "Ein Notizbuch.");
}

// The review keeps what it found on App Store Connect, and pulling that one field takes it.
TEST_F(MetadataPushTest, TheReviewShowsTheLiveValueAndPullsThatField) {
    auto controller = pulled();
    world.edit("vl-de-DE", {{"description", "Von MCP geändert."}});
    edit(*controller, "de-DE", "description.txt", "Ein Notizbuch.");
    MetadataPushReview review(*controller);

    // This push takes no callback, so the wait is for the finding itself.
    review.push(controller->pending());
    ASSERT_TRUE(processUntil([&] { return !review.changedOnASC().empty(); }));
    EXPECT_EQ(review.changedOnASC(),
              (std::map<std::string, std::string>{{"de-DE/description", "Von MCP geändert."}}));

    // The live text replaces the file and becomes the new baseline as well. With the file alone
    // replaced, it would differ from the pulled text and stay pending.
    review.pullLiveValue("de-DE/description");

    EXPECT_EQ(readFile(root / "ios" / "next" / "de-DE" / "description.txt"), "Von MCP geändert.");
    EXPECT_TRUE(controller->pending().empty());
    EXPECT_TRUE(review.changedOnASC().empty());
    EXPECT_EQ(controller->status(),
              Status::completedWith("Pulled de-DE · Description from App Store Connect."));
}

// A screenshot push shows a status of its own; the review reads the session's whole busy state.
TEST_F(MetadataPushTest, TheReviewHoldsItsPushWhileAScreenshotPushRuns) {
    auto controller = pulled();
    edit(*controller, "de-DE", "description.txt", "Ein Notizbuch.");
    MetadataPushReview review(*controller);
    DiffViewModel model(review);
    model.shown();
    // Made after the model is shown, so that just the signal caused by the transfer is counted.
    QSignalSpy statuses(&review, &PushReviewController::statusChanged);
    const auto before = controller->status();

    // The controller's own status stays as it was, so a check of that status alone would let the
    // push start. The review has to follow the shared session status.
    controller->sessionStatus()->setTransfer(SessionStatus::Transfer::screenshotPush);
    EXPECT_EQ(statuses.count(), 1);
    EXPECT_FALSE(model.canPush());
    EXPECT_EQ(model.pushTooltip(), QStringLiteral("Another operation is running."));
    // A false canPush() does not stop this call: push() has to check again itself and leave
    // status, pending changes and history as they are.
    model.push();  // confirmed just before the transfer began

    EXPECT_EQ(model.statusLine().text, QStringLiteral("Another operation is running."));
    EXPECT_EQ(controller->status(), before);
    ASSERT_EQ(controller->pending().size(), 1u);
    EXPECT_TRUE(PushHistoryEntry::forApp(*store, controller->app().id).empty());
    EXPECT_FALSE(review.overwrite("de-DE/description"));
    EXPECT_FALSE(review.pullLiveValue("de-DE/description"));

    // Ending the transfer also takes the refusal off the status line, without another push.
    controller->sessionStatus()->setTransfer(SessionStatus::Transfer::none);
    EXPECT_TRUE(model.canPush());
    EXPECT_EQ(model.statusLine().kind, DiffViewModel::StatusLine::Kind::sentence);
}

TEST_F(MetadataPushTest, PushesThatCannotStartSayWhy) {
    auto controller = pulled();
    edit(*controller, "en-US", "name.txt", "Notes+");
    // Kept now, because pending() follows the selected context and that changes below.
    const auto changes = controller->pending();

    EXPECT_TRUE(pushAndWait(*controller, {}).empty());
    EXPECT_EQ(controller->status(), Status::completedWith("Nothing selected to push."));

    controller->selectContext("IOS-live");
    EXPECT_TRUE(pushAndWait(*controller, changes).empty());
    const auto live = controller->selectedContext();
    EXPECT_EQ(controller->status(),
              Status::failedWith(live->lockReason().value_or(live->shortBadge() + " is read-only.")));

    auto app = *store->app(controller->app().id);
    // The live context is still selected, so the message below shows that the App Store ID is
    // checked before the read-only state. A single space counts as empty.
    app.appStoreId = " ";
    store->save(app);
    storeChanges.committed(vantrel::testing::batchOf("ManagedApp"));
    ASSERT_TRUE(processUntil([&] { return controller->app().appStoreId == " "; }));
    EXPECT_TRUE(pushAndWait(*controller, changes).empty());
    EXPECT_EQ(controller->status(), Status::failedWith("App Store ID is empty."));
    EXPECT_TRUE(PushHistoryEntry::forApp(*store, controller->app().id).empty());
}

TEST(PushTextsTest, ResultAndProgressMessages) {
    const PendingChange change("de-DE", FieldType::releaseNotes, "a", "b", false);
    EXPECT_EQ(MetadataStatusTexts::pushProgressMessage({change, true, std::nullopt}), "de-DE · what's new");
    EXPECT_EQ(MetadataStatusTexts::pushProgressMessage({change, false, "no"}), "de-DE · what's new ✗");
    EXPECT_EQ(MetadataStatusTexts::pushResultMessage({{change, true, std::nullopt}}),
              "Pushed 1 field to App Store Connect.");
    // The first failure is quoted even when it has no text, hence the empty end; the text of the
    // later one is not used in its place.
    EXPECT_EQ(MetadataStatusTexts::pushResultMessage(
                  {{change, true, std::nullopt}, {change, false, std::nullopt}, {change, false, "later"}}),
              "Pushed 1 · 2 failed.\nFirst error: ");
    // Not successful, yet marked by its last member as held back, so it is counted apart from the
    // failures. Of the three outcomes below two are held back and one failed, and the first error
    // is the failed one's text, not "Changed."
    const PushOutcome heldBack{change, false, "Changed.", "live", true};
    EXPECT_EQ(MetadataStatusTexts::pushResultMessage({heldBack, {change, false, "Too long."}, heldBack}),
              "Pushed 0 · 1 failed · 2 changed on App Store Connect since the last pull, not pushed: pull or "
              "overwrite them in the push review.\nFirst error: Too long.");
}

// MARK: - Translation

class MetadataTranslateTest : public MetadataControllerFixture {
protected:
    const PlatformContext next{ASCPlatform::iOS, AppStoreVersionStateClass::editable, "2.1",
                               "PREPARE_FOR_SUBMISSION", "v1"};

    // Lays out contexts and texts before the controller is made, because the load reads them. Just
    // the descriptions are written: the source has one, de-DE's is blank and fr-FR's is filled. As
    // nothing is pulled, there is no baseline, and the filled texts count as edits.
    std::unique_ptr<MetadataController> withTexts() {
        const ManagedApp app = makeApp();
        ContextsStore(root).save({next}, "IOS-editable");
        const MetadataFolder folder = MetadataFolder(root).scoped(next);
        folder.ensureExists({"en-US", "de-DE", "fr-FR"});
        folder.write("A notebook for every idea.", "en-US", FieldType::description);
        folder.write(" \n ", "de-DE", FieldType::description);  // blank counts as empty
        folder.write("Un carnet.", "fr-FR", FieldType::description);
        return makeController(app);
    }
    // Translate Missing over withTexts(): de-DE's description and both keywords are asked for.
    void translateTheEmptyFields(MetadataController& controller) {
        // Replies are handed out in request order: de-DE description, de-DE keywords, fr-FR
        // keywords. Another order would put a text into the wrong file.
        claude->reply("Ein Notizbuch für jede Idee.");
        claude->reply("notizen,ideen");
        claude->reply("carnet,idees");
        translateAndWait(controller, false);
    }
    // With all set, filled fields are translated too, otherwise just the empty ones. The wait
    // relies on the callback coming for runs that end early as well.
    bool translateAndWait(MetadataController& controller, bool all) {
        bool done = false;
        const bool started = controller.translate(all, [&] { done = true; });
        EXPECT_TRUE(processUntil([&] { return done; }));
        return started;
    }
};

TEST_F(MetadataTranslateTest, TranslatesOnlyEmptyFieldsAndCountsSkippedSources) {
    auto controller = withTexts();
    // Two target locales with 6 fields make 12, and without fr-FR's finished description 11.
    // Keywords are asked for although withTexts() writes none for en-US, so for them a missing
    // source text is no reason to skip.
    translateTheEmptyFields(*controller);

    // 11 empty fields: de-DE's description and both keywords are asked for, the rest have no source.
    EXPECT_EQ(claude->requests().size(), 3u);
    EXPECT_EQ(readFile(root / "ios" / "next" / "de-DE" / "description.txt"), "Ein Notizbuch für jede Idee.");
    EXPECT_EQ(controller->status().kind, Kind::completed);
    EXPECT_TRUE(controller->status().message.starts_with("Translated 3 · $")) << controller->status().message;
    EXPECT_EQ(readFile(root / "ios" / "next" / "fr-FR" / "keywords.txt"), "carnet,idees");
}

// After a translation the empty names (no source to translate from) are no edits, and the stepper
// names them beside the edits rather than leaving them out.
TEST_F(MetadataTranslateTest, NamesLeftEmptyByATranslationStayMissingBesideTheEdits) {
    auto controller = withTexts();
    translateTheEmptyFields(*controller);

    // The en-US and fr-FR descriptions are in the list although the run did not write them,
    // because no pull set a baseline. The 3 missing are the names of the three locales.
    std::vector<std::string> pending;
    for (const auto& change : controller->pending())
        pending.push_back(change.id());
    EXPECT_EQ(pending, (std::vector<std::string>{"de-DE/description", "de-DE/keywords", "en-US/description",
                                                 "fr-FR/description", "fr-FR/keywords"}));
    const auto pipeline = ReleasePipeline::make(ReleaseFacts::from(controller->app(), *controller, nullptr));
    EXPECT_EQ(pipeline.steps.front().detail, "5 edits · 3 missing");
}

// While the pool holds the translation, quitting would cut it short: the quit question and the note
// name it; once it ended nothing is running.
TEST_F(MetadataTranslateTest, ARunningTranslationIsWhatQuittingWouldCutShort) {
    const ManagedApp app = withTexts()->app();  // the folder and contexts; below on a held pool
    // Pool and work are declared before the controller so that they outlive it. Tasks wait in this
    // pool until runAll(), which holds the translation at its start.
    vantrel::testing::ManualTaskPool pool;
    RunningWork work;
    auto services = this->services(pool);
    services.runningWork = &work;
    MetadataController controller(app, services);
    // Pool and event loop have to be driven in turn: one runs the tasks, the other delivers their
    // results.
    ASSERT_TRUE(processUntil([&] {
        pool.runAll();
        return controller.initialLoadFinished();
    }));
    claude->reply("Ein Notizbuch.");
    claude->reply("notizen");
    claude->reply("carnet");

    bool done = false;
    ASSERT_TRUE(controller.translate(false, [&] { done = true; }));

    EXPECT_EQ(work.quitQuestion(), "A translation is running. Quit anyway?");
    // Asked while no field has been done yet, so both target locales are listed.
    EXPECT_EQ(work.cutShortLines(),
              std::vector<std::string>{"The translation of " + controller.app().displayName +
                                       " stopped. Not done: de-DE, fr-FR."});
    ASSERT_TRUE(processUntil([&] {
        pool.runAll();
        return done;
    }));
    EXPECT_TRUE(work.isEmpty());
}

TEST_F(MetadataTranslateTest, NothingToTranslateMakesNoRequest) {
    auto controller = withTexts();
    // No reload follows; the run has to find the filled files by itself.
    for (const char* locale : {"de-DE", "fr-FR"})
        for (const FieldType field : kAllFieldTypes)
            writeFile(MetadataFolder(root).scoped(next).fileURL(locale, field), "filled");
    translateAndWait(*controller, false);
    EXPECT_EQ(controller->status(), Status::completedWith("Nothing to translate."));
    EXPECT_TRUE(claude->requests().empty());
}

TEST_F(MetadataTranslateTest, AnUnreadableTargetIsAnErrorAndIsNeverOverwritten) {
    auto controller = withTexts();
    const auto target = root / "ios" / "next" / "de-DE" / "description.txt";
    fs::remove(target);
    fs::create_directory(target);  // a folder where the text belongs

    // Filled fields are included here, so four fields have something to translate, but three
    // replies are queued: de-DE's keywords, then fr-FR's description and keywords. The unreadable
    // target must fail before a request is spent on it.
    for (const char* reply : {"notizen", "Un carnet pour chaque idée.", "carnet"})
        claude->reply(reply);
    translateAndWait(*controller, true);

    EXPECT_TRUE(fs::is_directory(target));
    // One error makes the whole run count as failed, even with three fields translated.
    EXPECT_EQ(controller->status().kind, Kind::failed);
    EXPECT_NE(controller->status().message.find("\nFirst error: de-DE/desc: "), std::string::npos)
        << controller->status().message;
    EXPECT_TRUE(controller->status().message.starts_with("Translated 3 · 1 error · $"))
        << controller->status().message;
    EXPECT_EQ(claude->requests().size(), 3u);
}

TEST_F(MetadataTranslateTest, FailuresBeforeAnyWorkSayWhy) {
    auto controller = withTexts();
    // With both folders gone en-US is the one locale left, and the source is no target.
    fs::remove_all(root / "ios" / "next" / "de-DE");
    fs::remove_all(root / "ios" / "next" / "fr-FR");
    translateAndWait(*controller, false);
    EXPECT_EQ(controller->status(),
              Status::failedWith("No target locales found. Pull first or add a locale folder."));

    // A target with an empty text gets the run past the first check and on to the client.
    writeFile(root / "ios" / "next" / "de-DE" / "description.txt", "");
    auto services = this->services();
    // The factory throws, and translate() has to turn that into a failed status rather than let it
    // escape.
    services.aiClients = [](const std::string&) -> std::shared_ptr<const ClaudeClientProtocol> {
        throw ClaudeError::notConfigured("VANTREL_AI_PROXY_SECRET is not set.");
    };
    MetadataController offline(controller->app(), services);
    ASSERT_TRUE(processUntil([&] { return offline.initialLoadFinished(); }));
    translateAndWait(offline, false);
    EXPECT_EQ(
        offline.status(),
        Status::failedWith(ClaudeError::notConfigured("VANTREL_AI_PROXY_SECRET is not set.").description()));
}

TEST_F(MetadataTranslateTest, AFieldWrittenWhileTheRunIsUnderWayIsLeftAlone) {
    auto controller = withTexts();
    const MetadataFolder folder = MetadataFolder(root).scoped(next);
    // Emptied so that the run plans both descriptions at its start.
    folder.write("", "fr-FR", FieldType::description);
    // While the first request (de-DE's description) is under way, both descriptions are written by hand.
    claude->whileSending([&](const ClaudeRequest&) {
        // requests() is still empty while the first one is being sent, so the texts are written
        // just once. The run meets them at two points: de-DE's request is already under way and
        // its reply is dropped, while fr-FR's request is not made.
        if (claude->requests().empty()) {
            folder.write("Von Hand.", "de-DE", FieldType::description);
            folder.write("\u00C0 la main.", "fr-FR", FieldType::description);
        }
    });
    // The first reply is used up but not written, which makes 3 requests and 2 translations.
    for (const char* reply : {"Ein Notizbuch.", "notizen", "carnet"})
        claude->reply(reply);

    translateAndWait(*controller, false);

    EXPECT_EQ(folder.read("de-DE", FieldType::description), "Von Hand.");        // checked before the write
    EXPECT_EQ(folder.read("fr-FR", FieldType::description), "\u00C0 la main.");  // before the request
    EXPECT_EQ(claude->requests().size(), 3u);
    const auto& status = controller->status();
    EXPECT_EQ(status.kind, Kind::completed);
    EXPECT_TRUE(status.message.starts_with("Translated 2 · $")) << status.message;
    for (const char* note : {"\nde-DE description was written meanwhile; left as it is",
                             "\nfr-FR description was written meanwhile; left as it is"})
        EXPECT_NE(status.message.find(note), std::string::npos) << status.message;
}

TEST_F(MetadataTranslateTest, FoldersThatAreNoLocalesAreNeitherTargetsNorNamedByTheirPath) {
    auto controller = withTexts();
    const MetadataFolder folder = MetadataFolder(root).scoped(next);
    // Both names begin like a locale code, so a look at the beginning alone would take them for
    // locales.
    for (const char* stray : {"de-DE copy", "de-DE.old"})
        writeFile(folder.rootURL() / stray / "description.txt", "");
    controller->reloadFromDisk();
    EXPECT_EQ(controller->targetLocales(), (std::vector<std::string>{"de-DE", "fr-FR"}));
    EXPECT_EQ(controller->strayFolders(), (std::vector<std::string>{"de-DE copy", "de-DE.old"}));
    // The source locale leads the list; by name de-DE would come first.
    EXPECT_EQ(controller->snapshot().locales(), (std::vector<std::string>{"en-US", "de-DE", "fr-FR"}));
    for (const char* reply : {"Ein Notizbuch.", "notizen", "carnet"})
        claude->reply(reply);

    translateAndWait(*controller, false);

    EXPECT_EQ(claude->requests().size(), 3u);
    EXPECT_EQ(controller->status().kind, Kind::completed);
    EXPECT_TRUE(controller->status().message.starts_with("Translated 3 · $")) << controller->status().message;
    EXPECT_EQ(readFile(folder.rootURL() / "de-DE copy" / "description.txt"), "");
}

TEST_F(MetadataTranslateTest, AnUnreadableSourceFailsItsFieldsAndTheNotesAreShown) {
    auto controller = withTexts();
    const MetadataFolder folder = MetadataFolder(root).scoped(next);
    // The text is split after the byte E9 because a hex escape takes in as many hex digits as
    // follow, and the e would become part of it. That lone byte makes the text invalid UTF-8.
    folder.write(
        "Un carnet pour chaque id\xE9"
        "e.",
        "en-US", FieldType::description);  // Latin-1
    // Two replies are enough: fr-FR's description is filled and de-DE's must fail without a
    // request, while the keywords are still asked for.
    claude->reply("notizen");
    claude->reply("carnet");

    translateAndWait(*controller, false);

    EXPECT_EQ(claude->requests().size(), 2u);  // the keywords; no description from nothing
    EXPECT_EQ(folder.read("de-DE", FieldType::description), " \n ");
    const auto& status = controller->status();
    EXPECT_EQ(status.kind, Kind::failed);
    EXPECT_TRUE(status.message.starts_with("Translated 2 · 1 error · $")) << status.message;
    EXPECT_NE(
        status.message.find("\nFirst error: de-DE/desc: The source text en-US / description could not be "
                            "read: it is not UTF-8 text."),
        std::string::npos)
        << status.message;
    // What the run collected on its way is shown too.
    EXPECT_NE(status.message.find("\nSource for en-US / name is empty \u2014 skipped."), std::string::npos)
        << status.message;
}

TEST_F(MetadataTranslateTest, ARepliesUnknownCostIsSaidAndAddsNothing) {
    auto controller = withTexts();
    // Negative usage numbers cannot be priced. They must not lower the sum either, so the total
    // stays at the 0 of the two other replies and this field is counted as unknown.
    claude->reply("Ein Notizbuch.", -2'000'000, -1'000'000);
    claude->reply("notizen", 0, 0);
    claude->reply("carnet", 0, 0);

    translateAndWait(*controller, false);

    EXPECT_EQ(controller->status().kind, Kind::completed);
    EXPECT_TRUE(controller->status().message.starts_with("Translated 3 · $0.0000 · cost unknown for 1 field"))
        << controller->status().message;
}

TEST_F(MetadataTranslateTest, OneFieldReloadsOnSuccessAndLeavesStatusAlone) {
    auto controller = withTexts();
    claude->reply("Ein Notizbuch.");
    std::optional<TranslationPipeline::Outcome> result;
    bool done = false;
    // The exception of a failed translation is ignored here; the check on result then ends the
    // test before its text is read.
    controller->translateItem({"en-US", "de-DE", FieldType::description},
                              [&](auto outcome, std::exception_ptr) {
                                  result = std::move(outcome);
                                  done = true;
                              });
    ASSERT_TRUE(processUntil([&] { return done; }));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->translation, "Ein Notizbuch.");
    EXPECT_EQ(controller->snapshot().cell("de-DE", FieldType::description).status,
              MetadataSnapshot::CellStatus::ok);
    EXPECT_EQ(controller->status(), Status::idle());
}

// MARK: - Icon

class MetadataIconTest : public MetadataControllerFixture {
protected:
    const PlatformContext next{ASCPlatform::iOS, AppStoreVersionStateClass::editable, "2.1",
                               "PREPARE_FOR_SUBMISSION", "v1"};
    const PlatformContext live{ASCPlatform::iOS, AppStoreVersionStateClass::live, "2.0", "READY_FOR_SALE",
                               "v0"};

    // Saves both contexts with the given one selected, so the controller comes up with a selection
    // and without a pull, which would already have fetched the icon.
    std::unique_ptr<MetadataController> selecting(const PlatformContext& context) {
        fake = std::make_shared<FakeASCClient>();
        const ManagedApp app = makeApp();
        ContextsStore(root).save({next, live}, context.id());
        return makeController(app);
    }
};

TEST_F(MetadataIconTest, IconIsFetchedOnlyWhenMissing) {
    auto controller = selecting(next);
    bool done = false;
    controller->ensureIconIfMissing(nullptr, [&] { done = true; });
    ASSERT_TRUE(processUntil([&] { return done; }));
    EXPECT_EQ(store->app(controller->app().id)->iconURL, "https://icons.example/100.png");
    done = false;
    controller->ensureIconIfMissing(nullptr, [&] { done = true; });
    // With the icon stored, the callback comes before the call returns, so the event loop is not
    // run here. The count shows that no second lookup was made.
    EXPECT_TRUE(done);
    EXPECT_EQ(iconLookups, 1);
}

TEST_F(MetadataIconTest, AFailedIconLookupLogsTheServiceItAsked) {
    // Each pair holds an error and the log line it must give. The same error type is used for App
    // Store Connect, so the line has to name the lookup service or it would point to the wrong
    // place.
    const std::pair<ASCError, std::string> cases[] = {
        {ASCError::networkFailure("Could not resolve host: itunes.apple.com"),
         "Icon fetch failed: Couldn't reach the App Store lookup service (Could not resolve host: "
         "itunes.apple.com)"},
        {ASCError::decodingFailed("results: expected an array"),
         "Icon fetch failed: The App Store lookup service sent an answer Vantrel couldn't read (results: "
         "expected an array)"},
    };
    auto controller = selecting(next);
    for (const auto& [failure, line] : cases) {
        // A new log for each round, so that a line from the round before cannot pass for this one.
        vantrel::testing::CapturedLog log;
        iconFailure = std::make_exception_ptr(failure);
        bool done = false;
        controller->ensureIconIfMissing(nullptr, [&] { done = true; });
        ASSERT_TRUE(processUntil([&] { return done; }));
        const auto lines = log.lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
        // A failed lookup stores nothing, which is also why the next round asks again on the same
        // controller.
        EXPECT_TRUE(store->app(controller->app().id)->iconURL.empty());
    }
}

}  // namespace
}  // namespace vantrel::app::testing
