// Vantrel/AppDetail/AppDetailViewModel.hpp
//
// What the screen of one app does, without its widgets: one per shown app, gone with its view. It
// keeps the app's id and re-reads the record whenever the stored apps change, takes the metadata
// controller, the release readiness and the tab from the app's session (writing every tab change
// back), runs the start-up sequence when the screen appears, answers the review monitor's "contexts
// persisted" and the request to pull this app, and holds every guard, label, tooltip and action of the
// header, the toolbar and the menu commands. Requests to the Metadata tab (push, submit, add locale, expand
// English) and to the screen's sheets (build, bump, TestFlight) are signals. Steps that follow a
// closing sheet run 0.35 s later through the Scheduler, with this object as their context.
//
// Without a metadata controller every guarded control is off and the start-up does nothing; without a
// release readiness Submit is off and the build's facts are unknown.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include "Vantrel/Coachmarks/CoachmarkStep.hpp"
#include "Vantrel/Foundation/Alerts.hpp"
#include "Vantrel/Foundation/AppsQuery.hpp"
#include "Vantrel/Foundation/FilePicker.hpp"
#include "Vantrel/Foundation/Scheduler.hpp"
#include "Vantrel/Foundation/ScreenRequests.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"
#include "Vantrel/Metadata/MetadataControllerInterface.hpp"
#include "Vantrel/Release/ReleasePipeline.hpp"
#include "Vantrel/Screenshots/GeneratorLauncher.hpp"
#include "Vantrel/Session/AppSession.hpp"
#include "Vantrel/Session/BuildControllerInterface.hpp"
#include "Vantrel/Session/TabKind.hpp"
#include "Vantrel/Session/TestFlightControllerInterface.hpp"

namespace vantrel::app {

class AppSettings;
class FXRatesModel;

class AppDetailViewModel : public QObject {
    Q_OBJECT
public:
    enum class PostBuildAction { openAppStoreSubmit, openTestFlight };

    struct Pill {
        QString text;
        std::string appStoreState;
    };

    // How the menu commands' shortcuts read on this desktop, for the tooltips that name them.
    struct ShortcutTexts {
        QString pull;
        QString push;
        QString revealFolder;
    };

    struct Dependencies {
        std::string appID{};
        std::optional<std::string> preferredContextID{};
        std::shared_ptr<AppSession> session{};
        AppsQuery* apps = nullptr;
        Scheduler* scheduler = nullptr;
        Alerts* alerts = nullptr;
        // None until the app's session holds these controllers.
        BuildControllerInterface* build = nullptr;
        TestFlightControllerInterface* testFlight = nullptr;
        ShortcutTexts shortcuts{};
        // Opens the screenshot generator; none leaves the Screenshots tab's generator entries idle.
        GeneratorLauncher* generator = nullptr;
        // The Screenshots tab's import dialog; none leaves its "Add screenshot" tiles idle.
        FilePicker* files = nullptr;
        // The exchange rates and the settings the Revenue tab reads; without rates it names the tab only.
        FXRatesModel* rates = nullptr;
        AppSettings* settings = nullptr;
        // What the screen and its tabs hear and ask.
        StoreChanges* changes = nullptr;
        ScreenRequests* requests = nullptr;
        // Where the tabs' sheets and images do their background work.
        TaskPool& pool;
    };

    static constexpr int sheetHandOffDelayMs = 350;

    explicit AppDetailViewModel(Dependencies dependencies, QObject* parent = nullptr);

    MetadataControllerInterface* controller() const { return controller_; }
    BuildControllerInterface* buildController() const { return deps_.build; }
    TestFlightControllerInterface* testFlightController() const { return deps_.testFlight; }
    // None while the session holds no review-submission controller.
    ReviewSubmissionControllerInterface* reviewSubmissionController() const;
    // None while the session holds no release readiness, or no version bump.
    ReleaseReadinessInterface* releaseReadiness() const { return readiness_; }
    VersionBumpInterface* versionBump() const;

    // The record as last read; the screen of an app that left the store keeps its last values.
    const ManagedApp& app() const { return app_; }
    QString appName() const;
    QString bundleId() const;
    QString appStoreId() const;
    QString iconURL() const;

    // Coming on screen: reload and hint, the preferred context, then the start-up sequence.
    void appeared();

    TabKind selectedTab() const { return selectedTab_; }
    void setSelectedTab(TabKind tab);
    // The tour moved to `step` (none when it ended): a step that explains a tab shows that tab.
    void followTourStep(std::optional<CoachmarkStep> step);

    // Header.
    std::optional<Pill> pill() const;
    bool showsContextSwitcher() const;
    QStringList contextNames() const;
    int currentContextIndex() const;  // the selection, else 0; -1 without contexts
    void chooseContext(int index);
    // Only while a context is selected.
    std::optional<QString> contextSymbol() const;
    bool contextSymbolIsAccent() const;

    // The menu commands.
    void pullAction();
    void translateMissingAction();
    void translateAllAction();
    void pushAction();
    void revealFolderAction();
    void refreshSnapshotAction();

    // Primary group.
    bool pullEnabled() const;
    QString pullToolTip() const;
    void pressPull();
    bool pushEnabled() const;
    QString pushToolTip() const;
    void pressPush();
    static QString betaToolTip();
    void pressBeta();
    std::optional<PlatformContext> editableContext() const;
    bool releaseEnabled() const;
    QString releaseLabel() const;
    QString releaseHelpText() const;
    void pressRelease();
    bool bumpEnabled() const;
    void pressBump();

    // Metadata group.
    std::optional<QString> lastPullChipText() const;
    bool translateMissingEnabled() const;
    bool retranslateAllEnabled() const;
    bool expandEnglishEnabled() const;
    bool addLocaleEnabled() const;
    void pressTranslateMissing();
    void pressRetranslateAll();
    void pressExpandEnglish();
    void pressAddLocale();
    bool submitEnabled() const;
    QString submitToolTip() const;
    void pressSubmit();
    bool revealShown() const;
    QString revealToolTip() const;
    void pressReveal();

    // The Metadata tab's status line; empty while idle.
    QString metadataStatusLine() const;

    // Sheets and what follows a build.
    PostBuildAction pendingPostBuildAction() const { return pendingPostBuildAction_; }
    void openBuildSheet();
    void openTestFlightSheet();
    void routePostBuild(PostBuildAction action);
    void openTestFlightAfterBuild(bool isMac, std::optional<std::string> buildId);
    // Callbacks of the sheets, each carried out 0.35 s later.
    void buildSheetRequestedSubmit();
    void buildSheetRequestedTestFlight();
    void testFlightSheetRequestedNewBuild();
    void submitSheetRequestedBuildSheet();

    // Computes the sidebar's hint anew and signals it. Once the screen has appeared, every change of
    // the controller that changes the hint signals it too: it is the stepper's next step, whatever
    // input moved (a locale added, a field emptied), so the two never disagree.
    void refreshSidebarHint();
    // The hint as last computed; none without a metadata controller.
    const std::optional<SidebarHint>& sidebarHint() const { return sidebarHint_; }

    // The release pipeline of the app as it stands, recomputed on every change of the controller or
    // the app and signalled only when it differs.
    const ReleasePipeline& pipeline() const { return pipeline_; }
    // The stepper's button: each action opens or does what its hint asks.
    void performPipelineAction(SidebarHint::Action action);

signals:
    // Anything the header, the toolbar or the status line show may read differently.
    void changed();
    void selectedTabChanged(vantrel::app::TabKind tab);
    void pushRequested();
    void submitRequested();
    void addLocaleRequested();
    void expandEnglishRequested();
    void buildSheetRequested();
    void bumpSheetRequested();
    void testFlightSheetRequested();
    // The sidebar's next-step hint was computed anew.
    void sidebarHintRefreshed();
    void pipelineChanged();
    // A tab asked for the Settings window, naming no pane.
    void settingsRequested();

private:
    void reloadApp();
    void controllerChanged();
    void refreshBuildStatus();
    void contextsPersisted(const std::set<std::string>& changedAppIDs);
    void autoPullRequested(const std::string& appID);
    bool busy() const;
    // Asks first when the pull would replace unpushed local edits.
    void pullAfterAsking();
    ASCPlatform currentPlatform() const;
    void later(std::function<void()> step);
    ReleaseFacts releaseFacts() const;
    void recomputePipeline();

    Dependencies deps_;
    MetadataControllerInterface* controller_ = nullptr;
    ReleaseReadinessInterface* readiness_ = nullptr;
    ManagedApp app_;
    TabKind selectedTab_ = TabKind::metadata;
    PostBuildAction pendingPostBuildAction_ = PostBuildAction::openAppStoreSubmit;
    bool appeared_ = false;
    std::optional<SidebarHint> sidebarHint_;
    ReleasePipeline pipeline_;
};

}  // namespace vantrel::app
