// Vantrel/Generator/Views/VariantChip.cpp
#include "Vantrel/Generator/Views/VariantChip.hpp"

#include <QPainter>
#include <QPainterPath>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Symbols.hpp"

namespace vantrel::app {

namespace {

constexpr int horizontalInset = 10;
constexpr int verticalInset = 5;
constexpr int spacing = 6;
constexpr int symbolSide = 12;

}  // namespace

VariantChip::VariantChip(const QString& symbol, const QString& text, QWidget* parent)
    : QPushButton(text, parent), symbol_(symbol) {
    setCheckable(true);
    // Keeps Return in a dialog from pressing a chip that has no part in it.
    setAutoDefault(false);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);  // a click rebuilds the row; focus stays where the user left it
    setFont(designFont(calloutPoints, QFont::Normal, FontDesign::monospaced));
}

void VariantChip::markProblem(const QString& problem) {
    hasProblem_ = true;
    setToolTip(problem);
    setAccessibleDescription(problem);
    // Only the symbol's colour changes, so a repaint is enough and the size stays valid.
    update();
}

// Uses the same insets and symbol side as paintEvent(), so the two must change together. A text 40
// wide and 17 high gives 10 + 10 + 12 + 6 + 40 = 78 by 5 + 5 + 17 = 27. minimumSizeHint() returns
// this too, so a layout does not squeeze the text.
QSize VariantChip::sizeHint() const {
    const QFontMetrics metrics(font());
    const int width = horizontalInset * 2 + symbolSide + spacing + metrics.horizontalAdvance(text());
    const int height = verticalInset * 2 + std::max(symbolSide, metrics.height());
    return {width, height};
}

void VariantChip::paintEvent(QPaintEvent*) {
    const auto& tokens = paletteFor(*this);
    const bool active = isChecked();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side puts the one-pixel outline on pixel centres, so it is sharp and
    // not cut at the widget's edge. The radius of half the height turns the ends into semicircles.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = capsule.height() / 2;
    painter.setPen(QPen((active ? tokens.ship.withOpacity(0.6) : tokens.text.withOpacity(0.12)).qcolor(), 1));
    painter.setBrush((active ? tokens.ship.withOpacity(0.18) : tokens.text.withOpacity(0.04)).qcolor());
    painter.drawRoundedRect(capsule, radius, radius);

    const QColor ink = (active ? tokens.text : tokens.textDim).qcolor();
    const double ratio = devicePixelRatioF();
    // A problem colours the symbol alone; the text still tells active from inactive.
    const QColor glyphInk = hasProblem_ ? tokens.warning.qcolor() : ink;
    // Rendered at device pixels, 24 by 24 at a ratio of 2, and drawn at 12 by 12.
    QImage glyph = renderSymbol(symbol_.toStdString(), QSize(symbolSide, symbolSide) * ratio, glyphInk);
    glyph.setDevicePixelRatio(ratio);
    const int symbolTop = (height() - symbolSide) / 2;
    painter.drawImage(QPoint(horizontalInset, symbolTop), glyph);
    painter.setPen(ink);
    painter.setFont(font());
    const QRect label(horizontalInset + symbolSide + spacing, 0, width(), height());
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace vantrel::app
