// Vantrel/Shell/Views/MainWindow.hpp
//
// The main window ("main", 1400 × 860, its content at least 1100 × 680): a split view of the sidebar
// (220 to 300 points wide) and the detail column on the canvas colour, which shows what the navigator
// decides: the selected app (a placeholder until the app detail screen exists), the empty state, or
// the workspace home page; the navigator's coach-mark tour is drawn over all of it. The first time it
// shows it tells the navigator and signals contentAppeared; a store that was kept aside at start-up is
// announced then.
//
// Thread-safety: GUI thread only.
#pragma once

#include <optional>

#include <QMainWindow>

#include "Shell/Alerts.hpp"
#include "Shell/RootNavigator.hpp"

class QLabel;
class QSplitter;
class QStackedWidget;

namespace vantrel::app {

class AppIconCache;
class AppSidebar;
class CoachmarkHost;
class EmptyStateView;
class WorkspaceHomeView;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(RootNavigator& navigator, AppsQuery& apps, WorkspaceIndex& index, Alerts& alerts,
               AppIconCache& icons, QWidget* parent = nullptr);

    AppSidebar* sidebar() { return sidebar_; }
    EmptyStateView* emptyState() { return emptyState_; }
    CoachmarkHost* coachmarkHost() { return coachmarks_; }
    QWidget* currentDetail() const;
    // Shown once the window is up.
    void setStartupNotice(const QString& title, const QString& message);

signals:
    void contentAppeared();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showDetail();

    RootNavigator& navigator_;
    Alerts& alerts_;
    CoachmarkHost* coachmarks_;
    QSplitter* splitter_;
    AppSidebar* sidebar_;
    QStackedWidget* detail_;
    EmptyStateView* emptyState_;
    WorkspaceHomeView* home_;
    QWidget* appPlaceholder_;
    QLabel* appTitle_;
    QLabel* appSubtitle_;
    bool appeared_ = false;
    std::optional<std::pair<QString, QString>> startupNotice_;
};

}  // namespace vantrel::app
