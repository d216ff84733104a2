// Vantrel/Revenue/Views/ProceedsChart.hpp
//
// The daily proceeds of the revenue window on the kit's line chart: the line breaks at each day whose
// report is not published or failed, and a band marks that day; the window's events stand as rules
// with a badge of their kind when shown; hovering finds the nearest day and shows its guide, dot and
// card, placed so it stays inside the chart; the help event over a badge names the event. The day under
// inspection and the event pointed at in the events list belong to the dashboard, which the chart reads and
// writes.
//
// Thread-safety: GUI thread only.
#pragma once

#include <optional>
#include <utility>

#include <QWidget>

class QHelpEvent;

namespace vantrel::app {

namespace charts {
class LineChart;
}
class RevenueController;
class RevenueDashboard;
struct RevenueEvent;

class ProceedsChart : public QWidget {
    Q_OBJECT
public:
    ProceedsChart(const RevenueController& controller, RevenueDashboard& dashboard,
                  QWidget* parent = nullptr);

    charts::LineChart* lineChart() const { return chart_; }
    // The pointer at `position` in the chart's own coordinates; none when it left.
    void hoverAt(std::optional<QPointF> position);
    // The hover card's rectangle as last drawn, empty when none shows.
    QRectF tooltipRect() const { return tooltipRect_; }
    // The badge of an event, in the chart's coordinates; none when its moment falls outside the plot.
    std::optional<QRectF> badgeRect(const RevenueEvent& event) const;
    QSize sizeHint() const override { return {600, 240}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Overlay;
    void paintOverlay(QPainter& painter);
    // The day axis's span in seconds: the series' days and the events shown.
    std::pair<double, double> dayDomain() const;
    const RevenueEvent* eventAt(QPointF position) const;
    void showBadgeHelp(const QHelpEvent& help, QWidget& overlay);

    const RevenueController& controller_;
    RevenueDashboard& dashboard_;
    charts::LineChart* chart_;
    QWidget* overlay_;
    QRectF tooltipRect_;
    QSizeF tooltipSize_{160, 64};
};

}  // namespace vantrel::app
