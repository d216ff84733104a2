// Vantrel/Design/Charts/LineChart.hpp
//
// A painted line chart: one or more series drawn with the monotone curve (optionally over a gradient
// area and with point marks), labelled marks on the leading and bottom edges with grid lines and no
// ticks, horizontal rules with a badge at their trailing end, and a hover read-out (the nearest point
// by x, its guide line and the text the owner gives for it). Everything is in data units: the owner
// chooses the marks (ChartTicks) and, when it wants one, the domain.
//
// The y domain is given bottom first: a rank axis passes (largest, 1) so #1 is at the top. Without a
// domain an axis spans its marks and the data. Colours are palette roles, so the chart follows the
// colour scheme.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QPointF>
#include <QWidget>

#include "Vantrel/Design/Charts/ChartScale.hpp"
#include "Vantrel/Design/Charts/ChartTicks.hpp"
#include "Vantrel/Design/DesignTokens.hpp"

namespace vantrel::app::charts {

class LineChart : public QWidget {
    Q_OBJECT
public:
    struct Series {
        std::vector<QPointF> points;  // ascending x
        DesignTokens::ColorRole color = &DesignTokens::Palette::ship;
        bool area = false;
        bool marks = true;
        double markArea = 40;  // square points
        double lineWidth = 2;
    };
    struct Axis {
        std::vector<Tick> ticks;
        // (bottom, top) for y, (left, right) for x.
        std::optional<std::pair<double, double>> domain;
        bool grid = true;
    };
    struct Rule {
        double y = 0;
        QString badge;
        DesignTokens::ColorRole color = &DesignTokens::Palette::textDim;
        bool dashed = true;
    };
    // The read-out of one point: (series index, point index).
    using HoverText = std::function<QString(std::size_t series, std::size_t point)>;
    struct Hover {
        std::size_t series = 0;
        std::size_t point = 0;
        friend bool operator==(const Hover&, const Hover&) = default;
    };

    explicit LineChart(QWidget* parent = nullptr);

    void setSeries(std::vector<Series> series);
    void setXAxis(Axis axis);
    void setYAxis(Axis axis);
    void setRules(std::vector<Rule> rules);
    void setHoverText(HoverText text);
    const std::vector<Series>& series() const { return series_; }
    const Axis& xAxis() const { return x_; }
    const Axis& yAxis() const { return y_; }

    QRectF plotRect() const;
    LinearScale xScale() const;
    LinearScale yScale() const;

    // The point nearest to `position` by x, across the series; none off the plot.
    void hoverAt(QPointF position);
    void clearHover();
    const std::optional<Hover>& hovered() const { return hover_; }
    QString hoverText() const;

    QSize sizeHint() const override { return {480, 180}; }
    QSize minimumSizeHint() const override { return {120, 80}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::pair<double, double> dataRange(bool vertical) const;
    std::pair<double, double> domain(const Axis& axis, bool vertical) const;
    void paintGrid(QPainter& painter, const DesignTokens::Palette& colors) const;
    void paintSeries(QPainter& painter, const DesignTokens::Palette& colors) const;
    void paintRules(QPainter& painter, const DesignTokens::Palette& colors) const;
    void paintHover(QPainter& painter, const DesignTokens::Palette& colors) const;

    std::vector<Series> series_;
    Axis x_;
    Axis y_;
    std::vector<Rule> rules_;
    HoverText hoverText_;
    std::optional<Hover> hover_;
};

}  // namespace vantrel::app::charts
