#include "Vantrel/Design/FocusedActions.hpp"

#include <QApplication>

namespace vantrel::app {

QAction* focusedAction(const QString& key, QWidget* start) {
    if (!start)
        start = QApplication::focusWidget();
    // A window that has not given focus to any of its widgets still publishes its own actions.
    if (!start)
        start = QApplication::activeWindow();
    for (QWidget* widget = start; widget; widget = widget->parentWidget()) {
        if (auto* publisher = dynamic_cast<FocusedActions*>(widget)) {
            if (QAction* action = publisher->focusedAction(key))
                return action;
        }
    }
    return nullptr;
}

FocusedActionsNotifier& FocusedActionsNotifier::instance() {
    static FocusedActionsNotifier notifier;
    return notifier;
}

void announceFocusedActionsChanged() {
    Q_EMIT FocusedActionsNotifier::instance().changed();
}

}  // namespace vantrel::app
