/*
 * Bounds a window to a screen's free area below a title-bar strip and centres it there: 1000x700
 * on a 1920x1080 area from (0, 0) lands at (460, 210).
 */
#include "Vantrel/Design/WindowFit.hpp"

#include <algorithm>

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace vantrel::app {

QRect fittedWindowGeometry(QSize size, QSize minimum, QRect available) {
    const QRect room = available.adjusted(0, titleBarAllowance, 0, 0);
    // The minimum comes last, so it wins over a smaller room; an axis that overflows starts at the
    // room's edge.
    const QSize fitted = size.boundedTo(room.size()).expandedTo(minimum);
    const int x = room.left() + std::max(0, (room.width() - fitted.width()) / 2);
    const int y = room.top() + std::max(0, (room.height() - fitted.height()) / 2);
    return {QPoint(x, y), fitted};
}

void fitToScreen(QWidget& window) {
    const QWidget* active = QApplication::activeWindow();
    const QScreen* screen = active && active != &window ? active->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window.setGeometry(
        fittedWindowGeometry(window.size(), window.minimumSize(), screen->availableGeometry()));
}

}  // namespace vantrel::app
