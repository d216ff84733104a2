// Vantrel/Shell/Views/FocusedActions.hpp
//
// How menu commands reach the view in focus: a widget that publishes actions implements FocusedActions;
// focusedAction() walks from the focus widget up through its parents and returns the first published
// action of that name, or none (the command is then disabled).
//
// Thread-safety: GUI thread only.
#pragma once

#include <QAction>
#include <QString>
#include <QWidget>

namespace vantrel::app {

namespace FocusedActionKeys {
inline constexpr const char* addAppAction = "addAppAction";
}

class FocusedActions {
public:
    virtual ~FocusedActions() = default;
    // The published action of that name, or none.
    virtual QAction* focusedAction(const QString& key) = 0;
};

// From `start` (the focus widget when none is given) upwards.
QAction* focusedAction(const QString& key, QWidget* start = nullptr);

}  // namespace vantrel::app
