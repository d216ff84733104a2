/*
 * Drives the app detail view model against fake controllers and checks what it calls, signals and
 * shows. The fixture builds one session, its fakes and a model on top; a test sets state on a
 * fake, acts as a button, menu command, tour or monitor would, then reads the call log or the
 * recorded signals. Work that ends later is finished by hand: finish() ends a controller step,
 * finishRefresh() a TestFlight refresh, and scheduler.advance() lets a delay pass. After a change
 * to a fake, announce() tells the model to look again, which is when hint and pipeline signals are
 * due.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "Vantrel/AppDetail/AppDetailViewModel.hpp"
#include "tests/support/AnsweringAlerts.hpp"
#include "tests/support/FakeBuildController.hpp"
#include "tests/support/FakeMetadataController.hpp"
#include "tests/support/FakeReleaseReadiness.hpp"
#include "tests/support/FakeTestFlightController.hpp"
#include "tests/support/ShellWorld.hpp"

namespace vantrel::app {
namespace {

using vantrel::testing::AnsweringAlerts;
using vantrel::testing::FakeBuildController;
using vantrel::testing::FakeMetadataController;
using vantrel::testing::FakeReleaseReadiness;
using vantrel::testing::FakeTestFlightController;
using Calls = std::vector<std::string>;
using vantrel::testing::testUUID;
using PostBuildAction = AppDetailViewModel::PostBuildAction;

// The id is made from the version, for example "v-2.1", so contexts meant to be told apart by id
// need different versions.
PlatformContext context(ASCPlatform platform, AppStoreVersionStateClass stateClass, const std::string& state,
                        const std::string& version = "2.0") {
    return PlatformContext{platform, stateClass, version, state, "v-" + version};
}
const PlatformContext iosLive = context(ASCPlatform::iOS, AppStoreVersionStateClass::live, "READY_FOR_SALE");
const PlatformContext iosNext =
    context(ASCPlatform::iOS, AppStoreVersionStateClass::editable, "PREPARE_FOR_SUBMISSION", "2.1");
const PlatformContext macNext =
    context(ASCPlatform::macOS, AppStoreVersionStateClass::editable, "PREPARE_FOR_SUBMISSION", "3.0");
const PlatformContext visionNext =
    context(ASCPlatform::visionOS, AppStoreVersionStateClass::editable, "PREPARE_FOR_SUBMISSION", "1.0");

// Always a change of the description; the locale is what tells two changes apart.
PendingChange change(const std::string& locale) {
    return PendingChange(locale, FieldType::description, "old", "new", false);
}

// ShellWorld is a base, not a member, so its stores exist before the members below are initialized
// and addApp() can be used right in the first one. The members are built from top to bottom: the
// session needs the two shared fakes, and the model needs everything above it and is destroyed
// before it.
class AppDetailViewModelTest : public ::testing::Test, protected vantrel::testing::ShellWorld {
protected:
    ManagedApp app = addApp(1, "Alpha");
    ScreenRequests& screenRequests = ShellWorld::requests;  // `requests` below is what the screen asked
    std::shared_ptr<FakeMetadataController> controller = std::make_shared<FakeMetadataController>();
    std::shared_ptr<FakeReleaseReadiness> readiness = std::make_shared<FakeReleaseReadiness>();
    std::shared_ptr<AppSession> session = makeSession();
    AnsweringAlerts alerts;
    FakeBuildController build;
    FakeTestFlightController testFlight;
    std::unique_ptr<AppDetailViewModel> model = makeModel();

    // The session shares ownership of the fakes with the fixture, so a test can take the
    // controller out of the session and still hold it.
    std::shared_ptr<AppSession> makeSession() {
        auto made = std::make_shared<AppSession>();
        made->appID = app.id;
        made->metadata = controller;
        // One log, so the order across the two shows.
        readiness->log = &controller->calls;
        made->readiness = readiness;
        return made;
    }
    // Each model gets the same session, stores and fakes, so a second one acts like the same app
    // opened again. In an assignment to model the new one is built before the old one is
    // destroyed; for that moment both are connected.
    std::unique_ptr<AppDetailViewModel> makeModel(std::optional<std::string> preferred = std::nullopt) {
        return std::make_unique<AppDetailViewModel>(
            AppDetailViewModel::Dependencies{.appID = app.id,
                                             .preferredContextID = preferred,
                                             .session = session,
                                             .apps = &apps,
                                             .scheduler = &scheduler,
                                             .alerts = &alerts,
                                             .build = &build,
                                             .testFlight = &testFlight,
                                             .shortcuts = {"Ctrl+R", "Shift+Ctrl+P", "Shift+Ctrl+F"},
                                             .changes = &changes,
                                             .requests = &screenRequests,
                                             .pool = WorkerPool::shared()});
    }
    // What the screen said, in order: tab changes and requests.
    Calls recordRequests() {
        Calls* log = &requests;
        QObject::connect(model.get(), &AppDetailViewModel::selectedTabChanged,
                         [log](TabKind tab) { log->push_back("tab " + std::string(rawValue(tab))); });
        QObject::connect(model.get(), &AppDetailViewModel::pushRequested, [log] { log->push_back("push"); });
        QObject::connect(model.get(), &AppDetailViewModel::submitRequested,
                         [log] { log->push_back("submit"); });
        QObject::connect(model.get(), &AppDetailViewModel::buildSheetRequested,
                         [log] { log->push_back("build sheet"); });
        QObject::connect(model.get(), &AppDetailViewModel::testFlightSheetRequested,
                         [log] { log->push_back("testflight sheet"); });
        return {};
    }
    Calls requests;
};

// Start-up is a chain in which a later step waits for the earlier one to end; finishing the steps
// by hand shows what each one releases.
TEST_F(AppDetailViewModelTest, StartUpWaitsForTheInitialLoadThenRunsEachStepAfterTheLast) {
    // Set before appeared(), so that the chain stops at whenInitialLoadEnded.
    controller->initialLoadEnded = false;
    // The preferred context is given at construction, so the fixture's model has to be replaced.
    model = makeModel("MAC_OS-editable");
    QSignalSpy hints(model.get(), &AppDetailViewModel::sidebarHintRefreshed);

    model->appeared();
    EXPECT_EQ(controller->calls, (Calls{"reloadFromDisk", "selectContextID", "whenInitialLoadEnded"}));
    EXPECT_EQ(controller->selectedIDs, (std::vector<std::string>{"MAC_OS-editable"}));
    // The hint is refreshed as soon as the screen appears, without waiting for the load.
    EXPECT_EQ(hints.count(), 1);

    controller->calls.clear();
    controller->finish("initialLoad");
    // The persisted contexts and the icon follow together; the launch pull and the build status
    // have to wait until the icon step ends.
    EXPECT_EQ(controller->calls, (Calls{"loadPersistedContexts", "ensureIconIfMissing"}));
    controller->finish("ensureIconIfMissing");
    // The log was not cleared in between, so the first two calls appear again.
    EXPECT_EQ(controller->calls, (Calls{"loadPersistedContexts", "ensureIconIfMissing",
                                        "autoPullOncePerLaunch", "refreshEditableBuildStatus"}));
}

// A pull already running makes the stored contexts pointless to load, yet the remaining steps
// still have to run.
TEST_F(AppDetailViewModelTest, StartUpWhileAPullRunsSkipsOnlyThePersistedContexts) {
    controller->statusValue = OperationStatus::pulling("Pulling…", 1, 2);
    model->appeared();
    controller->finish("ensureIconIfMissing");
    EXPECT_FALSE(controller->called("loadPersistedContexts"));
    EXPECT_TRUE(controller->called("autoPullOncePerLaunch"));
    EXPECT_TRUE(controller->called("refreshEditableBuildStatus"));
}

TEST_F(AppDetailViewModelTest, AScreenThatWentAwayTakesNoFurtherStartUpSteps) {
    controller->initialLoadEnded = false;
    model->appeared();
    // The screen goes away while its continuation is still waiting in the controller. When the
    // load ends, that continuation must find no model and make no call.
    model.reset();
    controller->calls.clear();
    controller->finish("initialLoad");
    EXPECT_TRUE(controller->calls.empty());
    EXPECT_EQ(session->metadata, controller) << "the controller belongs to the session, not the screen";
}

// busy stands for a translation running in this app's controller while the monitor reports.
struct PersistedCase {
    const char* what;
    std::set<std::string> changedAppIDs;
    bool busy;
    Calls expected;
};

// The monitor names the apps whose contexts it has stored; a screen reacts when its own app is
// among them, even next to others.
TEST_F(AppDetailViewModelTest, ContextsPersistedByTheMonitorReloadThisAppOnly) {
    const std::string other = testUUID(9);
    const std::vector<PersistedCase> cases{
        {"monitor, this app",
         {other, app.id},
         false,
         {"loadPersistedContexts", "refreshEditableBuildStatus"}},
        {"monitor, this app, translating", {app.id}, true, {"refreshEditableBuildStatus"}},
        {"monitor, other apps", {other}, false, {}},
        {"monitor, no app", {}, false, {}},
    };
    for (const auto& c : cases) {
        // Cleared for each case, since all of them run on the same model.
        controller->calls.clear();
        // A running translation holds back the reload of the contexts, but not the refresh of the
        // build status.
        controller->statusValue =
            c.busy ? OperationStatus::translating(0, 0, "Translating…") : OperationStatus::idle();
        changes.announceContextsPersisted(c.changedAppIDs);
        EXPECT_EQ(controller->calls, c.expected) << c.what;
    }
}

// The set of already pulled apps must hold just the apps whose pull really started, otherwise a
// refused request would block the later one that could succeed.
TEST_F(AppDetailViewModelTest, APullRequestForThisAppPullsOnceAndARefusedOneIsNotRecorded) {
    const auto pullRequested = [this](const std::string& appID) {
        // Emitted straight on the shared object, the way any other part of the program would ask
        // for a pull.
        Q_EMIT screenRequests.autoPullRequested(appID);
    };
    // Here the model's own guard refuses, so the controller is not even asked.
    controller->pullAllowed = false;
    pullRequested(app.id);
    EXPECT_FALSE(controller->called("pullUnlessEdited"));
    EXPECT_TRUE(controller->autoPulled.empty());

    controller->pullAllowed = true;
    // Allowed now, but for another app, so this screen has to stay still.
    pullRequested(testUUID(9));
    EXPECT_FALSE(controller->called("pullUnlessEdited"));

    // Refused by the controller (it became busy): not recorded either.
    controller->pullUnlessEditedStarts = false;
    pullRequested(app.id);
    EXPECT_TRUE(controller->autoPulled.empty());

    controller->pullUnlessEditedStarts = true;
    controller->calls.clear();
    pullRequested(app.id);
    // The first request recorded the app, so this second one is dropped and the log shows a single
    // pull.
    pullRequested(app.id);
    // The pull of a re-added app's folder keeps its unpushed edits, like the launch pull.
    EXPECT_EQ(controller->calls, std::vector<std::string>{"pullUnlessEdited"});
    EXPECT_EQ(controller->autoPulled, (std::set<std::string>{app.id}));
}

// The menu command and the button reach the same result in opposite order; the log of tab changes
// and requests makes the order visible.
TEST_F(AppDetailViewModelTest, PushRaisesItsRequestOnlyWhenAllowedAndShowsTheMetadataTab) {
    recordRequests();
    // Moves off the metadata tab, so that a later "tab metadata" in the log proves the model
    // switched back.
    model->setSelectedTab(TabKind::aso);
    requests.clear();
    model->pushAction();
    model->pressPush();
    EXPECT_TRUE(requests.empty()) << "a push without pending changes did something";
    EXPECT_EQ(model->selectedTab(), TabKind::aso);

    controller->pushAllowed = true;
    model->pushAction();  // the menu command raises the request, then shows the tab
    EXPECT_EQ(requests, (Calls{"push", "tab metadata"}));
    model->setSelectedTab(TabKind::screenshots);
    requests.clear();
    model->pressPush();  // the button shows the tab, then raises the request
    EXPECT_EQ(requests, (Calls{"tab metadata", "push"}));
}

// The same commands run twice, first with the guards failing and then with them passing, so an
// empty log the first time cannot come from broken wiring.
TEST_F(AppDetailViewModelTest, MenuCommandsDoNothingWhileTheirGuardFails) {
    controller->pullAllowed = false;
    // Targets exist from the start; the refused pull and the unready source are the guards that
    // fail.
    controller->translationTargets = true;
    controller->sourceReady = false;
    model->pullAction();
    model->translateMissingAction();
    model->translateAllAction();
    EXPECT_TRUE(controller->calls.empty());

    controller->pullAllowed = true;
    controller->sourceReady = true;
    model->pullAction();
    model->translateMissingAction();
    model->translateAllAction();
    model->revealFolderAction();
    model->refreshSnapshotAction();
    EXPECT_EQ(controller->calls,
              (Calls{"pull", "translateMissing", "translateAll", "revealMetadataFolder", "reloadFromDisk"}));
}

// Covers the three outcomes of a pull: refused while busy, asked about when local edits would be
// lost, and run without a question when there are none.
TEST_F(AppDetailViewModelTest, PullAsksBeforeReplacingUnpushedEditsAndWaitsWhileBusy) {
    controller->statusValue = OperationStatus::pushing(0, 0, "Pushing…");
    EXPECT_FALSE(model->pullEnabled());
    EXPECT_EQ(model->pullToolTip(), "Another operation is running.");
    model->pressPull();
    EXPECT_FALSE(controller->called("pull"));

    // A finished operation no longer counts as running, so the button is enabled again.
    controller->statusValue = OperationStatus::completedWith("Pushed");
    EXPECT_TRUE(model->pullEnabled());
    EXPECT_EQ(model->pullToolTip(), "Pull metadata from App Store Connect (Ctrl+R)");
    // The pull writes every context's folder: the question counts the edits of all of them, not only
    // the selected context's.
    controller->pendingValue = {change("en-US")};
    controller->editsInAllContexts = 2;
    model->pressPull();
    ASSERT_EQ(alerts.questions.size(), 1u);
    EXPECT_EQ(alerts.questions[0].title, "Replace 2 unpushed local edits?");
    EXPECT_EQ(alerts.questions[0].action, "Replace");
    EXPECT_FALSE(controller->called("pull")) << "pulled although the user cancelled";

    // From here on the alert is confirmed; before, it was answered with a cancel.
    alerts.answer = true;
    controller->pendingValue.clear();  // the one edit is in a context not selected
    controller->editsInAllContexts = 1;
    model->pullAction();
    // One edit takes the singular, and the menu command asks the same question as the button.
    EXPECT_EQ(alerts.questions.back().title, "Replace 1 unpushed local edit?");
    EXPECT_TRUE(controller->called("pull"));

    controller->calls.clear();
    controller->editsInAllContexts = 0;
    model->pressPull();
    // Still the two questions from above: with zero edits the pull starts at once.
    EXPECT_EQ(alerts.questions.size(), 2u) << "asked without local edits";
    EXPECT_TRUE(controller->called("pull"));
}

TEST_F(AppDetailViewModelTest, TheTourShowsTheTabItsStepExplains) {
    using Step = CoachmarkStep;
    // The order of the rows matters, since one model runs through them all. The rows for tabs,
    // ship and no step expect the same tab as the row above them.
    const std::vector<std::pair<std::optional<Step>, TabKind>> steps{
        {Step::asoKeywords, TabKind::aso},
        {Step::tabs, TabKind::aso},
        {Step::metadataTranslate, TabKind::metadata},
        {Step::screenshotsGenerate, TabKind::screenshots},
        {Step::ship, TabKind::screenshots},
        {std::nullopt, TabKind::screenshots},
        {Step::history, TabKind::history},
        {Step::settings, TabKind::settings},
        {Step::metadataPush, TabKind::metadata},
        {Step::metadataPull, TabKind::metadata},
    };
    for (const auto& [step, tab] : steps) {
        model->followTourStep(step);
        // In the failure message -1 stands for the row without a step.
        EXPECT_EQ(model->selectedTab(), tab) << (step ? coachmarkRawValue(*step) : -1);
    }
}

TEST_F(AppDetailViewModelTest, TheSessionRemembersTheLastTabForTheNextScreen) {
    model->setSelectedTab(TabKind::aso);
    EXPECT_EQ(session->selectedTab, TabKind::aso);
    // The new model reads the tab from the session, which outlives the screen that set it.
    model = makeModel();
    EXPECT_EQ(model->selectedTab(), TabKind::aso);
}

// Saving to the store alone is not enough: apps.reload() is what makes the model read the record
// again.
TEST_F(AppDetailViewModelTest, TheRecordIsReadAgainWhenTheStoredAppChanges) {
    QSignalSpy changed(model.get(), &AppDetailViewModel::changed);
    ManagedApp renamed = *apps.app(app.id);
    renamed.displayName = "Alpha Pro";
    renamed.appStoreId = "123456";
    store->save(renamed);
    apps.reload();
    EXPECT_EQ(model->appName(), "Alpha Pro");
    EXPECT_EQ(model->appStoreId(), "123456");
    // At least one signal is required; how many a reload causes is left open.
    EXPECT_GE(changed.count(), 1);
}

// Goes from no context to one and then two, as the switcher makes sense from two on.
TEST_F(AppDetailViewModelTest, HeaderShowsPillAndSwitcherFromTheContexts) {
    EXPECT_FALSE(model->pill());
    EXPECT_FALSE(model->showsContextSwitcher());
    // -1 tells the switcher that it has no entry to show.
    EXPECT_EQ(model->currentContextIndex(), -1);

    controller->contexts = {iosLive};
    controller->selected = iosLive;
    EXPECT_EQ(model->pill()->text, "Live");
    EXPECT_FALSE(model->showsContextSwitcher());
    EXPECT_EQ(model->contextSymbol(), "iphone");
    EXPECT_FALSE(model->contextSymbolIsAccent());

    controller->contexts = {iosLive, macNext};
    // Two contexts and no selection: the switcher shows index 0, but the symbol stays empty,
    // because showing an entry must not turn into selecting it.
    controller->selected.reset();
    EXPECT_TRUE(model->showsContextSwitcher());
    EXPECT_EQ(model->currentContextIndex(), 0) << "the first context stands in for no selection";
    EXPECT_FALSE(model->contextSymbol());
    EXPECT_FALSE(controller->called("selectContext")) << "showing the first context selected it";

    // Choosing by index goes through the controller, and symbol, pill and accent then follow the
    // context it has selected. The accent marks the next version; the live one above has none.
    model->chooseContext(1);
    EXPECT_EQ(controller->selected, macNext);
    EXPECT_EQ(model->contextSymbol(), "macbook");
    EXPECT_TRUE(model->contextSymbolIsAccent());
    EXPECT_EQ(model->pill()->text, "Next version");
    EXPECT_EQ(model->contextNames(), (QStringList{QString::fromStdString(iosLive.displayName()),
                                                  QString::fromStdString(macNext.displayName())}));
}

TEST_F(AppDetailViewModelTest, ToolbarControlsFollowTheControllersGuards) {
    EXPECT_EQ(model->pushToolTip(), "Review pending changes before pushing (Shift+Ctrl+P)");
    // A reason from the controller replaces the standard tooltip, so a disabled button explains
    // itself.
    controller->pushReason = "No pending changes — local matches the last-pulled ASC snapshot.";
    EXPECT_EQ(model->pushToolTip(), *controller->pushReason);
    EXPECT_EQ(model->submitToolTip(), "Submit this version to App Store review");
    EXPECT_FALSE(model->revealShown());
    // The reveal button depends on a folder being there.
    controller->folder = "/tmp/folder";
    EXPECT_TRUE(model->revealShown());
    EXPECT_EQ(model->revealToolTip(), "Reveal metadata folder in the file manager (Shift+Ctrl+F)");

    QSignalSpy bump(model.get(), &AppDetailViewModel::bumpSheetRequested);
    QSignalSpy submit(model.get(), &AppDetailViewModel::submitRequested);
    QSignalSpy addLocale(model.get(), &AppDetailViewModel::addLocaleRequested);
    QSignalSpy expand(model.get(), &AppDetailViewModel::expandEnglishRequested);
    model->pressBump();
    model->pressSubmit();
    model->pressAddLocale();
    model->pressExpandEnglish();
    // A press must not get past a guard, even when the model is called directly and no disabled
    // button stands in between.
    EXPECT_EQ(bump.count() + submit.count() + addLocale.count() + expand.count(), 0);
    // One chained assignment opens all four guards; the same presses then give one signal each, 4
    // in total.
    controller->bumpAllowed = readiness->submitAllowed = controller->translateAllowed =
        controller->expandEnglishAllowed = true;
    model->pressBump();
    model->pressSubmit();
    model->pressAddLocale();
    model->pressExpandEnglish();
    EXPECT_EQ(bump.count() + submit.count() + addLocale.count() + expand.count(), 4);
}

// The two items differ in what they need beyond targets: the first needs cells without a
// translation, the second a source with text.
TEST_F(AppDetailViewModelTest, TranslateItemsNeedTargetsAndMissingCellsOrAReadySource) {
    // de-DE is listed without any cells, so all of its fields count as missing.
    controller->snapshotValue = MetadataSnapshot({"en-US", "de-DE"}, {});
    controller->translationTargets = false;
    EXPECT_FALSE(model->translateMissingEnabled());
    EXPECT_FALSE(model->retranslateAllEnabled());
    controller->translationTargets = true;
    EXPECT_TRUE(model->translateMissingEnabled()) << "de-DE has nothing pulled";
    EXPECT_FALSE(model->retranslateAllEnabled()) << "the source has no text";
    controller->sourceReady = true;
    EXPECT_TRUE(model->retranslateAllEnabled());
    model->pressTranslateMissing();
    model->pressRetranslateAll();
    EXPECT_EQ(controller->calls, (Calls{"translateMissing", "translateAll"}));
}

// The sidebar repaints on this signal, so it has to come when the hint differs and stay away when
// it does not.
TEST_F(AppDetailViewModelTest, TheHintIsSignalledWheneverWhatItSaysChanges) {
    model->appeared();
    // Created after appeared(), so the signal from start-up is not in the counts.
    QSignalSpy hints(model.get(), &AppDetailViewModel::sidebarHintRefreshed);

    controller->statusValue = OperationStatus::pushing(1, 2, "Pushing…");
    controller->announce();
    controller->statusValue = OperationStatus::completedWith("Pushed");
    controller->announce();
    // A push and its end leave the hint as it was, so neither announcement is passed on.
    EXPECT_EQ(hints.count(), 0) << "a status change that the hint does not show signalled it";
    // A pull's hint names it and follows its progress.
    controller->statusValue = OperationStatus::pulling("Pulling…");
    controller->announce();
    controller->statusValue = OperationStatus::pulling("Pulling iOS…", 1, 2);
    controller->announce();
    // One signal for the start of the pull and one for its new message.
    EXPECT_EQ(hints.count(), 2);
    EXPECT_EQ(model->sidebarHint()->body, "Pulling iOS…");
    controller->statusValue = OperationStatus::completedWith("Pulled");
    controller->announce();
    EXPECT_EQ(hints.count(), 3);
    EXPECT_EQ(model->sidebarHint()->title, "Pull Alpha");
    hints.clear();

    // Three values change before a single announcement, so one signal is expected, not three.
    controller->selected = iosNext;
    readiness->buildReady = false;
    controller->snapshotValue = MetadataSnapshot({"en-US"}, {});
    controller->announce();
    ASSERT_EQ(hints.count(), 1);
    EXPECT_EQ(model->sidebarHint()->title, "Upload a build for v2.1");
    // A locale added with empty texts: nothing else the old hint read changed.
    const auto cell = [](MetadataSnapshot::CellStatus status) {
        return MetadataSnapshot::Cell{status, 0, 30, "", ""};
    };
    // Two empty fields in the new locale give the 2 in the hint's title.
    controller->snapshotValue = MetadataSnapshot(
        {"en-US", "de-DE"}, {{"de-DE",
                              {{FieldType::name, cell(MetadataSnapshot::CellStatus::empty)},
                               {FieldType::description, cell(MetadataSnapshot::CellStatus::empty)}}}});
    controller->announce();
    ASSERT_EQ(hints.count(), 2);
    EXPECT_EQ(model->sidebarHint()->title, "Fill in 2 missing fields");
    // The sidebar and the pipeline must agree on the next step.
    EXPECT_EQ(model->sidebarHint(), model->pipeline().next);

    controller->pendingValue = {change("en-US")};
    controller->announce();
    EXPECT_EQ(hints.count(), 3);
    // The list of changes differs, but a hint for one pending change reads the same, so the count
    // stays at 3.
    controller->pendingValue = {change("de-DE")};  // another change, the same hint
    controller->announce();
    EXPECT_EQ(hints.count(), 3);
}

// The build configuration is adapted to the selected context as long as it is incomplete; a
// complete one is the user's own and is left alone.
TEST_F(AppDetailViewModelTest, ReleaseSwitchesAnIncompleteBuildConfigurationToTheContextsPlatform) {
    recordRequests();
    controller->contexts = {iosNext, macNext, visionNext};
    controller->selected = macNext;
    model->pressRelease();
    EXPECT_EQ(build.selectedPlatforms, std::vector<TargetPlatform>{TargetPlatform::macOS});
    EXPECT_EQ(requests, Calls{"build sheet"});

    // Cleared between the parts, so that each expectation sees just its own press.
    build.selectedPlatforms.clear();
    controller->selected = visionNext;
    model->pressRelease();
    EXPECT_EQ(build.selectedPlatforms, std::vector<TargetPlatform>{TargetPlatform::iOS})
        << "visionOS builds as iOS";

    build.selectedPlatforms.clear();
    // Complete and set to macOS while an iOS context is selected: the mismatch would show any
    // switch the model still made.
    build.configValue = BuildConfig{"/p/App.xcodeproj",    "App", "Release", "app-store", true, true,
                                    TargetPlatform::macOS, true};
    controller->selected = iosNext;
    model->pressRelease();
    EXPECT_TRUE(build.selectedPlatforms.empty()) << "a complete configuration was changed";
}

// TestFlight gets the platform as App Store Connect knows it, so visionOS stays visionOS here,
// although a build for it runs as iOS. The sheet opens without a refresh first.
TEST_F(AppDetailViewModelTest, BetaPointsTestFlightAtTheCurrentPlatform) {
    recordRequests();
    controller->contexts = {visionNext};
    controller->selected = visionNext;
    model->pressBeta();
    EXPECT_EQ(testFlight.platformValue, ASCPlatform::visionOS);
    EXPECT_EQ(testFlight.refreshes, 0);
    EXPECT_EQ(requests, Calls{"testflight sheet"});
}

// A build started from the TestFlight sheet has to lead back there, even though the build sheet
// ends with its usual submit request.
TEST_F(AppDetailViewModelTest, ABuildAskedForByTestFlightReturnsThereWithTheBuildReadAfterTheDelay) {
    recordRequests();
    model->testFlightSheetRequestedNewBuild();
    EXPECT_TRUE(requests.empty());
    // The next sheet opens after 350 ms: nothing at 349, then the request with the last
    // millisecond.
    scheduler.advance(349);
    EXPECT_TRUE(requests.empty());
    scheduler.advance(1);
    EXPECT_EQ(requests, Calls{"build sheet"});
    EXPECT_EQ(model->pendingPostBuildAction(), PostBuildAction::openTestFlight);

    build.configValue.platform = TargetPlatform::macOS;
    model->buildSheetRequestedSubmit();
    // The pending action is used up as soon as the request arrives, before the delay ends, so the
    // next build goes to review submission again.
    EXPECT_EQ(model->pendingPostBuildAction(), PostBuildAction::openAppStoreSubmit);
    // Set between the request and the end of the delay; that it is selected below shows the build
    // is read late on this path.
    build.readyBuild = "build-7";  // ready only after the request
    scheduler.advance(350);
    EXPECT_EQ(testFlight.platformValue, ASCPlatform::macOS);
    EXPECT_EQ(testFlight.selectedBuild, "build-7");
    ASSERT_TRUE(testFlight.refreshing());
    EXPECT_EQ(requests, Calls{"build sheet"}) << "the sheet opened before the refresh ended";
    // The sheet may open once the refresh has ended, so that it shows the new build in its list.
    testFlight.finishRefresh();
    EXPECT_EQ(requests, (Calls{"build sheet", "testflight sheet"}));
}

// Without a TestFlight sheet asking first, the pending action has its default value and the build
// goes on to submission, with the metadata tab shown before the request.
TEST_F(AppDetailViewModelTest, ABuildFromReleaseContinuesToReviewSubmission) {
    recordRequests();
    model->setSelectedTab(TabKind::revenue);
    requests.clear();
    model->buildSheetRequestedSubmit();
    scheduler.advance(350);
    EXPECT_EQ(requests, (Calls{"tab metadata", "submit"}));
}

// The counterpart of the test above: the button on the build sheet takes the build at the press,
// and an action still pending from before is left in place.
TEST_F(AppDetailViewModelTest, SendToTestFlightReadsTheBuildBeforeTheDelayAndKeepsThePendingAction) {
    recordRequests();
    model->testFlightSheetRequestedNewBuild();
    scheduler.advance(350);
    requests.clear();

    build.readyBuild = "build-1";
    model->buildSheetRequestedTestFlight();
    // Changes during the delay and must be ignored, since build-1 was the ready build at the
    // press.
    build.readyBuild = "build-2";
    scheduler.advance(350);
    EXPECT_EQ(testFlight.selectedBuild, "build-1");
    testFlight.finishRefresh();
    EXPECT_EQ(requests, Calls{"testflight sheet"});
    EXPECT_EQ(model->pendingPostBuildAction(), PostBuildAction::openTestFlight);

    // With no ready build nothing is selected, but the refresh has to run all the same.
    build.readyBuild.reset();
    testFlight.selectedBuild.reset();
    model->buildSheetRequestedTestFlight();
    scheduler.advance(350);
    EXPECT_EQ(testFlight.selectedBuild, std::nullopt);
    EXPECT_TRUE(testFlight.refreshing());
}

TEST_F(AppDetailViewModelTest, WithoutAControllerTheScreenShowsTheAppAndOffersNothing) {
    // Reset before the new model is built, so it starts without a controller; start-up, pull and
    // push must then do nothing instead of using a null pointer.
    session->metadata.reset();
    model = makeModel();
    model->appeared();
    model->pressPull();
    model->pushAction();
    EXPECT_EQ(model->appName(), "Alpha");
    EXPECT_FALSE(model->pullEnabled());
    EXPECT_FALSE(model->releaseEnabled());
    EXPECT_EQ(model->releaseLabel(), "Release");
    EXPECT_FALSE(model->pill());
}

}  // namespace
}  // namespace vantrel::app

namespace vantrel::app {
namespace {

// The hint is kept in the model after the signal, so a sidebar that asks later gets the current
// one.
TEST_F(AppDetailViewModelTest, TheRefreshedHintIsKeptForTheSidebar) {
    model->appeared();
    ASSERT_TRUE(model->sidebarHint());
    EXPECT_EQ(model->sidebarHint()->title, "Pull Alpha");
    controller->selected = iosNext;
    readiness->buildReady = false;
    controller->announce();
    ASSERT_TRUE(model->sidebarHint());
    EXPECT_EQ(model->sidebarHint()->title, "Upload a build for v2.1");
    EXPECT_EQ(model->sidebarHint()->action, SidebarHint::Action::release);
}

// Runs without appeared(): the pipeline has its first value from construction and is published
// when a new one differs from it.
TEST_F(AppDetailViewModelTest, ThePipelineIsPublishedOnlyWhenItDiffers) {
    QSignalSpy published(model.get(), &AppDetailViewModel::pipelineChanged);
    EXPECT_EQ(model->pipeline().steps.front().detail, "pull first");

    controller->statusValue = OperationStatus::completedWith("Pulled");
    controller->announce();
    EXPECT_EQ(published.count(), 0) << "a change the pipeline does not read published it";

    controller->selected = iosNext;
    controller->announce();
    EXPECT_EQ(published.count(), 1);
    // The build state has three values: unknown reads as "checking…", and just a definite false,
    // below, asks for an upload.
    EXPECT_EQ(model->pipeline().steps[2].detail, "checking…") << "the build status is not known yet";

    readiness->buildReady = false;
    controller->announce();
    EXPECT_EQ(published.count(), 2);
    EXPECT_EQ(model->pipeline().steps[2].detail, "upload a build");
    EXPECT_EQ(model->pipeline().next.action, SidebarHint::Action::release);
}

// requests holds the whole expected log, including the "bump sheet" and "pull" entries that the
// test adds itself.
struct ActionCase {
    SidebarHint::Action action;
    Calls requests;
};

// The fixture already derives from ::testing::Test, so the parameter comes in through the
// interface; TestWithParam would bring in a second Test base.
class PipelineActions : public AppDetailViewModelTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(PipelineActions, EachActionOpensWhatItsHintAsks) {
    // Set before recording starts, so this change stays out of the log while a switch to another
    // tab shows up in it.
    model->setSelectedTab(TabKind::aso);
    controller->selected = iosNext;
    recordRequests();
    QSignalSpy bump(model.get(), &AppDetailViewModel::bumpSheetRequested);
    // No guard of the fakes is opened for this: the pipeline offers an action when it is due, and
    // raises its request without asking the push, submit or bump guard again.
    model->performPipelineAction(GetParam().action);
    // Bump and pull leave no trace in the recorded requests, so they are added to a copy from
    // their own sources, after whatever was recorded.
    Calls seen = requests;
    if (bump.count() > 0)
        seen.push_back("bump sheet");
    if (controller->called("pull"))
        seen.push_back("pull");
    EXPECT_EQ(seen, GetParam().requests);
}

// Push and submit show the metadata tab before their request, opening the history is nothing but a
// tab change, and the pull starts without a question because there are no local edits.
INSTANTIATE_TEST_SUITE_P(Actions, PipelineActions,
                         ::testing::Values(ActionCase{SidebarHint::Action::release, {"build sheet"}},
                                           ActionCase{SidebarHint::Action::push, {"tab metadata", "push"}},
                                           ActionCase{SidebarHint::Action::submit,
                                                      {"tab metadata", "submit"}},
                                           ActionCase{SidebarHint::Action::bump, {"bump sheet"}},
                                           ActionCase{SidebarHint::Action::pull, {"pull"}},
                                           ActionCase{SidebarHint::Action::openHistory, {"tab history"}}));

}  // namespace
}  // namespace vantrel::app
