// Vantrel/Revenue/Views/RevenueSparkline.hpp
//
// The trend lines of the KPI tiles and the funnel steps: the kit's sparkline over the values by
// position or by day, with the event days as dashed hairlines across it.
//
// Thread-safety: GUI thread only.
#pragma once

#include <vector>

#include <QWidget>

#include "Core/Foundation/Time.hpp"
#include "Vantrel/Revenue/RevenueTabRules.hpp"

namespace vantrel::app {

namespace charts {
class Sparkline;
}

class RevenueSparkline : public QWidget {
    Q_OBJECT
public:
    // Values by position.
    RevenueSparkline(const std::vector<double>& values, RevenueTint tint, int height,
                     QWidget* parent = nullptr);
    // Values by day, with the event days marked.
    RevenueSparkline(const std::vector<std::pair<TimePoint, double>>& values,
                     const std::vector<TimePoint>& eventDays, RevenueTint tint, int height,
                     QWidget* parent = nullptr);

    charts::Sparkline* sparkline() const { return line_; }
    std::size_t eventRuleCount() const { return eventSeconds_.size(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setUp(std::vector<QPointF> points, RevenueTint tint, int height);

    charts::Sparkline* line_;
    std::vector<double> eventSeconds_;
    QWidget* rules_ = nullptr;
};

}  // namespace vantrel::app
