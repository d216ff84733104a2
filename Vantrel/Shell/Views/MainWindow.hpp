// Vantrel/Shell/Views/MainWindow.hpp
//
// The main window ("main", 1400 × 860, its content at least 1100 × 680): a split view of the sidebar
// (220 to 300 points wide) and the detail column on the canvas colour, which shows what the navigator
// decides: the selected app's screen, the empty state, or the workspace home page, and the add-app sheet
// while the navigator asks for it; the navigator's coach-mark tour is drawn over all of it (a tour asked for
// without any app is answered with a notice that it needs one). Each app shown
// gets a fresh screen over its session; while an app is shown the window is titled with its name, on the home
// page "Workspace". The menu commands reach the app screen, and New App… the sidebar's import, from
// anywhere in the window. The first time it
// shows it tells the navigator and signals contentAppeared; a store that was kept aside at start-up is
// announced then.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <optional>

#include <QMainWindow>
#include <QPointer>

#include "Vantrel/AppDetail/Views/AppDetailView.hpp"
#include "Vantrel/Design/FocusedActions.hpp"
#include "Vantrel/Foundation/Alerts.hpp"
#include "Vantrel/Shell/RootNavigator.hpp"

class QDialog;
class QLabel;
class QSplitter;
class QStackedWidget;

namespace vantrel::app {

class AppDetailView;
class AppIconCache;
class AppSettings;
class FXRatesModel;
class FilePicker;
class GeneratorLauncher;
class WorkspaceRevenue;
class AppSidebar;
class CoachmarkHost;
class EmptyStateView;
class WorkspaceHomeView;

class MainWindow : public QMainWindow, public FocusedActions {
    Q_OBJECT
public:
    // What the home page and the app screens read beyond the apps and the index.
    struct HomeSources {
        WorkspaceRevenue& revenue;
        FXRatesModel& rates;
        AppSettings& settings;
        // Makes the add-app sheet shown while the navigator asks for it; none shows nothing.
        std::function<QDialog*(QWidget* parent)> addAppSheet{};
        // Handed to every app screen for its Screenshots tab; none leaves the generator closed.
        GeneratorLauncher* generator = nullptr;
        FilePicker* files = nullptr;
        // Where the app screens' sheets and images do their background work.
        TaskPool& pool;
    };

    MainWindow(RootNavigator& navigator, AppsQuery& apps, WorkspaceIndex& index, Alerts& alerts,
               AppIconCache& icons, HomeSources home, QWidget* parent = nullptr);

    // How each app's screen makes the sheets of its session's parts; set before the first app is shown.
    void setSessionSheets(AppSessionSheets& sheets) { sessionSheets_ = &sheets; }
    // How each app's screen makes its Settings tab; likewise.
    void setSettingsTabFactory(AppDetailView::SettingsTabFactory factory) {
        settingsTabs_ = std::move(factory);
    }

    AppSidebar* sidebar() { return sidebar_; }
    // The empty state and the workspace home are built when first shown: a first run shows only the
    // one, a later run only the other.
    EmptyStateView* emptyState();
    CoachmarkHost* coachmarkHost() { return coachmarks_; }
    QWidget* currentDetail() const;
    // The shown app's screen, or none.
    AppDetailView* appDetail() const { return appDetail_; }
    QAction* focusedAction(const QString& key) override;
    // Shown once the window is up.
    void setStartupNotice(const QString& title, const QString& message);

signals:
    void contentAppeared();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showDetail();
    void dropAppDetail();
    void showAddAppSheet(bool showing);
    WorkspaceHomeView* home();

    RootNavigator& navigator_;
    Alerts& alerts_;
    CoachmarkHost* coachmarks_;
    QSplitter* splitter_;
    AppSidebar* sidebar_;
    QStackedWidget* detail_;
    EmptyStateView* emptyState_ = nullptr;
    WorkspaceHomeView* home_ = nullptr;
    AppsQuery& apps_;
    AppIconCache& icons_;
    AppDetailView* appDetail_ = nullptr;
    std::function<QDialog*(QWidget*)> makeAddAppSheet_;
    GeneratorLauncher* generator_;
    FilePicker* files_;
    TaskPool& pool_;
    WorkspaceIndex& index_;
    WorkspaceRevenue& revenue_;
    FXRatesModel& rates_;
    AppSettings& settings_;
    QPointer<QDialog> addAppSheet_;
    AppSessionSheets* sessionSheets_ = nullptr;
    AppDetailView::SettingsTabFactory settingsTabs_;
    bool appeared_ = false;
    std::optional<std::pair<QString, QString>> startupNotice_;
};

}  // namespace vantrel::app
