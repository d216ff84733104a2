#include "Vantrel/Design/FocusedActions.hpp"

#include <QApplication>

namespace vantrel::app {

QAction* focusedAction(const QString& key, QWidget* start) {
    for (QWidget* widget = start ? start : QApplication::focusWidget(); widget;
         widget = widget->parentWidget()) {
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
