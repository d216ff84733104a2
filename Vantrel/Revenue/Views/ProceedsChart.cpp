/*
 * Builds the proceeds line and its axes in the constructor from the controller's daily series, and
 * paints bands, event badges and the hover card on an overlay above it. A pointer move goes from
 * the overlay to hoverAt, which turns the x position into a day and hands it to the dashboard; the
 * dashboard's hoverChanged signal then repaints the overlay, which reads that day back. Drawing,
 * hit testing and tooltips all take badge positions from badgeRect, so they agree on where a badge
 * lies.
 */
#include "Vantrel/Revenue/Views/ProceedsChart.hpp"

#include <algorithm>
#include <chrono>

#include <QHelpEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "Core/Foundation/LocaleFormat.hpp"
#include "Vantrel/Design/Charts/ChartTicks.hpp"
#include "Vantrel/Design/Charts/LineChart.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Revenue/RevenueChartRules.hpp"
#include "Vantrel/Revenue/RevenueController.hpp"
#include "Vantrel/Revenue/RevenueMoney.hpp"
#include "Vantrel/Revenue/Views/RevenueDashboard.hpp"
#include "Vantrel/Revenue/Views/RevenueWidgets.hpp"

namespace vantrel::app {

using Chart = RevenueChartRules;

namespace {

// The x axis runs in seconds since the epoch. timeOf goes the other way and drops any fraction
// finer than the clock's tick.
double secondsOf(TimePoint time) {
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

TimePoint timeOf(double seconds) {
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double>(seconds)));
}

constexpr double halfDay = 12 * 3600.0;

}  // namespace

class ProceedsChart::Overlay final : public QWidget {
public:
    // Without mouse tracking Qt sends moves only while a button is held, and plain hovering would
    // show nothing.
    explicit Overlay(ProceedsChart& chart) : QWidget(&chart), chart_(chart) { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        chart_.paintOverlay(painter);
    }
    bool event(QEvent* event) override {
        // Other events must go on to QWidget::event, which dispatches painting, moves and leaving
        // to the handlers of this class.
        if (event->type() != QEvent::ToolTip)
            return QWidget::event(event);
        chart_.showBadgeHelp(*static_cast<QHelpEvent*>(event), *this);
        return true;
    }
    void mouseMoveEvent(QMouseEvent* event) override { chart_.hoverAt(event->position()); }
    void leaveEvent(QEvent*) override { chart_.hoverAt(std::nullopt); }

private:
    ProceedsChart& chart_;
};

ProceedsChart::ProceedsChart(const RevenueController& controller, RevenueDashboard& dashboard,
                             QWidget* parent)
    : QWidget(parent), controller_(controller), dashboard_(dashboard) {
    setObjectName(QStringLiteral("proceedsChart"));
    setMinimumHeight(240);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    chart_ = new charts::LineChart(this);
    const auto& series = controller_.derived().dailySeries;
    std::vector<charts::LineChart::Series> lines;
    // A run is a pair of first and last index, both included. Each becomes a series of its own, so
    // nothing joins them across a gap: runs 0 to 4 and 6 to 9 leave day 5 open.
    for (const auto& [first, last] : Chart::publishedRuns(series)) {
        charts::LineChart::Series line;
        for (std::size_t i = first; i <= last; ++i)
            line.points.emplace_back(secondsOf(series[i].date), series[i].proceeds);
        line.area = true;
        line.marks = first == last;  // a lone day would draw nothing else
        lines.push_back(std::move(line));
    }
    chart_->setSeries(std::move(lines));
    const LocaleFormat locale;
    if (!series.empty()) {
        std::vector<charts::Tick> days;
        // The step must be at least 1 or the loop would not end. With a step of 7 and 30 days,
        // labels stand at indexes 0, 7, 14, 21 and 28.
        const auto step = std::size_t(Chart::dayAxisStep(controller_.range()));
        for (std::size_t i = 0; i < series.size(); i += step)
            days.push_back({secondsOf(series[i].date), qtext(Chart::dayLabel(series[i].date, locale))});
        chart_->setXAxis({days, dayDomain(), true});
        // Starting both at 0 keeps zero within the range: proceeds of 20 and 80 give 0 to 80, and
        // a day at -15 lowers the bottom to -15.
        double low = 0;
        double high = 0;
        for (const auto& point : series) {
            low = std::min(low, point.proceeds);
            high = std::max(high, point.proceeds);
        }
        // When the proceeds are all zero, low and high are both 0; the top then becomes 1, so the
        // ticks get a range with some height.
        const auto values = charts::moneyTicks(low, high > low ? high : low + 1, 4);
        const auto currency = controller_.selectedCurrency();
        chart_->setYAxis({charts::labelled(values,
                                           [currency](double value) {
                                               return std::isfinite(value)
                                                          ? qtext(RevenueMoney::compact(value, currency))
                                                          : QString();
                                           }),
                          charts::tickDomain(values, low, high), true});
    }
    // Created after chart_, so Qt stacks it above that sibling and it gets the pointer first.
    overlay_ = new Overlay(*this);
    overlay_->setObjectName(QStringLiteral("proceedsChartOverlay"));
    connect(&dashboard_, &RevenueDashboard::hoverChanged, overlay_, qOverload<>(&QWidget::update));
}

// Needs a non-empty series, because it reads the front and back; the constructor calls it inside
// that check. If the last day is the 30th and a shown event falls at noon, the end moves from that
// day's start to noon.
std::pair<double, double> ProceedsChart::dayDomain() const {
    const auto& series = controller_.derived().dailySeries;
    double first = secondsOf(series.front().date);
    double last = secondsOf(series.back().date);
    // The last day's events come after its start; the span reaches them, so their badges show.
    if (controller_.showEvents()) {
        for (const auto& event : controller_.events()) {
            first = std::min(first, secondsOf(event.date));
            last = std::max(last, secondsOf(event.date));
        }
    }
    return {first, last};
}

// Both children fill the same rectangle, so the overlay can use the line chart's plot and scales
// without translating positions.
void ProceedsChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    chart_->setGeometry(rect());
    overlay_->setGeometry(rect());
}

// Stores the series' own date, not the time under the pointer, because paintOverlay later finds
// the day by equality. A missing position, an empty series or an empty plot clears the day
// instead.
void ProceedsChart::hoverAt(std::optional<QPointF> position) {
    const auto& series = controller_.derived().dailySeries;
    const QRectF plot = chart_->plotRect();
    if (!position || series.empty() || plot.isEmpty()) {
        dashboard_.setHoverDate(std::nullopt);
        return;
    }
    const auto nearest = Chart::nearestDay(series, timeOf(chart_->xScale().invert(position->x())));
    dashboard_.setHoverDate(nearest ? std::optional(series[*nearest].date) : std::nullopt);
}

std::optional<QRectF> ProceedsChart::badgeRect(const RevenueEvent& event) const {
    const QRectF plot = chart_->plotRect();
    const double x = chart_->xScale().map(secondsOf(event.date));
    // One pixel of slack allows for rounding at the edges: in a plot from 40 to 580, x at 39.5
    // still gets a badge and 38 does not.
    if (plot.isEmpty() || x < plot.left() - 1 || x > plot.right() + 1)
        return std::nullopt;
    const auto& hovered = dashboard_.hoveredEvent();
    const double size = hovered && hovered->id == event.id ? 20 : 16;
    // At the plot's ends the badge moves inward rather than being cut by the chart's edge.
    const double centre = std::clamp(x, size / 2, std::max(size / 2, width() - size / 2));
    // In a chart 600 wide, a badge of 16 at x 3 is centred at 8. The inner std::max keeps the
    // clamp's upper bound from dropping below its lower one in a very narrow chart, which
    // std::clamp does not allow.
    return QRectF(centre - size / 2, std::max(0.0, plot.top() - size - 4), size, size);
}

const RevenueEvent* ProceedsChart::eventAt(QPointF position) const {
    if (!controller_.showEvents() || controller_.derived().dailySeries.empty())
        return nullptr;
    const auto& events = controller_.events();
    // The last drawn lies on top.
    for (auto event = events.rbegin(); event != events.rend(); ++event) {
        const auto badge = badgeRect(*event);
        // The hit area is the drawn circle, so the corners of the badge's rectangle do not count.
        if (badge && QLineF(badge->center(), position).length() <= badge->width() / 2)
            return &*event;
    }
    return nullptr;
}

// eventAt returns an event only when its badgeRect has a value, so reading that rectangle again
// holds. Converting from plain text makes characters such as < show as written and keeps line
// breaks; the rectangle lets Qt hide the tooltip once the pointer leaves the badge.
void ProceedsChart::showBadgeHelp(const QHelpEvent& help, QWidget& overlay) {
    if (const auto* event = eventAt(help.pos()))
        QToolTip::showText(help.globalPos(),
                           Qt::convertFromPlainText(qtext(Chart::markerHelp(*event)), Qt::WhiteSpacePre),
                           &overlay, badgeRect(*event)->toAlignedRect());
    else
        QToolTip::hideText();
}

void ProceedsChart::paintOverlay(QPainter& painter) {
    const auto& series = controller_.derived().dailySeries;
    const auto& days = controller_.dayResults().days;
    const QRectF plot = chart_->plotRect();
    // Cleared before the early returns, so tooltipRect() is empty after a paint that draws no
    // card.
    tooltipRect_ = {};
    if (series.empty() || plot.isEmpty())
        return;
    const auto xs = chart_->xScale();
    const auto ys = chart_->yScale();
    // The pixels that 24 hours take. If that is 20, the band of a day at x 100 runs from 90 to
    // 110, while a day on the plot's left edge at 40 gets 40 to 50. A lone day may fill the whole
    // plot.
    const double dayWidth = series.size() > 1 ? std::fabs(xs.map(halfDay * 2) - xs.map(0)) : plot.width();
    // Bands over the days without a published report.
    for (std::size_t i = 0; i < series.size(); ++i) {
        if (series[i].published)
            continue;
        // Results are matched to the series by index; a day past the end of the results counts as
        // not failed and gets the warning tint.
        const bool failed = i < days.size() && days[i].status.kind() == Chart::DayStatus::Kind::failed;
        const double x = xs.map(secondsOf(series[i].date));
        const QRectF band(std::max(plot.left(), x - dayWidth / 2), plot.top(),
                          std::min(plot.right(), x + dayWidth / 2) - std::max(plot.left(), x - dayWidth / 2),
                          plot.height());
        painter.fillRect(band, tintColor(*this, failed ? RevenueTint::danger : RevenueTint::warning, 0.10));
    }
    // The events.
    if (controller_.showEvents()) {
        const auto& hovered = dashboard_.hoveredEvent();
        for (const auto& event : controller_.events()) {
            const auto badge = badgeRect(event);
            if (!badge)
                continue;
            const double x = xs.map(secondsOf(event.date));
            const QColor color = tintColor(*this, Chart::kindTint(event.kind));
            QColor rule = color;
            rule.setAlphaF(0.55);
            painter.setPen(QPen(rule, hovered && hovered->id == event.id ? 2 : 1));
            painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
            painter.setPen(QPen(Qt::white, 1));
            painter.setBrush(color);
            painter.drawEllipse(*badge);
            paintSymbol(painter, badge->adjusted(4, 4, -4, -4), Chart::kindSymbol(event.kind), Qt::white);
        }
    }
    // The day under inspection.
    const auto& hoverDate = dashboard_.hoverDate();
    if (!hoverDate)
        return;
    std::optional<std::size_t> index;
    for (std::size_t i = 0; i < series.size() && !index; ++i)
        if (series[i].date == *hoverDate)
            index = i;
    if (!index)
        return;
    const auto& point = series[*index];
    const double x = xs.map(secondsOf(point.date));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tintColor(*this, RevenueTint::primary, 0.22));
    painter.drawRect(QRectF(x - 0.5, plot.top(), 1, plot.height()));
    // The line has no point on an unpublished day, so a dot there would mark nothing.
    if (point.published) {
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(tintColor(*this, RevenueTint::accent));
        painter.drawEllipse(QPointF(x, ys.map(point.proceeds)), 4.5, 4.5);
    }
    const auto status = *index < days.size() ? days[*index].status : Chart::DayStatus::ok();
    const auto tip = Chart::tooltip(point, status, controller_.selectedCurrency(), LocaleFormat());
    // The order matters below: index 0 is the date in bold, 1 and 2 are the figures with a symbol,
    // and 3, when present, is the status without one.
    QStringList lines{qtext(tip.date), qtext(tip.proceeds), qtext(tip.units)};
    const QFont mono = designFont(captionPoints, QFont::Normal, FontDesign::monospaced);
    const QFontMetricsF monoMetrics(mono);
    if (tip.status)  // Apple's reasons run long; the card keeps to the chart
        lines << monoMetrics.elidedText(qtext(*tip.status), Qt::ElideRight, 320);
    const QFont bold = designFont(captionPoints, QFont::DemiBold);
    const QFontMetricsF boldMetrics(bold);
    double textWidth = boldMetrics.horizontalAdvance(lines[0]);
    // The extra 16 makes room for the symbol. A figure 104 wide counts as 120, which gives a card
    // of 136 once the side padding is added.
    for (int i = 1; i < lines.size(); ++i)
        textWidth = std::max(textWidth, monoMetrics.horizontalAdvance(lines[i]) + (i < 3 ? 16 : 0));
    const double lineHeight = monoMetrics.height() + 4;
    const QSizeF measured(textWidth + 16, lineHeight * lines.size() + 12);
    if (measured != tooltipSize_)
        tooltipSize_ = measured;
    const double left = Chart::tooltipX(plot.left(), x, tooltipSize_.width(), width());
    tooltipRect_ = QRectF(QPointF(left, plot.top() + 8), measured);
    QPainterPath card;
    card.addRoundedRect(tooltipRect_, 8, 8);
    painter.fillPath(card, paletteFor(*this).panel.qcolor());
    painter.setPen(QPen(paletteFor(*this).border.withOpacity(0.6).qcolor(), 0.5));
    painter.drawPath(card);
    double y = tooltipRect_.top() + 8;
    painter.setFont(bold);
    painter.setPen(paletteFor(*this).text.qcolor());
    painter.drawText(QPointF(tooltipRect_.left() + 8, y + boldMetrics.ascent()), lines[0]);
    const char* symbols[] = {"creditcard", "arrow.down.circle"};
    const RevenueTint tints[] = {RevenueTint::accent, RevenueTint::info};
    painter.setFont(mono);
    for (int i = 1; i < lines.size(); ++i) {
        // Moves down before drawing, since the date took the first row: with a line height of 18,
        // rows start 8, 26 and 44 below the card's top.
        y += lineHeight;
        double textLeft = tooltipRect_.left() + 8;
        if (i < 3) {
            paintSymbol(painter, QRectF(textLeft, y + 1, 10, 10), symbols[i - 1],
                        tintColor(*this, tints[i - 1]));
            textLeft += 16;
        }
        painter.setPen(i < 3 ? paletteFor(*this).text.qcolor()
                             : tintColor(*this, status.kind() == Chart::DayStatus::Kind::failed
                                                    ? RevenueTint::danger
                                                    : RevenueTint::warning));
        painter.drawText(QPointF(textLeft, y + monoMetrics.ascent()), lines[i]);
    }
}

}  // namespace vantrel::app
