/*
 * Keeps the window's selection, sessions and onboarding state in step with the stored apps, the
 * settings and the requests it listens to. Changes arrive as signals connected in the constructor;
 * handlers compare them with remembered values, update the state and emit signals for the views.
 * Delayed steps go through the scheduler and mostly check their conditions again when they run,
 * because the selection or the app list may have changed meanwhile.
 */
#include "Vantrel/Shell/RootNavigator.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "Vantrel/Foundation/UsageSignals.hpp"
#include "Vantrel/Settings/SettingsTab.hpp"

namespace vantrel::app {

namespace {

constexpr int quarterSecondMs = 250;
constexpr int importCheckDelayMs = 1500;
constexpr int tourDelayMs = 900;
constexpr int tourSelectDelayMs = 300;

}  // namespace

RootNavigator::RootNavigator(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)), sessions_(deps_.sessionParts) {
    hasASCCreds_ = deps_.hasCredentials && deps_.hasCredentials();
    // This and the next two values are the baseline for later comparisons. Starting from the
    // present app count means that a library already holding 3 apps isn't taken for growth from 0,
    // which would start the tour and the import check.
    hasCompletedActivation_ = deps_.settings->boolValue(SettingsKeys::hasCompletedActivation, false);
    welcomeShown_ = welcomeSheetShown();
    lastAppCount_ = deps_.apps->apps().size();
    connect(deps_.apps, &AppsQuery::appsChanged, this, &RootNavigator::appsChanged);
    connect(deps_.changes, &StoreChanges::contextsPersisted, this,
            [this] { deps_.index->rebuild(deps_.apps->apps()); });
    // A key saved in the settings window shows in this window at once, not at its next activation.
    connect(deps_.changes, &StoreChanges::credentialsChanged, this, &RootNavigator::refreshCredentialState);
    connect(deps_.requests, &ScreenRequests::selectAppRequested, this, &RootNavigator::selectRequested);
    connect(deps_.requests, &ScreenRequests::tourRequested, this, &RootNavigator::tourRequested);
    connect(deps_.settings, &AppSettings::changed, this, &RootNavigator::settingChanged);
}

std::optional<std::string> RootNavigator::selectedAppID() const {
    return selection_ ? selection_->selectedAppID() : std::nullopt;
}

void RootNavigator::setSelection(const std::optional<SidebarSelection>& selection) {
    if (selection == selection_)
        return;
    selection_ = selection;
    // A preferred context belongs to the app it was set for and is forgotten on any other choice.
    const auto id = selectedAppID();
    if (!(id && preferredContext_ && preferredContext_->first == *id))
        preferredContext_.reset();
    Q_EMIT selectionChanged();
    Q_EMIT detailChanged();
}

std::optional<std::string> RootNavigator::preferredContextID() const {
    const auto id = selectedAppID();
    if (id && preferredContext_ && preferredContext_->first == *id)
        return preferredContext_->second;
    return std::nullopt;
}

// Goes by the app actually found, not by the selection alone: a selected id that the query doesn't
// know falls through to the home page, or to the empty state when there are no apps.
RootNavigator::Detail RootNavigator::detail() const {
    if (detailApp())
        return Detail::appDetail;
    return deps_.apps->apps().empty() ? Detail::emptyState : Detail::home;
}

std::optional<ManagedApp> RootNavigator::detailApp() const {
    const auto id = selectedAppID();
    return id ? deps_.apps->app(*id) : std::nullopt;
}

void RootNavigator::setShowingAddApp(bool showing) {
    if (showing == showingAddApp_)
        return;
    showingAddApp_ = showing;
    Q_EMIT showingAddAppChanged(showing);
}

// Either flag alone hides the sheet; it shows only while both are false.
bool RootNavigator::welcomeSheetShown() const {
    return !deps_.settings->boolValue(SettingsKeys::hasCompletedActivation, false) &&
           !deps_.settings->boolValue(SettingsKeys::hasSeenWelcomeCarousel, false);
}

void RootNavigator::appeared() {
    deps_.index->rebuild(deps_.apps->apps());
}

void RootNavigator::select(const std::string& appID, bool preferHeadlineContext) {
    // Cleared first so that a choice without a headline context doesn't inherit the previous one.
    // The new pair is set before setSelection(), which keeps it because its app id matches the new
    // selection.
    preferredContext_.reset();
    if (preferHeadlineContext) {
        if (const auto app = deps_.apps->app(appID)) {
            if (const auto headline = deps_.index->summary(*app).headline)
                preferredContext_.emplace(appID, headline->id());
        }
    }
    if (selection_ == SidebarSelection::app(appID)) {
        Q_EMIT detailChanged();  // same app, perhaps another context
        return;
    }
    setSelection(SidebarSelection::app(appID));
}

void RootNavigator::appCreated(const std::string& appID, bool pullOnCreate) {
    // Reloading comes before selecting, so that listeners to the selection's signals look the new
    // app up in the refreshed list.
    deps_.apps->reload();
    setSelection(SidebarSelection::app(appID));
    UsageSignals::appAdded(pullOnCreate);
    if (!pullOnCreate)
        return;
    deps_.scheduler->after(quarterSecondMs, this,
                           [this, appID] { Q_EMIT deps_.requests->autoPullRequested(appID); });
}

void RootNavigator::removeApp(const ManagedApp& app) {
    // A copy, because the reference may point into the query's own list, which the reload below
    // can replace.
    const std::string id = app.id;
    try {
        deps_.apps->store().deleteApp(id);
        // Only once the record is gone: nothing else would ever read or clear that key again.
        if (deps_.forgetAppKey)
            deps_.forgetAppKey(id);
    } catch (const std::exception&) {
        // Not reported; the selection is corrected all the same.
    }
    // Moving to the home page before the reload means appsChanged() no longer meets a selection of
    // the removed app. Another app's selection is left alone.
    if (selectedAppID() == id)
        setSelection(SidebarSelection::home());
    deps_.apps->reload();
}

void RootNavigator::showSettings(const QString& tab) {
    // Stored before the signals go out, so a settings window that opens in response can already
    // read the pending tab.
    deps_.settings->setValue(SettingsKeys::pendingSettingsTab, tab);
    // Only the key's pane is switched to at once; the others wait as the pending tab.
    if (tab == rawValue(SettingsTabID::asc))
        Q_EMIT deps_.requests->settingsPaneRequested(SettingsTabID::asc);
    Q_EMIT settingsRequested(tab);
}

void RootNavigator::refreshCredentialState() {
    const bool has = deps_.hasCredentials && deps_.hasCredentials();
    // Several triggers lead here; the comparison keeps an unchanged answer from signalling and
    // refreshing the detail again.
    if (has == hasASCCreds_)
        return;
    hasASCCreds_ = has;
    Q_EMIT credentialStateChanged(has);
    Q_EMIT detailChanged();
}

void RootNavigator::appsChanged() {
    const auto& apps = deps_.apps->apps();
    // Takes the old count and stores the new one in a single step. From 0 to 3 apps, both the tour
    // and the import check are considered; from 3 to 5 only the import check; from 5 to 4 neither.
    const std::size_t oldCount = std::exchange(lastAppCount_, apps.size());
    deps_.index->rebuild(apps);
    // The ids still present serve twice: sessions of apps that are gone are pruned, and a
    // selection that points to one of them goes back to the home page.
    std::set<std::string> ids;
    for (const auto& app : apps)
        ids.insert(app.id);
    sessions_.prune(ids);
    const auto selected = selectedAppID();
    if (selected && !ids.count(*selected))
        setSelection(SidebarSelection::home());
    Q_EMIT detailChanged();
    if (oldCount == 0 && !apps.empty())
        maybeStartCoachmarkTour();
    if (apps.size() > oldCount) {
        // Each growth restarts the wait, so an import that adds apps in several steps leads to one
        // check, 1500 ms after the last step. With growth at 0 ms and 1000 ms, the check runs at
        // 2500 ms.
        if (importCheck_)
            deps_.scheduler->cancel(*importCheck_);
        importCheck_ = deps_.scheduler->after(importCheckDelayMs, this, [this] {
            // Cleared before the check runs, so the next growth doesn't cancel a token that has
            // already fired.
            importCheck_.reset();
            if (deps_.reviewCheck)
                deps_.reviewCheck(QStringLiteral("apps-added"));
        });
    }
}

void RootNavigator::selectRequested(const std::string& appID) {
    // Requests for an unknown app id are dropped here, before they can change the selection.
    if (deps_.apps->app(appID))
        select(appID, true);
}

void RootNavigator::tourRequested() {
    // An explicit request doesn't consult tourMayStart(), so the tour can be replayed after it was
    // seen.
    if (selectedAppID()) {
        coachmarks_.setActiveStep(CoachmarkStep::tabs);
        return;
    }
    // The tour walks an app's screen: from the home page it opens the first app of the library.
    if (deps_.apps->apps().empty()) {
        Q_EMIT tourNeedsAnApp();
        return;
    }
    startTourOnFirstApp();
}

void RootNavigator::startTourOnFirstApp() {
    // Takes the front of the list without a check: callers must have made sure that there is at
    // least one app.
    setSelection(SidebarSelection::app(deps_.apps->apps().front().id));
    deps_.scheduler->after(tourSelectDelayMs, this, [this] {
        if (selectedAppID())
            coachmarks_.setActiveStep(CoachmarkStep::tabs);
    });
}

void RootNavigator::settingChanged(const QString& key) {
    if (key == QLatin1String(SettingsKeys::hasCompletedActivation) ||
        key == QLatin1String(SettingsKeys::hasSeenWelcomeCarousel)) {
        // Compares the combined result, not the single key: setting the second flag when the first
        // already hides the sheet changes nothing and emits nothing.
        const bool shown = welcomeSheetShown();
        if (shown != welcomeShown_) {
            welcomeShown_ = shown;
            Q_EMIT welcomeSheetChanged(shown);
        }
    }
    if (key != QLatin1String(SettingsKeys::hasCompletedActivation))
        return;
    const bool completed = deps_.settings->boolValue(SettingsKeys::hasCompletedActivation, false);
    // The steps below belong to the change from false to true. A change back to false is only
    // remembered, so that a later completion counts as a new one.
    if (completed == hasCompletedActivation_)
        return;
    hasCompletedActivation_ = completed;
    if (!completed)
        return;
    UsageSignals::onboardingCompleted();
    refreshCredentialState();
    maybeStartCoachmarkTour();
}

bool RootNavigator::onboardingBehind() const {
    return deps_.settings->boolValue(SettingsKeys::hasCompletedActivation, false) ||
           deps_.settings->boolValue(SettingsKeys::hasSeenWelcomeCarousel, false);
}

// The last condition keeps an automatic start from resetting a tour that is already on one of its
// steps.
bool RootNavigator::tourMayStart() const {
    return onboardingBehind() && !deps_.settings->boolValue(SettingsKeys::hasSeenCoachmarks, false) &&
           !deps_.apps->apps().empty() && !coachmarks_.activeStep();
}

void RootNavigator::maybeStartCoachmarkTour() {
    if (!tourMayStart())
        return;
    // The conditions are tested now and again after 900 ms, when the add-app sheet must be closed
    // as well. If no app is selected by then, startTourOnFirstApp() adds its 300 ms, so the first
    // step appears after about 1200 ms.
    deps_.scheduler->after(tourDelayMs, this, [this] {
        if (!tourMayStart() || showingAddApp_)
            return;
        if (!selectedAppID()) {
            startTourOnFirstApp();
            return;
        }
        coachmarks_.setActiveStep(CoachmarkStep::tabs);
    });
}

void RootNavigator::dismissWelcomeSheet() {
    // Only the setting is written; settingChanged() does the rest, such as the sheet's signal and
    // the tour.
    deps_.settings->setValue(SettingsKeys::hasCompletedActivation, true);
}

void RootNavigator::welcomeAddFirstApp() {
    // The short delay lets the welcome sheet go before the add-app sheet is asked for.
    deps_.scheduler->after(quarterSecondMs, this, [this] { setShowingAddApp(true); });
}

void RootNavigator::showWelcomeTour() {
    // With the flag back at false, the next dismissal is again a change to true, and
    // settingChanged() repeats its completion steps.
    deps_.settings->setValue(SettingsKeys::hasCompletedActivation, false);
}

QString RootNavigator::emptyStateTitle(bool hasCredentials) {
    return hasCredentials ? QStringLiteral("Import your apps")
                          : QStringLiteral("Connect App Store Connect first");
}

QString RootNavigator::emptyStateExplanation(bool hasCredentials) {
    return hasCredentials
               ? QStringLiteral(
                     "Pick the apps your App Store Connect key can see and Vantrel pulls their metadata "
                     "— no bundle ids to type.")
               : QStringLiteral(
                     "Vantrel needs your App Store Connect API key to pull metadata, look up apps by "
                     "bundle id, and ship builds. Add it in Settings — takes about a minute.");
}

}  // namespace vantrel::app
