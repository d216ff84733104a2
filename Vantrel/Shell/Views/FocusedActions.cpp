/*
 * Asks publishers from the start widget outwards, so the innermost one with an action for the key
 * wins and one without passes the search on.
 */
#include "Shell/Views/FocusedActions.hpp"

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

}  // namespace vantrel::app
