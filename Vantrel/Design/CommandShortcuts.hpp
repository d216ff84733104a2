// Vantrel/Design/CommandShortcuts.hpp
//
// The key sequences of the menu commands that screens name in their tooltips, so the menu and the
// tooltips cannot disagree.
//
// Thread-safety: pure functions.
#pragma once

#include <QKeySequence>

namespace vantrel::app::CommandShortcuts {

inline QKeySequence pull() {
    return QKeySequence(Qt::CTRL | Qt::Key_R);
}
inline QKeySequence push() {
    return QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_P);
}
inline QKeySequence revealFolder() {
    return QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F);
}

}  // namespace vantrel::app::CommandShortcuts
