/*
 * Draws line series with axes, horizontal rules and a marker at the point nearest the mouse. The
 * setters store their data and mostly ask for a repaint; layout is not stored, so plotRect and the
 * two scales are worked out anew from the current data, labels and widget size whenever painting
 * or hit testing needs them. Mouse moves choose a point by its indices into the series, which
 * painting then uses unchecked, so a change of series has to drop the hover first.
 */
#include "Vantrel/Design/Charts/LineChart.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "Vantrel/Design/Charts/MonotoneCurve.hpp"
#include "Vantrel/Design/Fonts.hpp"

namespace vantrel::app::charts {

namespace {

constexpr double labelPoints = 10;
constexpr double labelGap = 6;
constexpr double xLabelHeight = 16;
// The margin on a side that has no labels or badges to make room for.
constexpr double edge = 4;

QFont labelFont() {
    return designFont(labelPoints);
}

std::vector<QPointF> mapped(const std::vector<QPointF>& points, const LinearScale& x, const LinearScale& y) {
    std::vector<QPointF> result;
    result.reserve(points.size());
    for (const auto& point : points)
        result.emplace_back(x.map(point.x()), y.map(point.y()));
    return result;
}

}  // namespace

LineChart::LineChart(QWidget* parent) : QWidget(parent) {
    // Without tracking, move events would arrive only while a mouse button is held, and hovering
    // would show nothing.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LineChart::setSeries(std::vector<Series> series) {
    series_ = std::move(series);
    // The old indices may lie beyond the new series, and paintHover would read out of bounds.
    hover_.reset();
    update();
}

void LineChart::setXAxis(Axis axis) {
    x_ = std::move(axis);
    update();
}

void LineChart::setYAxis(Axis axis) {
    y_ = std::move(axis);
    update();
}

// Rules do more than draw lines: their values count in the y range and their badges widen the
// right margin, so the whole plot may shift.
void LineChart::setRules(std::vector<Rule> rules) {
    rules_ = std::move(rules);
    update();
}

// Asks for no repaint; the callback is called while the hover is painted, so a new one shows from
// the next paint on.
void LineChart::setHoverText(HoverText text) {
    hoverText_ = std::move(text);
}

std::pair<double, double> LineChart::dataRange(bool vertical) const {
    double low = std::numeric_limits<double>::infinity();
    // Starts with low above high, so the first value sets both. If that order still holds at the
    // end there was nothing to measure, and 0 to 1 stands in.
    double high = -low;
    for (const auto& series : series_)
        for (const auto& point : series.points) {
            const double value = vertical ? point.y() : point.x();
            low = std::min(low, value);
            high = std::max(high, value);
        }
    if (vertical)
        for (const auto& rule : rules_) {
            low = std::min(low, rule.y);
            high = std::max(high, rule.y);
        }
    if (low > high)
        return {0, 1};
    return {low, high};
}

// A domain set on the axis is used as it is, even with its larger end first, which turns the axis
// round. Otherwise the data's range is widened to take in the outermost ticks: data from 12 to 87
// with ticks from 0 to 100 gives 0 to 100.
std::pair<double, double> LineChart::domain(const Axis& axis, bool vertical) const {
    if (axis.domain)
        return *axis.domain;
    auto [low, high] = dataRange(vertical);
    for (const auto& tick : axis.ticks) {
        low = std::min(low, tick.value);
        high = std::max(high, tick.value);
    }
    return {low, high};
}

// Depends on labels, badges and widget size but never on the scales, which call it themselves.
QRectF LineChart::plotRect() const {
    const QFontMetricsF metrics(labelFont());
    double labelWidth = 0;
    for (const auto& tick : y_.ticks)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(tick.label));
    const double left = labelWidth > 0 ? labelWidth + labelGap : edge;
    double right = edge;
    for (const auto& rule : rules_)
        if (!rule.badge.isEmpty())
            right = std::max(right, metrics.horizontalAdvance(rule.badge) + 14);
    const double bottom = x_.ticks.empty() ? edge : xLabelHeight;
    // The 8 pixels at the top hold the upper half of a 16 high label on the topmost tick. The
    // minimum of 1 keeps the size positive when the widget is smaller than its margins.
    return QRectF(left, edge + 4, std::max(1.0, width() - left - right),
                  std::max(1.0, height() - bottom - edge - 4));
}

LinearScale LineChart::xScale() const {
    const QRectF plot = plotRect();
    const auto [from, to] = domain(x_, false);
    return {from, to, plot.left(), plot.right()};
}

LinearScale LineChart::yScale() const {
    const QRectF plot = plotRect();
    const auto [bottom, top] = domain(y_, true);
    // Pixels grow downwards, so the domain's first value goes to the plot's bottom and larger
    // values rise.
    return {bottom, top, plot.bottom(), plot.top()};
}

// The order is the stacking: grid lowest, hover box on top. The steps share one painter and leave
// pen, brush and font changed, so each has to set what it uses.
void LineChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& colors = paletteFor(*this);
    paintGrid(painter, colors);
    paintSeries(painter, colors);
    paintRules(painter, colors);
    paintHover(painter, colors);
}

void LineChart::paintGrid(QPainter& painter, const DesignTokens::Palette& colors) const {
    const QRectF plot = plotRect();
    const LinearScale xs = xScale();
    const LinearScale ys = yScale();
    painter.setFont(labelFont());
    const QFontMetricsF metrics(painter.font());
    for (const auto& tick : y_.ticks) {
        const double y = ys.map(tick.value);
        if (y_.grid) {
            painter.setPen(QPen(colors.border.qcolor(), 1));
            painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        }
        if (!tick.label.isEmpty()) {
            painter.setPen(colors.textFaint.qcolor());
            painter.drawText(QRectF(0, y - 8, plot.left() - labelGap, 16), Qt::AlignRight | Qt::AlignVCenter,
                             tick.label);
        }
    }
    for (const auto& tick : x_.ticks) {
        const double x = xs.map(tick.value);
        if (x_.grid) {
            painter.setPen(QPen(colors.border.qcolor(), 1));
            painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        }
        if (!tick.label.isEmpty()) {
            painter.setPen(colors.textFaint.qcolor());
            const double width = metrics.horizontalAdvance(tick.label);
            // Keeps the outer labels inside the widget: one 40 wide centred on 395 in a width of
            // 400 would start at 375 and is moved to 360. The inner maximum is for a label wider
            // than the widget, as std::clamp needs its upper bound not below the lower.
            const double left = std::clamp(x - width / 2, 0.0, std::max(0.0, this->width() - width));
            painter.drawText(QRectF(left, plot.bottom() + 2, width + 1, xLabelHeight - 2),
                             Qt::AlignLeft | Qt::AlignVCenter, tick.label);
        }
    }
}

void LineChart::paintSeries(QPainter& painter, const DesignTokens::Palette& colors) const {
    const QRectF plot = plotRect();
    const LinearScale xs = xScale();
    const LinearScale ys = yScale();
    for (const auto& series : series_) {
        if (series.points.empty())
            continue;
        // The series names a palette member, not a colour, so it is resolved against the current
        // palette at each paint.
        const QColor color = (colors.*series.color).qcolor();
        const auto points = mapped(series.points, xs, ys);
        // Filled before the line is drawn, so the line lies over the edge of the area; a single
        // point spans no area.
        if (series.area && points.size() > 1)
            fillMonotoneArea(painter, points, color, plot.top(), plot.bottom(), 0.28, 0.02);
        // The marks of the series before leave a solid brush, which would fill this curve.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(color, series.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(monotoneCurve(points));
        if (series.marks) {
            // Marks are sized by area, so the radius follows from area = pi * r * r: an area of 50
            // gives about 4.
            const double radius = std::sqrt(series.markArea / M_PI);
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            for (const auto& point : points)
                painter.drawEllipse(point, radius, radius);
        }
    }
}

void LineChart::paintRules(QPainter& painter, const DesignTokens::Palette& colors) const {
    const QRectF plot = plotRect();
    const LinearScale ys = yScale();
    painter.setFont(designFont(labelPoints, QFont::DemiBold));
    const QFontMetricsF metrics(painter.font());
    for (const auto& rule : rules_) {
        const QColor color = (colors.*rule.color).qcolor();
        const double y = ys.map(rule.y);
        painter.setPen(QPen(color, 1, rule.dashed ? Qt::DashLine : Qt::SolidLine));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        if (rule.badge.isEmpty())
            continue;
        // Sits in the right margin that plotRect reserved, centred on the rule; a corner radius of
        // half its height gives round ends.
        const QRectF badge(plot.right() + 4, y - 8, metrics.horizontalAdvance(rule.badge) + 10, 16);
        QColor fill = color;
        fill.setAlphaF(0.15);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(badge, 8, 8);
        painter.setPen(color);
        painter.drawText(badge, Qt::AlignCenter, rule.badge);
    }
}

void LineChart::paintHover(QPainter& painter, const DesignTokens::Palette& colors) const {
    if (!hover_)
        return;
    // Relies on hoverAt having stored indices of existing points and on setSeries clearing them.
    const auto& series = series_[hover_->series];
    const QPointF at(xScale().map(series.points[hover_->point].x()),
                     yScale().map(series.points[hover_->point].y()));
    const QRectF plot = plotRect();
    painter.setPen(QPen(colors.borderStrong.qcolor(), 1));
    painter.drawLine(QPointF(at.x(), plot.top()), QPointF(at.x(), plot.bottom()));
    const QColor color = (colors.*series.color).qcolor();
    painter.setPen(QPen(colors.panel.qcolor(), 2));
    painter.setBrush(color);
    painter.drawEllipse(at, 4.5, 4.5);
    const QString text = hoverText();
    // Without a text the line and the dot remain and just the box is left out.
    if (text.isEmpty())
        return;
    painter.setFont(designFont(labelPoints + 1, QFont::Medium));
    const QFontMetricsF metrics(painter.font());
    // The flags ask for no word wrapping, so lines break only where the text itself breaks them.
    const QRectF textBox = metrics.boundingRect(QRectF(0, 0, 240, 200), Qt::AlignLeft, text);
    // The extra 16 and 10 are the padding of 8 and 5 on each side that the text rectangle takes
    // off again below.
    QRectF box(at.x() + 10, plot.top(), textBox.width() + 16, textBox.height() + 10);
    // Goes to the other side of the point when it would leave the widget: at x = 350 in a width of
    // 400, a box 100 wide would end at 460, so its right edge moves to 340.
    if (box.right() > width())
        box.moveRight(at.x() - 10);
    painter.setPen(QPen(colors.border.qcolor(), 1));
    painter.setBrush(colors.panel.qcolor());
    painter.drawRoundedRect(box, 6, 6);
    painter.setPen(colors.text.qcolor());
    painter.drawText(box.adjusted(8, 5, -8, -5), Qt::AlignLeft, text);
}

// Picks the point nearest in x over all series, ignoring the height of the mouse. On equal
// distance the earlier series or point stays, because the comparison is strict. A position outside
// the plot finds nothing and so clears the hover.
void LineChart::hoverAt(QPointF position) {
    std::optional<Hover> best;
    // The 8 pixels at each side make the first and last points easier to reach.
    if (plotRect().adjusted(-8, 0, 8, 0).contains(position)) {
        const LinearScale xs = xScale();
        double bestDistance = std::numeric_limits<double>::infinity();
        for (std::size_t s = 0; s < series_.size(); ++s)
            for (std::size_t p = 0; p < series_[s].points.size(); ++p) {
                const double distance = std::fabs(xs.map(series_[s].points[p].x()) - position.x());
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = Hover{s, p};
                }
            }
    }
    // Moves come in quick succession and mostly keep the same point, so a repaint is requested
    // only on a change.
    if (best != hover_) {
        hover_ = best;
        update();
    }
}

void LineChart::clearHover() {
    if (!hover_)
        return;
    hover_.reset();
    update();
}

// Empty without a hovered point or without a callback; the callback gets the series index first,
// then the point's index within it.
QString LineChart::hoverText() const {
    if (!hover_ || !hoverText_)
        return {};
    return hoverText_(hover_->series, hover_->point);
}

void LineChart::mouseMoveEvent(QMouseEvent* event) {
    hoverAt(event->position());
    // The base class ignores the event, so it still travels on to the parent widget.
    QWidget::mouseMoveEvent(event);
}

// No move event reports the mouse outside the widget, so without this the last marker would stay.
void LineChart::leaveEvent(QEvent* event) {
    clearHover();
    QWidget::leaveEvent(event);
}

}  // namespace vantrel::app::charts
