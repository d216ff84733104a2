// Vantrel/Home/Views/Sparkline.hpp
//
// A small trend chart over the space it is given: a filled area at 14 % opacity, the line at 1.5
// points with round ends, and a 5-point dot on the last value, all in one palette colour of the scheme
// in force. No values draw
// nothing; one value draws only the dot at the left edge.
//
// Thread-safety: GUI thread only.
#pragma once

#include <vector>

#include <QWidget>

#include "Vantrel/Design/DesignTokens.hpp"

namespace vantrel::app {

class Sparkline : public QWidget {
    Q_OBJECT
public:
    Sparkline(std::vector<double> values, DesignTokens::ColorRole color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<double> values_;
    DesignTokens::ColorRole color_;
};

}  // namespace vantrel::app
