// Vantrel/Metadata/Views/KeywordChip.cpp
#include "Vantrel/Metadata/Views/KeywordChip.hpp"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Symbols.hpp"

namespace vantrel::app {

namespace {

// sizeHint, badgeRect and paintEvent all add these up in the same order: padding, symbol, gap,
// term, gap, badge. A change in one of the three must be made in the others, or the drawing no
// longer fits the space reserved.
constexpr double symbolSize = 10;
constexpr double padX = 7;
constexpr double padY = 3;
constexpr double gap = 3;

QFont termFont() {
    return designFont(11, QFont::Normal, FontDesign::monospaced);
}

QFont badgeFont() {
    return designFont(10, QFont::Bold, FontDesign::monospaced);
}

QString termText(const KeywordCoverage::Chip& chip) {
    return QString::fromStdString(chip.term);
}

}  // namespace

KeywordChip::KeywordChip(KeywordCoverage::Chip chip, QWidget* parent)
    : QWidget(parent), chip_(std::move(chip)) {
    // Keeps the chip at its sizeHint, so a layout neither stretches nor squeezes the capsule.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The term is only painted, so assistive tools can read it just through this name.
    setAccessibleName(termText(chip_));
}

QString KeywordChip::badgeHelpText() {
    return QStringLiteral("Appears in first 170 chars — the section Apple weights heaviest in search.");
}

// The badge's box in widget coordinates, empty when there is no badge. Painting and the tooltip
// both use it, so they agree on the place. A term 40 wide puts the left edge at 7 + 10 + 3 + 40 +
// 3 = 63.
QRect KeywordChip::badgeRect() const {
    if (!chip_.aboveTheFold)
        return {};
    const QFontMetricsF term(termFont());
    const QFontMetricsF badge(badgeFont());
    const double x = padX + symbolSize + gap + term.horizontalAdvance(termText(chip_)) + gap;
    const double w = badge.horizontalAdvance(QStringLiteral("ATF")) + 8;
    const double h = badge.height() + 1;
    return QRectF(x, (height() - h) / 2, w, h).toAlignedRect();
}

QSize KeywordChip::sizeHint() const {
    const QFontMetricsF term(termFont());
    double width = padX * 2 + symbolSize + gap + term.horizontalAdvance(termText(chip_));
    double height = term.height();
    if (chip_.aboveTheFold) {
        const QFontMetricsF badge(badgeFont());
        width += gap + badge.horizontalAdvance(QStringLiteral("ATF")) + 8;
        height = std::max(height, badge.height() + 1);
    }
    // toSize rounds to the nearest pixel and could cut the width: 80.4 becomes 80, and the extra
    // pixel makes it 81.
    return QSizeF(width, height + padY * 2).toSize() + QSize(1, 0);
}

// Only the badge has a tooltip; anywhere else on the chip an open one is hidden. Returning true
// ends the event here.
bool KeywordChip::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (chip_.aboveTheFold && badgeRect().contains(help->pos()))
            QToolTip::showText(help->globalPos(), badgeHelpText(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void KeywordChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& palette = paletteFor(*this);
    const TokenColor green = palette.success;
    const TokenColor gray{142, 142, 147, 1};
    const TokenColor tone = chip_.covered ? green : gray;
    // The inset is half the 0.5 wide outline, which keeps the stroke inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    QPainterPath capsule;
    capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(capsule, tone.withOpacity(chip_.covered ? 0.15 : 0.12).qcolor());
    painter.setPen(QPen(tone.withOpacity(chip_.covered ? 0.40 : 0.25).qcolor(), 0.5));
    painter.drawPath(capsule);

    const QColor ink = chip_.covered ? green.qcolor() : palette.textDim.qcolor();
    double x = padX;
    paintSymbol(painter, QRectF(x, (height() - symbolSize) / 2, symbolSize, symbolSize),
                chip_.covered ? "checkmark.circle.fill" : "circle", ink);
    x += symbolSize + gap;
    painter.setFont(termFont());
    painter.setPen(ink);
    const QFontMetricsF term(termFont());
    painter.drawText(QRectF(x, 0, term.horizontalAdvance(termText(chip_)) + 1, height()), Qt::AlignVCenter,
                     termText(chip_));
    // The pen still holds `ink`, so the badge's letters take the term's colour while its fill is
    // green.
    if (chip_.aboveTheFold) {
        const QRectF badge = badgeRect();
        QPainterPath shape;
        shape.addRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        painter.fillPath(shape, green.withOpacity(0.25).qcolor());
        painter.setFont(badgeFont());
        painter.drawText(badge, Qt::AlignCenter, QStringLiteral("ATF"));
    }
}

}  // namespace vantrel::app
