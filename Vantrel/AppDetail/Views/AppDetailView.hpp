// Vantrel/AppDetail/Views/AppDetailView.hpp
//
// The screen of one app in the detail column: the header (identity row with the action group, the
// release pipeline's stepper when the session holds a metadata controller, then the tab bar) over the
// selected tab's page. All six pages live in a stack built with the screen, so
// the Metadata page hears its requests from any tab; the Metadata page sits directly on the canvas,
// every other page on a card. The Metadata page is the Metadata tab when the session holds a metadata
// controller (else it names the tab with the controller's status line); the Screenshots page is the
// Screenshots tab, the ASO page the ASO tab, and the Revenue page the Revenue tab when the session
// holds a revenue controller and the exchange rates are given; the History page is the app's push
// history; the Settings page is the app's Settings tab from the factory the window hands in (until then it
// names its tab). The build, version-bump and TestFlight sheets come from the session's sheets the window
// hands in (over the session's build controller, version bump and TestFlight controller); the submission
// sheet is made here over the session's review-submission controller and waits in the Metadata tab's line
// of sheets.
// The Screenshots tab works on the session's screenshots controller.
//
// It publishes the twelve menu-command actions for the window in focus and forwards the tour's step.
// Everything it shows and does comes from its AppDetailViewModel, which it owns and which goes with it.
//
// Thread-safety: GUI thread only.
#pragma once

#include <map>
#include <memory>

#include <QWidget>

#include "Vantrel/AppDetail/AppDetailViewModel.hpp"
#include "Vantrel/Design/FocusedActions.hpp"
#include "Vantrel/Session/Views/AppSessionSheets.hpp"

class QAction;
class QDialog;
class QLabel;
class QStackedWidget;

namespace vantrel::app {

class AppDetailTabBar;
class AppIconCache;
class AppIdentityRow;
class MetadataSheetFactory;
class MetadataTab;
class PipelineStepperView;

class AppDetailView : public QWidget, public FocusedActions {
    Q_OBJECT
public:
    AppDetailView(AppDetailViewModel::Dependencies dependencies, AppIconCache& icons,
                  QWidget* parent = nullptr);
    ~AppDetailView() override;

    AppDetailViewModel& model() { return *model_; }
    AppIdentityRow* identityRow() const { return identity_; }
    // None without a metadata controller.
    PipelineStepperView* stepper() const { return stepper_; }
    AppDetailTabBar* tabBar() const { return tabBar_; }
    QStackedWidget* pages() const { return pages_; }
    // The page of a tab (the card for the tabs shown on one).
    QWidget* page(TabKind tab) const;
    // The Metadata page's status line, shown only while there is no Metadata tab.
    QLabel* metadataStatus() const { return metadataStatus_; }
    // The Metadata page when the app's session holds a metadata controller; else none.
    MetadataTab* metadataTab() const { return metadataTab_; }

    QAction* focusedAction(const QString& key) override;
    void followTourStep(std::optional<CoachmarkStep> step) { model_->followTourStep(step); }

    // Without them (or without the session's part) the build, version-bump and TestFlight sheets are
    // placeholders naming them.
    void setSessionSheets(AppSessionSheets* sheets) { sheets_ = sheets; }

    // Makes the Settings page of an app.
    using SettingsTabFactory = std::function<QWidget*(const std::string& appID, QWidget* parent)>;
    // Replaces the page naming the tab with the one `factory` makes; none keeps it.
    void setSettingsTabFactory(const SettingsTabFactory& factory);

    // How the menu commands' shortcuts read here, for the tooltips that name them.
    static AppDetailViewModel::ShortcutTexts shortcutTexts();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void showTab(TabKind tab);
    void openPlaceholderSheet(const QString& title);
    // Opens `sheet`, or the placeholder naming it when there is none.
    void openSheet(QDialog* sheet, const QString& placeholderTitle);
    void openBuildSheet();
    void openBumpSheet();
    void openTestFlightSheet();
    void openSubmitSheet();
    QAction* publish(const char* key, std::function<void()> run);

    AppDetailViewModel* model_;
    AppIdentityRow* identity_;
    PipelineStepperView* stepper_ = nullptr;
    AppDetailTabBar* tabBar_;
    QStackedWidget* pages_;
    QLabel* metadataStatus_ = nullptr;
    std::unique_ptr<MetadataSheetFactory> metadataSheets_;
    MetadataTab* metadataTab_ = nullptr;
    std::map<QString, QAction*> actions_;
    bool appeared_ = false;
    AppSessionSheets* sheets_ = nullptr;
};

}  // namespace vantrel::app
