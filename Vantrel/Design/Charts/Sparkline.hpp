// Vantrel/Design/Charts/Sparkline.hpp
//
// A small chart without axes: one series drawn with the monotone curve over a gradient area, scaled
// to fill the widget. An optional domain keeps several sparklines on one scale; (bottom, top) as in
// LineChart, so (largest, 1) draws ranks with #1 at the top.
//
// Thread-safety: GUI thread only.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QPointF>
#include <QWidget>

#include "Vantrel/Design/DesignTokens.hpp"

namespace vantrel::app::charts {

class Sparkline : public QWidget {
    Q_OBJECT
public:
    explicit Sparkline(QWidget* parent = nullptr);

    void setPoints(std::vector<QPointF> points);
    void setColor(DesignTokens::ColorRole color);
    void setArea(bool area);
    void setDomain(std::optional<std::pair<double, double>> domain);
    const std::vector<QPointF>& points() const { return points_; }
    // Where the points are drawn in the widget.
    std::vector<QPointF> drawnPoints() const;

    QSize sizeHint() const override { return {96, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QPointF> points_;
    DesignTokens::ColorRole color_ = &DesignTokens::Palette::ship;
    bool area_ = true;
    std::optional<std::pair<double, double>> domain_;
};

}  // namespace vantrel::app::charts
