/*
 * Turns a series of values into points for a charts::Sparkline child and, for series by day, lays
 * a transparent widget over it that draws the event days. Both constructors end in setUp, which
 * creates the line; the overlay reads its scale back from that line at each paint, so the two must
 * share one geometry, which resizeEvent keeps.
 */
#include "Vantrel/Revenue/Views/RevenueSparkline.hpp"

#include <chrono>

#include <QPainter>

#include "Vantrel/Design/Charts/Sparkline.hpp"
#include "Vantrel/Revenue/Views/RevenueWidgets.hpp"

namespace vantrel::app {

namespace {

// Fractional seconds since the clock's epoch serve as x, so days keep their true spacing: a
// missing day leaves a step of 172800 instead of 86400.
double secondsOf(TimePoint time) {
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

// The event hairlines, over the line and through to the pointer below.
class EventRules final : public QWidget {
public:
    // Holds references to the line and the seconds, both owned by the RevenueSparkline that is its
    // parent, and reads them only while painting.
    EventRules(const charts::Sparkline& line, const std::vector<double>& seconds, QWidget* parent)
        : QWidget(parent), line_(line), seconds_(seconds) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto drawn = line_.drawnPoints();
        const auto& points = line_.points();
        // The size test comes first, so back() and front() are not reached with too few drawn
        // points; equal end values would divide by zero below.
        if (drawn.size() < 2 || points.back().x() == points.front().x())
            return;
        QPainter painter(this);
        QPen pen(tintColor(*this, RevenueTint::primary, 0.25), 0.5, Qt::CustomDashLine);
        pen.setDashPattern({4, 4});  // 2 on, 2 off at half a point
        painter.setPen(pen);
        // Pixels per second. Ten days (864000 s) drawn from x 2 to 202 put an event 432000 s after
        // the first point at 2 + 100 = 102.
        const double scale =
            (drawn.back().x() - drawn.front().x()) / (points.back().x() - points.front().x());
        for (const double second : seconds_) {
            const double x = drawn.front().x() + (second - points.front().x()) * scale;
            painter.drawLine(QPointF(x, 0), QPointF(x, height()));
        }
    }

private:
    const charts::Sparkline& line_;
    const std::vector<double>& seconds_;
};

}  // namespace

RevenueSparkline::RevenueSparkline(const std::vector<double>& values, RevenueTint tint, int height,
                                   QWidget* parent)
    : QWidget(parent) {
    std::vector<QPointF> points;
    for (std::size_t i = 0; i < values.size(); ++i)
        points.emplace_back(double(i), values[i]);
    setUp(std::move(points), tint, height);
}

RevenueSparkline::RevenueSparkline(const std::vector<std::pair<TimePoint, double>>& values,
                                   const std::vector<TimePoint>& eventDays, RevenueTint tint, int height,
                                   QWidget* parent)
    : QWidget(parent) {
    std::vector<QPointF> points;
    for (const auto& [day, value] : values)
        points.emplace_back(secondsOf(day), value);
    for (const TimePoint day : eventDays)
        eventSeconds_.push_back(secondsOf(day));
    setUp(std::move(points), tint, height);
    // Made after setUp, which sets line_, and so stacked above the line as the later sibling.
    rules_ = new EventRules(*line_, eventSeconds_, this);
}

void RevenueSparkline::setUp(std::vector<QPointF> points, RevenueTint tint, int height) {
    // Comes before setFixedHeight because resizeEvent uses line_ without a check.
    line_ = new charts::Sparkline(this);
    line_->setPoints(std::move(points));
    line_->setColor(tintRole(tint));
    line_->setArea(true);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RevenueSparkline::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    line_->setGeometry(rect());
    // Null for values by position, which have no event days.
    if (rules_)
        rules_->setGeometry(rect());
}

}  // namespace vantrel::app
