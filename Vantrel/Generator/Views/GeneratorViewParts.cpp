// Vantrel/Generator/Views/GeneratorViewParts.cpp
#include "Vantrel/Generator/Views/GeneratorViewParts.hpp"

#include <QPixmap>

#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Symbols.hpp"

namespace vantrel::app::GeneratorViewParts {

namespace {

constexpr double captionPoints = 10.5;
constexpr double titlePoints = 16;

// Works on a copy of the label's palette and replaces only the text role, so its other colours
// stay as they were.
void secondaryColour(QLabel& label) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, paletteFor(label).textDim.qcolor());
    label.setPalette(palette);
}

}  // namespace

QLabel* sectionLabel(const QString& text, double tracking, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    auto font = designFont(captionPoints, QFont::Bold);
    // Absolute spacing adds `tracking` as a fixed distance between letters, not as a percentage of
    // their width.
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    label->setFont(font);
    secondaryColour(*label);
    return label;
}

QLabel* panelTitle(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(designFont(titlePoints, QFont::DemiBold));
    return label;
}

QLabel* secondaryLabel(const QString& text, double points, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(designFont(points));
    secondaryColour(*label);
    return label;
}

QLabel* symbolImage(const QString& symbol, double points, DesignTokens::ColorRole color, QWidget* parent) {
    auto* label = new QLabel(parent);
    // The box is 1.3 times the point size, cut to whole pixels: 16 points give 20.8, so 20.
    const int side = static_cast<int>(points * 1.3);
    const double ratio = label->devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(
        renderSymbol(symbol.toStdString(), QSize(side, side) * ratio, (paletteFor(*label).*color).qcolor()));
    // The image is drawn in device pixels, 40 × 40 for a side of 20 at ratio 2. Without the ratio
    // the label would take it as 40 logical pixels and cut it off at its fixed size.
    pixmap.setDevicePixelRatio(ratio);
    label->setPixmap(pixmap);
    label->setFixedSize(side, side);
    return label;
}

QFrame* divider(Qt::Orientation orientation, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

QPushButton* labelledButton(const QString& text, const QString& symbol, QWidget* parent) {
    auto* button = new QPushButton(symbolIcon(symbol), text, parent);
    // Push buttons in a QDialog are auto-default, so one with focus would take Return from the
    // dialog's chosen default button.
    button->setAutoDefault(false);
    return button;
}

}  // namespace vantrel::app::GeneratorViewParts
