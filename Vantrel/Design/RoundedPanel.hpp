// Vantrel/Design/RoundedPanel.hpp
//
// A rounded rectangle behind its children: filled with a palette colour at an opacity and, when
// given, outlined with another at its own opacity and line width. The colours are read from the
// palette in force whenever it paints, so the panel follows the colour scheme. Setters repaint.
//
// Thread-safety: main thread only.
#pragma once

#include <optional>

#include <QWidget>

#include "Vantrel/Design/DesignTokens.hpp"

namespace vantrel::app {

class RoundedPanel : public QWidget {
    Q_OBJECT
public:
    struct Outline {
        DesignTokens::ColorRole role;
        double opacity = 1;
        double width = 1;
    };

    RoundedPanel(DesignTokens::ColorRole fill, double fillOpacity, std::optional<Outline> outline,
                 double radius, QWidget* parent = nullptr);

    void setFill(DesignTokens::ColorRole fill, double opacity);
    void setOutline(std::optional<Outline> outline);
    DesignTokens::ColorRole fillRole() const { return fill_; }
    double fillOpacity() const { return fillOpacity_; }
    const std::optional<Outline>& outline() const { return outline_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DesignTokens::ColorRole fill_;
    double fillOpacity_;
    std::optional<Outline> outline_;
    double radius_;
};

}  // namespace vantrel::app
