// Vantrel/Shell/RootNavigator.hpp
//
// The navigation hub of the main window, without its widgets: the sidebar selection and the platform
// context a selected app is to open on, the per-app sessions, the add-app and welcome sheets and the
// onboarding flags, the coach-mark tour's controller and its start, the workspace index kept in step with the
// stored apps, the in-process requests to show an app, and the routing of settings requests.
//
// Timing goes through the Scheduler: the auto-pull request 0.25 s after an app was created with
// pulling on creation, one "apps-added" review check 1.5 s after the app list last grew, the tour
// 0.9 s after its conditions held (and 0.3 s more when it first selects an app).
//
// Whether an App Store Connect key is stored is checked again on each StoreChanges::credentialsChanged,
// on the window's activation and when onboarding completes.
//
// A tour asked for starts at once over the selected app; from the home page it first selects the
// first app by name, and without any app it signals tourNeedsAnApp.
//
// Errors: a failed removal is swallowed (the selection is still corrected); malformed requests are
// ignored.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "Vantrel/Coachmarks/CoachmarkController.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Foundation/AppsQuery.hpp"
#include "Vantrel/Foundation/Scheduler.hpp"
#include "Vantrel/Foundation/ScreenRequests.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"
#include "Vantrel/Foundation/WorkspaceIndex.hpp"
#include "Vantrel/Session/AppSessionStore.hpp"
#include "Vantrel/Shell/SidebarSelection.hpp"

namespace vantrel::app {

namespace SettingsKeys {
inline constexpr const char* hasCompletedActivation = "onboarding.hasCompletedActivation.v1";
inline constexpr const char* hasSeenWelcomeCarousel = "onboarding.hasSeenWelcomeCarousel.v1";
inline constexpr const char* hasSeenCoachmarks = "onboarding.hasSeenCoachmarks.v1";
}  // namespace SettingsKeys

class RootNavigator : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showingAddApp READ showingAddApp WRITE setShowingAddApp NOTIFY showingAddAppChanged)
    Q_PROPERTY(bool hasASCCredentials READ hasASCCredentials NOTIFY credentialStateChanged)
    Q_PROPERTY(bool welcomeSheetShown READ welcomeSheetShown NOTIFY welcomeSheetChanged)
public:
    enum class Detail { appDetail, emptyState, home };

    struct Dependencies {
        AppsQuery* apps = nullptr;
        WorkspaceIndex* index = nullptr;
        AppSettings* settings = nullptr;
        Scheduler* scheduler = nullptr;
        StoreChanges* changes = nullptr;
        ScreenRequests* requests = nullptr;
        std::function<bool()> hasCredentials;
        // The review-state monitor's check ("apps-added").
        std::function<void(const QString& source)> reviewCheck;
        // Makes the parts of each app's session; none: the sessions hold no part.
        AppSessionFactory* sessionParts = nullptr;
        // Clears a removed app's own App Store Connect key; nothing when none.
        std::function<void(const std::string& appID)> forgetAppKey = {};
    };

    explicit RootNavigator(Dependencies dependencies, QObject* parent = nullptr);

    const std::optional<SidebarSelection>& selection() const { return selection_; }
    void setSelection(const std::optional<SidebarSelection>& selection);
    std::optional<std::string> selectedAppID() const;
    // The context the selected app's detail opens on, when one was set for that app.
    std::optional<std::string> preferredContextID() const;

    Detail detail() const;
    // The selected app, when the detail shows one.
    std::optional<ManagedApp> detailApp() const;
    std::shared_ptr<AppSession> session(const ManagedApp& app) { return sessions_.session(app); }
    const AppSessionStore& sessions() const { return sessions_; }

    bool showingAddApp() const { return showingAddApp_; }
    void setShowingAddApp(bool showing);
    bool hasASCCredentials() const { return hasASCCreds_; }
    bool welcomeSheetShown() const;
    // The window's one tour; its host ends it and remembers it as seen.
    CoachmarkController& coachmarks() { return coachmarks_; }
    AppSettings& settings() const { return *deps_.settings; }
    Scheduler& scheduler() const { return *deps_.scheduler; }
    StoreChanges& changes() const { return *deps_.changes; }
    ScreenRequests& requests() const { return *deps_.requests; }

    // Once the window's content is on screen.
    void appeared();
    void select(const std::string& appID, bool preferHeadlineContext);
    void appCreated(const std::string& appID, bool pullOnCreate);
    void removeApp(const ManagedApp& app);
    void showSettings(const QString& tab);
    void refreshCredentialState();
    void maybeStartCoachmarkTour();
    // The welcome sheet: dismissing it (any way) completes onboarding; its first-app button opens the
    // add-app sheet 0.25 s later; "Show welcome tour" brings it back.
    void dismissWelcomeSheet();
    void welcomeAddFirstApp();
    void showWelcomeTour();

    // The empty state's texts, by whether a key is stored.
    static QString emptyStateTitle(bool hasCredentials);
    static QString emptyStateExplanation(bool hasCredentials);

signals:
    void selectionChanged();
    void showingAddAppChanged(bool showing);
    void credentialStateChanged(bool hasCredentials);
    void welcomeSheetChanged(bool shown);
    void detailChanged();
    // Open the settings window (the pending tab is stored).
    void settingsRequested(const QString& tab);
    // The tour was asked for while there is no app to walk through.
    void tourNeedsAnApp();

private:
    void appsChanged();
    void selectRequested(const std::string& appID);
    void tourRequested();
    // Selects the first app and starts the tour once its screen is up.
    void startTourOnFirstApp();
    void settingChanged(const QString& key);
    bool onboardingBehind() const;
    bool tourMayStart() const;

    Dependencies deps_;
    std::optional<SidebarSelection> selection_ = SidebarSelection::home();
    std::optional<std::pair<std::string, std::string>> preferredContext_;  // app id, context id
    bool showingAddApp_ = false;
    bool hasASCCreds_ = false;
    bool hasCompletedActivation_ = false;
    bool welcomeShown_ = false;
    CoachmarkController coachmarks_;
    AppSessionStore sessions_;
    std::size_t lastAppCount_ = 0;  // the apps shown before the last change
    std::optional<Scheduler::Token> importCheck_;
};

}  // namespace vantrel::app
