/*
 * Turns a left release inside the widget into a call of the stored action and paints the panel
 * only when it is outlined. An empty action leaves the cursor and clicks without effect.
 */
#include "Vantrel/Home/Views/HomePanel.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "Vantrel/Design/DesignTokens.hpp"

namespace vantrel::app {

HomePanel::HomePanel(std::function<void()> onClick, bool outlined, QWidget* parent)
    : QWidget(parent), onClick_(std::move(onClick)), outlined_(outlined) {
    if (onClick_)
        setCursor(Qt::PointingHandCursor);
}

void HomePanel::paintEvent(QPaintEvent*) {
    if (!outlined_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& palette = paletteFor(*this);
    QPainterPath path;
    // Half a unit of inset keeps the 1-wide stroke inside the widget: at width 100 the path runs
    // from 0.5 to 99.5 and its stroke covers 0 to 100.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, palette.panel.qcolor());
    painter.setPen(QPen(palette.border.qcolor(), 1));
    painter.drawPath(path);
}

void HomePanel::mouseReleaseEvent(QMouseEvent* event) {
    if (onClick_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        onClick_();
}

}  // namespace vantrel::app
