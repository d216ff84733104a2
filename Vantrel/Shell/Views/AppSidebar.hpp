// Vantrel/Shell/Views/AppSidebar.hpp
//
// The left column of the main window: the "Workspace" row, the apps grouped by where they stand with
// the App Store (SidebarModel), "No apps yet" without apps, and a footer with the import button and
// the app count; above the footer, the next-step hint of the selected app while its screen gives one.
// Choosing a row sets the navigator's selection; the navigator's selection is shown. "Remove App…" in a row's
// context menu, or Delete while the sidebar has focus, asks through the alerts seam and removes the app on
// "Remove". It publishes the add-app action as a focused action. A change of the apps or their summaries
// updates the list in place: rows whose app and content are unchanged are kept, others are made where
// they stand. Its rows are drawn anew in the other scheme when the scheme changes.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <vector>

#include <QAction>
#include <QListWidget>
#include <QWidget>

#include "Vantrel/Design/ColorScheme.hpp"
#include "Vantrel/Design/FocusedActions.hpp"
#include "Vantrel/Foundation/Alerts.hpp"
#include "Vantrel/Release/SidebarHint.hpp"
#include "Vantrel/Shell/RootNavigator.hpp"

class QLabel;
class QToolButton;

namespace vantrel::app {

class AppIconSource;
class SidebarHintCard;

class AppSidebar : public QWidget, public FocusedActions {
    Q_OBJECT
public:
    AppSidebar(RootNavigator& navigator, AppsQuery& apps, WorkspaceIndex& index, Alerts& alerts,
               AppIconSource& icons, QWidget* parent = nullptr);

    QAction* focusedAction(const QString& key) override;
    QAction* addAppAction() { return addApp_; }
    QListWidget* list() { return list_; }
    // Asks whether to remove the app; removes it on "Remove".
    void requestRemoval(const ManagedApp& app);
    // The hint card shows this hint; none hides it.
    void setHint(const std::optional<SidebarHint>& hint);
    SidebarHintCard* hintCard() { return hintCard_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // One row of the list: kept by its key while it is shown, drawn anew by `fill` when its signature
    // changed.
    struct SidebarRow {
        QString key;
        QString signature;
        std::function<void(QListWidgetItem&)> fill;
    };

    void rebuild();
    SidebarRow appRow(const ManagedApp& app, const QColor& text, const QColor& dim);
    // Makes the list show `rows`, keeping the rows it already shows.
    void showRows(const std::vector<SidebarRow>& rows);
    void showSelection();
    void chosen();
    void deleteCommand();
    void contextMenu(const QPoint& position);

    RootNavigator& navigator_;
    AppsQuery& apps_;
    WorkspaceIndex& index_;
    Alerts& alerts_;
    AppIconSource& icons_;
    QListWidget* list_;
    QToolButton* importButton_;
    SidebarHintCard* hintCard_;
    QLabel* count_;
    ColorScheme shownScheme_ = ColorScheme::light;
    QAction* addApp_;
    bool updating_ = false;
};

}  // namespace vantrel::app
