// Vantrel/Design/WindowFit.hpp
//
// Where a top-level window opens so that all of it, its title bar included, lies on the screen it
// opens on: its size bounded to the screen's free area (no smaller than its minimum), centred in that
// area. The window manager's frame is not known before the window first shows, so room for a title
// bar is kept above it.
//
// Thread-safety: fittedWindowGeometry is pure; fitToScreen on the GUI thread.
#pragma once

#include <QRect>

class QScreen;
class QWidget;

namespace vantrel::app {

inline constexpr int titleBarAllowance = 40;

// The window's geometry (without its frame) for a window of `size` and `minimum` on `available`.
QRect fittedWindowGeometry(QSize size, QSize minimum, QRect available);

// Moves and resizes `window` by fittedWindowGeometry on the screen of the active window (the one the
// user works in), else on the primary screen.
void fitToScreen(QWidget& window);

}  // namespace vantrel::app
