// Vantrel/Generator/Views/ColorWell.cpp
#include "Vantrel/Generator/Views/ColorWell.hpp"

#include <QColorDialog>
#include <QPainter>
#include <QPainterPath>

#include "Vantrel/Design/DesignTokens.hpp"

namespace vantrel::app {

namespace {

QColor qcolor(const HexColor& color) {
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue), static_cast<float>(color.alpha));
}

}  // namespace

ColorWell::ColorWell(ValueBinding<HexColor> binding, QWidget* parent)
    : QToolButton(parent), binding_(std::move(binding)) {
    setFixedSize(60, 24);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, &ColorWell::choose);
    refresh();
}

// Repaints only when the bound colour differs from the one last shown. shown_ starts as an invalid
// QColor, so the constructor's call fills in the swatch and its tooltip.
void ColorWell::refresh() {
    const auto colour = qcolor(binding_.get());
    if (colour != shown_) {
        shown_ = colour;
        setToolTip(colour.name(QColor::HexRgb).toUpper());
        update();
    }
}

ColorWell::Chooser& ColorWell::chooser() {
    // One function shared by every well; since it is returned by reference, assigning to it
    // changes what all wells open.
    static Chooser dialog = [](const QColor& initial, QWidget* parent) -> std::optional<QColor> {
        const auto picked = QColorDialog::getColor(initial, parent);
        // getColor returns an invalid colour on cancel; as an empty optional it makes choose()
        // leave the binding alone.
        if (!picked.isValid())
            return std::nullopt;
        return picked;
    };
    return dialog;
}

void ColorWell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so the 1 px outline runs through pixel centres: 60 × 24 gives
    // edges at 0.5 and 59.5 across.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 5, 5);
    painter.fillPath(shape, shown_);
    painter.setPen(QPen(paletteFor(*this).borderStrong.qcolor(), 1));
    painter.drawPath(shape);
}

void ColorWell::choose() {
    const auto picked = chooser()(shown_, this);
    if (!picked)
        return;
    binding_.set(HexColor{picked->redF(), picked->greenF(), picked->blueF(), 1});
    // Reads back through the binding, so the swatch shows the stored colour, not the picked one.
    refresh();
}

}  // namespace vantrel::app
