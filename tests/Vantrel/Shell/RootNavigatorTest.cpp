/*
 * Drives a RootNavigator wired to the stores and services of ShellWorld and checks how it moves
 * the selection, the detail page, the welcome sheet, the tour and the settings tab. Input reaches
 * it in four ways: direct calls, signals emitted on `requests`, announcements on `changes`, and
 * edits to the app list. What it does in return is read from its getters, from signal spies, and
 * from callbacks that append to vectors in the fixture. Delays are stepped with scheduler.advance
 * and index work is run with pool.runAll, so the tests check exact millisecond limits without
 * waiting.
 */
#include <fstream>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "Core/Stores/ContextsStore.hpp"
#include "Vantrel/Foundation/UsageSignals.hpp"
#include "Vantrel/Settings/SettingsTab.hpp"
#include "Vantrel/Shell/RootNavigator.hpp"
#include "tests/support/ShellWorld.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;

using vantrel::testing::testUUID;

// ShellWorld is a base and not a member, so its parts are constructed before the fields below and
// destroyed after them. The navigator relies on that, since it holds pointers to them.
class RootNavigatorTest : public ::testing::Test, protected vantrel::testing::ShellWorld {
protected:
    // The source strings handed to the review callback, in call order, so a test can check both
    // how many checks ran and why.
    std::vector<QString> reviewChecks;
    // Each app whose own key was cleared, and whether its record was still stored then.
    std::vector<std::pair<std::string, bool>> forgottenKeys;
    // Built from `home` in the base class, which already exists when this initialiser runs.
    fs::path signalFile = home.home() / "signals.jsonl";
    // Its callbacks capture this fixture and its dependencies point into ShellWorld, so it must
    // not outlive either; TearDown resets it explicitly.
    std::unique_ptr<RootNavigator> navigator;

    // The signal writer is configured before the navigator is built, so that a signal sent from
    // construction onwards would land in signalFile.
    void SetUp() override {
        UsageSignals::configure(std::make_shared<UsageSignalWriter>(signalFile, "APP"));
        makeNavigator();
    }
    // The navigator goes first, while the signal writer it may still report to is configured.
    void TearDown() override {
        navigator.reset();
        UsageSignals::shutdown();
    }
    // The dependencies are given by position, so their order here has to follow the declaration of
    // Dependencies. The credentials callback reads the flag when it is called, which lets a test
    // flip `credentials` after the navigator exists. The last callback asks the store at the very
    // moment a key is cleared, and so records whether the record or the key went first.
    void makeNavigator() {
        navigator = std::make_unique<RootNavigator>(RootNavigator::Dependencies{
            &apps,
            &index,
            &settings,
            &scheduler,
            &changes,
            &requests,
            [this] { return credentials; },
            [this](const QString& source) { reviewChecks.push_back(source); },
            {},
            [this](const std::string& id) { forgottenKeys.emplace_back(id, store->app(id).has_value()); }});
    }
    // Gives an app a headline the way the program would meet it: a context saved in the app's
    // folder under Documents, then read by an index rebuild. The folder is named after the slug,
    // so the app needs the slug it has in the list.
    void indexWithHeadline(const ManagedApp& app, const PlatformContext& context) {
        const fs::path documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
        ContextsStore(documents / "Pondrel" / app.slug).save({context}, std::nullopt);
        index.rebuild(apps.apps());
        // The rebuild does its work on the pool and hands the result over through the event loop,
        // so both are run before a test reads the index.
        pool.runAll();
        QCoreApplication::processEvents();
    }
    // Reads back the names of the signals sent so far, in order. Configuring another writer sends
    // later signals to other.jsonl, so a test calls this once, after the last action it wants
    // counted.
    std::vector<std::string> signalNames() {
        UsageSignals::configure(
            std::make_shared<UsageSignalWriter>(home.home() / "other.jsonl", "APP"));  // flushes
        std::vector<std::string> names;
        std::ifstream in(signalFile);
        // The file holds one JSON object to a line.
        for (std::string line; std::getline(in, line);)
            names.push_back(JSON::parse(line)["name"]);
        return names;
    }
    // Sets the flag directly and not through dismissWelcomeSheet, so no Onboarding.completed
    // signal is involved.
    void completeOnboarding() { settings.setValue(SettingsKeys::hasCompletedActivation, true); }
};

TEST_F(RootNavigatorTest, FirstLaunchShowsTheSetUpEmptyStateUnderTheWelcomeSheet) {
    EXPECT_EQ(navigator->detail(), RootNavigator::Detail::emptyState);
    EXPECT_FALSE(navigator->hasASCCredentials());
    EXPECT_TRUE(navigator->welcomeSheetShown());
    EXPECT_EQ(RootNavigator::emptyStateTitle(false), "Connect App Store Connect first");
    EXPECT_EQ(RootNavigator::emptyStateTitle(true), "Import your apps");

    QSignalSpy welcome(navigator.get(), &RootNavigator::welcomeSheetChanged);
    // The flag changes without an announcement, so only a fresh read on dismissal can make the
    // navigator notice it.
    credentials = true;  // a key was added in the sheet
    navigator->dismissWelcomeSheet();
    EXPECT_FALSE(navigator->welcomeSheetShown());
    EXPECT_EQ(welcome.count(), 1);
    EXPECT_TRUE(navigator->hasASCCredentials()) << "credentials not re-read when onboarding completed";
    // A second dismissal must not report again: the list below holds a single
    // Onboarding.completed.
    navigator->dismissWelcomeSheet();
    EXPECT_EQ(signalNames(), std::vector<std::string>{"Onboarding.completed"});
    scheduler.advance(5000);
    EXPECT_FALSE(navigator->coachmarks().activeStep()) << "a tour without apps";

    // Completing the onboarding does not block the sheet for good; an explicit request opens it
    // again.
    navigator->showWelcomeTour();
    EXPECT_TRUE(navigator->welcomeSheetShown());
}

// A key stored or removed in the settings window shows in the main window at once, not at the
// window's next activation.
TEST_F(RootNavigatorTest, AKeySavedElsewhereUpdatesTheCredentialStateAtOnce) {
    ASSERT_FALSE(navigator->hasASCCredentials());
    QSignalSpy state(navigator.get(), &RootNavigator::credentialStateChanged);
    QSignalSpy detail(navigator.get(), &RootNavigator::detailChanged);
    credentials = true;
    changes.announceCredentialsChanged();
    EXPECT_TRUE(navigator->hasASCCredentials());
    EXPECT_EQ(RootNavigator::emptyStateTitle(navigator->hasASCCredentials()), "Import your apps");
    // One announcement gives one signal, whose first argument is the new state.
    ASSERT_EQ(state.count(), 1);
    EXPECT_TRUE(state.at(0).at(0).toBool());
    // The title of the empty state depends on the credentials, so the change is told through
    // detailChanged as well.
    EXPECT_EQ(detail.count(), 1);

    changes.announceCredentialsChanged();  // nothing moved: nothing told
    EXPECT_EQ(state.count(), 1);
    credentials = false;
    changes.announceCredentialsChanged();
    EXPECT_FALSE(navigator->hasASCCredentials());
    EXPECT_EQ(state.count(), 2);
}

// This flag also wins over showWelcomeTour, unlike a dismissal, after which that call opens the
// sheet again. It is set once the navigator exists, so the sheet has to follow the stored value
// and not one read at construction.
TEST_F(RootNavigatorTest, TheLegacyWelcomeFlagHidesTheSheetForGood) {
    settings.setValue(SettingsKeys::hasSeenWelcomeCarousel, true);
    EXPECT_FALSE(navigator->welcomeSheetShown());
    navigator->showWelcomeTour();
    EXPECT_FALSE(navigator->welcomeSheetShown());
}

TEST_F(RootNavigatorTest, ACreatedAppIsSelectedAndItsPullRequested250msLater) {
    const auto app = addApp(1, "Pebble");
    std::vector<std::string> posted;
    QObject::connect(&requests, &ScreenRequests::autoPullRequested,
                     [&posted](const std::string& id) { posted.push_back(id); });
    navigator->appCreated(app.id, true);
    EXPECT_EQ(navigator->selection(), SidebarSelection::app(app.id));
    // The limit is checked from both sides: nothing is posted at 249 ms, and one more millisecond
    // reaches 250.
    scheduler.advance(249);
    EXPECT_EQ(posted.size(), 0u);
    scheduler.advance(1);
    EXPECT_EQ(posted, std::vector<std::string>{app.id});

    // With false as the second argument no pull follows, however long the wait, but the addition
    // is still counted: two calls, two App.added signals.
    navigator->appCreated(app.id, false);
    scheduler.advance(1000);
    EXPECT_EQ(posted.size(), 1u);
    const auto names = signalNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "App.added"), 2);
}

// Each addition restarts the wait. The apps arrive at 0, 200, 400, 600 and 800 ms and the loop
// ends at 1000. Another 1299 ms leads to 2299, past the 1500 ms of the first addition but 1 ms
// short of 800 + 1500 = 2300, where the only check runs.
TEST_F(RootNavigatorTest, FiveAdditionsLeadToOneReviewCheck1500msAfterTheLast) {
    for (int n = 1; n <= 5; ++n) {
        addApp(n, "App " + std::to_string(n));
        scheduler.advance(200);
    }
    scheduler.advance(1299);
    EXPECT_TRUE(reviewChecks.empty());
    scheduler.advance(1);
    EXPECT_EQ(reviewChecks, std::vector<QString>{"apps-added"});

    navigator->removeApp(*apps.app(testUUID(1)));
    scheduler.advance(5000);
    EXPECT_EQ(reviewChecks.size(), 1u) << "a removal started a check";
}

TEST_F(RootNavigatorTest, RemovingAnAppCorrectsTheSelectionAndDropsItsSession) {
    const auto a = addApp(1, "Alpha");
    const auto b = addApp(2, "Beta");
    navigator->setSelection(SidebarSelection::app(a.id));
    // Opens a session for both apps, so that the removals below have something to drop.
    navigator->session(a);
    navigator->session(b);
    navigator->removeApp(b);
    EXPECT_EQ(navigator->selection(), SidebarSelection::app(a.id))
        << "removing another app moved the selection";
    EXPECT_EQ(navigator->sessions().sessions().count(b.id), 0u);
    navigator->removeApp(a);
    EXPECT_EQ(navigator->selection(), SidebarSelection::home());
    // No app is left, so the detail is the empty state although the selection is home.
    EXPECT_EQ(navigator->detail(), RootNavigator::Detail::emptyState);
    EXPECT_TRUE(navigator->sessions().sessions().empty());
    EXPECT_FALSE(store->app(a.id)) << "the app stayed in the store";
    // Each removed app's own key is cleared, once its record is gone.
    EXPECT_EQ(forgottenKeys, (std::vector<std::pair<std::string, bool>>{{b.id, false}, {a.id, false}}));
}

TEST_F(RootNavigatorTest, AnAppThatLeavesTheStoreElsewhereSendsTheSelectionHome) {
    const auto a = addApp(1, "Alpha");
    addApp(2, "Beta");
    navigator->setSelection(SidebarSelection::app(a.id));
    EXPECT_EQ(navigator->detail(), RootNavigator::Detail::appDetail);
    // Deletes behind the navigator's back; it can learn of it only when the list is reloaded.
    store->deleteApp(a.id);
    apps.reload();
    EXPECT_EQ(navigator->selection(), SidebarSelection::home());
    // Beta is still there, so this is the home page and not the empty state.
    EXPECT_EQ(navigator->detail(), RootNavigator::Detail::home);
}

TEST_F(RootNavigatorTest, ASelectRequestOpensTheHeadlineContextOnlyUntilTheUserMovesOn) {
    const auto a = addApp(1, "Alpha");
    const auto b = addApp(2, "Beta");
    indexWithHeadline(a,
                      {ASCPlatform::macOS, AppStoreVersionStateClass::live, "2.0", "READY_FOR_SALE", "v1"});
    Q_EMIT requests.selectAppRequested(a.id);
    EXPECT_EQ(navigator->selection(), SidebarSelection::app(a.id));
    // The id joins the platform and the state class of the headline; the version is not part of
    // it.
    EXPECT_EQ(navigator->preferredContextID(), "MAC_OS-live");

    // Leaving and coming back by plain selection drops the preferred context, even though the same
    // app is selected again.
    navigator->setSelection(SidebarSelection::app(b.id));
    navigator->setSelection(SidebarSelection::app(a.id));
    EXPECT_EQ(navigator->preferredContextID(), std::nullopt);

    navigator->select(b.id, true);  // no headline: no preferred context
    EXPECT_EQ(navigator->preferredContextID(), std::nullopt);
}

TEST_F(RootNavigatorTest, MalformedSelectRequestsAreIgnored) {
    addApp(1, "Alpha");
    // The ids are an empty one, one that is not a UUID, and a well-formed one that belongs to no
    // app. Each must leave the selection at home.
    for (const std::string& id : {std::string(), std::string("not a uuid"), testUUID(9)}) {
        Q_EMIT requests.selectAppRequested(id);
        EXPECT_EQ(navigator->selection(), SidebarSelection::home()) << id;
    }
}

TEST_F(RootNavigatorTest, TheFirstAppAfterOnboardingStartsTheTourOnTheFirstAppByName) {
    completeOnboarding();
    addApp(2, "Zephyr");
    addApp(1, "Aurora");  // the list first grew from empty with Zephyr; Aurora sorts first
    // The app is chosen when the 900 ms have passed and not when the wait begins, so Aurora is
    // taken although Zephyr started it. The first step then needs another 300 ms.
    scheduler.advance(899);
    EXPECT_EQ(navigator->selection(), SidebarSelection::home());
    scheduler.advance(1);
    EXPECT_EQ(navigator->selection(), SidebarSelection::app(testUUID(1)));
    EXPECT_FALSE(navigator->coachmarks().activeStep());
    scheduler.advance(300);
    EXPECT_EQ(navigator->coachmarks().activeStep(), CoachmarkStep::tabs);
}

TEST_F(RootNavigatorTest, NoTourWhileTheAddAppSheetIsOpenAtTheMark) {
    completeOnboarding();
    // The open sheet is looked at when the wait ends. The attempt is then given up and not
    // postponed, so closing the sheet later does not start a tour.
    navigator->setShowingAddApp(true);
    addApp(1, "Aurora");
    scheduler.advance(5000);
    EXPECT_FALSE(navigator->coachmarks().activeStep());
    navigator->setShowingAddApp(false);
    addApp(2, "Borealis");  // growing, but not from empty: no new attempt
    scheduler.advance(5000);
    EXPECT_FALSE(navigator->coachmarks().activeStep());
}

TEST_F(RootNavigatorTest, TheTourRequestStartsOverTheShownAppOrTheFirstAppOrSaysItNeedsOne) {
    // The tour counts as seen, and a request starts it all the same.
    settings.setValue(SettingsKeys::hasSeenCoachmarks, true);
    QSignalSpy needsAnApp(navigator.get(), &RootNavigator::tourNeedsAnApp);
    Q_EMIT requests.tourRequested();
    EXPECT_EQ(needsAnApp.count(), 1) << "no app";
    // The failed request is not kept for later: nothing starts after the wait either.
    scheduler.advance(5000);
    EXPECT_FALSE(navigator->coachmarks().activeStep());

    addApp(2, "Zephyr");
    const auto aurora = addApp(1, "Aurora");
    Q_EMIT requests.tourRequested();  // from the home page
    EXPECT_EQ(navigator->selection(), SidebarSelection::app(aurora.id)) << "the first app by name";
    EXPECT_FALSE(navigator->coachmarks().activeStep()) << "before its screen is up";
    scheduler.advance(300);
    EXPECT_EQ(navigator->coachmarks().activeStep(), CoachmarkStep::tabs);

    navigator->coachmarks().dismiss();
    navigator->setSelection(SidebarSelection::app(testUUID(2)));
    Q_EMIT requests.tourRequested();  // over the shown app, at once
    EXPECT_EQ(navigator->selection(), SidebarSelection::app(testUUID(2)));
    EXPECT_EQ(navigator->coachmarks().activeStep(), CoachmarkStep::tabs);
    EXPECT_EQ(needsAnApp.count(), 1);
}

TEST_F(RootNavigatorTest, SettingsRequestsStoreThePendingTabAndAnnounceTheKeyTab) {
    std::vector<SettingsTabID> posted;
    QObject::connect(&requests, &ScreenRequests::settingsPaneRequested,
                     [&posted](SettingsTabID pane) { posted.push_back(pane); });
    QSignalSpy requested(navigator.get(), &RootNavigator::settingsRequested);
    // Both calls store the tab and emit settingsRequested, but only "asc" is also posted on
    // `requests`. That gives two signals and one posted pane.
    navigator->showSettings("notifications");
    EXPECT_EQ(settings.stringValue(SettingsKeys::pendingSettingsTab), "notifications");
    EXPECT_EQ(posted.size(), 0u);
    navigator->showSettings("asc");
    EXPECT_EQ(settings.stringValue(SettingsKeys::pendingSettingsTab), "asc");
    EXPECT_EQ(posted, std::vector<SettingsTabID>{SettingsTabID::asc});
    EXPECT_EQ(requested.count(), 2);
}

TEST_F(RootNavigatorTest, ContextsPersistedElsewhereRebuildTheIndex) {
    const auto a = addApp(1, "Alpha");
    // Runs whatever is queued before the file is written, so the live bucket below can come only
    // from the rebuild that the announcement starts.
    pool.runAll();
    const fs::path documents =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    ContextsStore(documents / "Pondrel" / a.slug)
        .save({{ASCPlatform::iOS, AppStoreVersionStateClass::live, "1.0", "READY_FOR_SALE", "v"}},
              std::nullopt);
    changes.announceContextsPersisted({});
    pool.runAll();
    QCoreApplication::processEvents();
    EXPECT_EQ(index.summary(a).bucket(), WorkspaceIndex::Bucket::live);
}

}  // namespace
}  // namespace vantrel::app
