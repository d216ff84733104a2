// Vantrel/Design/FocusedActions.hpp
//
// How menu commands reach the view in focus: a widget that publishes actions implements FocusedActions;
// focusedAction() walks from the focus widget (the active window when no widget has focus) up through
// its parents and returns the first published action of that name, or none (the command is then
// disabled). A publisher whose set of actions
// changes while it keeps focus calls announceFocusedActionsChanged() so the menus re-read it.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QAction>
#include <QObject>
#include <QString>
#include <QWidget>

namespace vantrel::app {

namespace FocusedActionKeys {
inline constexpr const char* addAppAction = "addAppAction";
inline constexpr const char* pullAction = "pullAction";
inline constexpr const char* translateMissingAction = "translateMissingAction";
inline constexpr const char* translateAllAction = "translateAllAction";
inline constexpr const char* pushAction = "pushAction";
inline constexpr const char* revealFolderAction = "revealFolderAction";
inline constexpr const char* refreshSnapshotAction = "refreshSnapshotAction";
inline constexpr const char* selectMetadataTabAction = "selectMetadataTabAction";
inline constexpr const char* selectScreenshotsTabAction = "selectScreenshotsTabAction";
inline constexpr const char* selectASOTabAction = "selectASOTabAction";
inline constexpr const char* selectRevenueTabAction = "selectRevenueTabAction";
inline constexpr const char* selectHistoryTabAction = "selectHistoryTabAction";
inline constexpr const char* selectSettingsTabAction = "selectSettingsTabAction";
}  // namespace FocusedActionKeys

class FocusedActions {
public:
    virtual ~FocusedActions() = default;
    // The published action of that name, or none.
    virtual QAction* focusedAction(const QString& key) = 0;
};

// From `start` (the focus widget when none is given) upwards.
QAction* focusedAction(const QString& key, QWidget* start = nullptr);

// Signals changed() whenever a publisher announces that its actions changed.
class FocusedActionsNotifier : public QObject {
    Q_OBJECT
public:
    static FocusedActionsNotifier& instance();

signals:
    void changed();

private:
    FocusedActionsNotifier() = default;
};

void announceFocusedActionsChanged();

}  // namespace vantrel::app
