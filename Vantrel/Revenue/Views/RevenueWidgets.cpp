/*
 * Paints the tab's small widgets and builds its labels. The painted widgets store a tint and an
 * opacity, not a colour, and resolve them through tintColor in each paintEvent, so a repaint is
 * enough to pick up another scheme. The label helpers take a palette role instead and share
 * textLabel as their base, which fixes the plain-text format for all of them.
 */
#include "Vantrel/Revenue/Views/RevenueWidgets.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/NamedColors.hpp"
#include "Vantrel/Design/Symbols.hpp"

namespace vantrel::app {

// Gives a pointer to a palette member rather than a colour, so one role can be applied to
// whichever palette is in force. Callers that take only a role, such as RevenueSparkline,
// therefore show purple as info.
DesignTokens::ColorRole tintRole(RevenueTint tint) {
    switch (tint) {
        case RevenueTint::accent:
            return &DesignTokens::Palette::ship;
        case RevenueTint::success:
            return &DesignTokens::Palette::success;
        case RevenueTint::warning:
            return &DesignTokens::Palette::warning;
        case RevenueTint::danger:
            return &DesignTokens::Palette::danger;
        case RevenueTint::secondary:
            return &DesignTokens::Palette::textDim;
        case RevenueTint::primary:
            return &DesignTokens::Palette::text;
        case RevenueTint::info:
        case RevenueTint::purple:
            break;
    }
    return &DesignTokens::Palette::info;
}

QColor tintColor(const QWidget& widget, RevenueTint tint, double opacity) {
    // Purple is picked out before the role lookup, which would turn it into info; its colour comes
    // from NamedColors for the widget's scheme.
    const TokenColor color = tint == RevenueTint::purple ? NamedColors::purple(colorScheme(widget))
                                                         : paletteFor(widget).*tintRole(tint);
    return color.withOpacity(opacity).qcolor();
}

TintSymbol::TintSymbol(const QString& symbol, double size, RevenueTint tint, QWidget* parent, double opacity)
    : QWidget(parent), symbol_(symbol), size_(size), tint_(tint), opacity_(opacity) {
    // sizeHint reads size_, which the initialiser list has already set. A size of 24 gives a 26
    // pixel square, and the one pixel inset in paintEvent leaves 24 for the symbol.
    setFixedSize(sizeHint());
}

void TintSymbol::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // White overrides both the tint and its opacity.
    const QColor color = white_ ? QColor(Qt::white) : tintColor(*this, tint_, opacity_);
    paintSymbol(painter, QRectF(rect()).adjusted(1, 1, -1, -1), symbol_.toStdString(), color);
}

TintSurface::TintSurface(Look look, QWidget* parent) : QWidget(parent), look_(look) {}

void TintSurface::setLook(Look look) {
    look_ = look;
    update();
}

void TintSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side centres the one pixel outline on whole pixels, so it stays
    // sharp and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // With radius 0 a surface 21 pixels high has a box of 20 and corners of 10, a capsule. Nearly
    // square corners therefore need a tiny positive radius, not 0.
    const double radius = look_.radius > 0 ? look_.radius : box.height() / 2;
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    const auto& colors = paletteFor(*this);
    // A missing tint does not switch the fill off, it only changes the colour; the opacity decides
    // whether anything shows. The outline works the same way, and its default opacity of 0 skips
    // the drawing below.
    const QColor fill = look_.fill ? tintColor(*this, *look_.fill, look_.fillOpacity)
                                   : colors.canvas.withOpacity(look_.fillOpacity).qcolor();
    painter.fillPath(path, fill);
    const QColor stroke = look_.stroke ? tintColor(*this, *look_.stroke, look_.strokeOpacity)
                                       : colors.border.withOpacity(look_.strokeOpacity).qcolor();
    if (stroke.alpha() > 0) {
        painter.setPen(QPen(stroke, 1));
        painter.drawPath(path);
    }
}

ShareBar::ShareBar(double fraction, RevenueTint tint, double opacity, QWidget* parent)
    : QWidget(parent), fraction_(fraction), tint_(tint), opacity_(opacity) {
    // Twice the corner radius of 3 used in paintEvent, which makes the ends round.
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ShareBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tintColor(*this, RevenueTint::secondary, 0.12));
    painter.drawRoundedRect(QRectF(rect()), 3, 3);
    painter.setBrush(tintColor(*this, tint_, opacity_));
    // The track is already painted at full width; the share goes over it from the left. fraction_
    // is kept as given, and shareBarWidth turns it into pixels.
    const double drawn = RevenueTabRules::shareBarWidth(double(width()), fraction_);
    painter.drawRoundedRect(QRectF(0, 0, drawn, height()), 3, 3);
}

RowButton::RowButton(bool selected, QWidget* parent, RevenueTint highlight)
    : QAbstractButton(parent), selected_(selected), highlight_(highlight) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void RowButton::setHighlighted(bool highlighted) {
    selected_ = highlighted;
    update();
}

// The row's content sits in a layout that the caller installs, and the row takes its size from it.
// The fixed sizes here and in minimumSizeHint apply while there is no layout.
QSize RowButton::sizeHint() const {
    return layout() ? layout()->sizeHint() : QSize(100, 28);
}

QSize RowButton::minimumSizeHint() const {
    return layout() ? layout()->minimumSize() : QSize(40, 28);
}

void RowButton::paintEvent(QPaintEvent*) {
    // An unselected row paints nothing, so whatever lies behind it shows through.
    if (!selected_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // The accent gets a slightly stronger fill and a weaker outline than other highlights.
    const bool accent = highlight_ == RevenueTint::accent;
    painter.fillPath(path, tintColor(*this, highlight_, accent ? 0.12 : 0.10));
    painter.setPen(QPen(tintColor(*this, highlight_, accent ? 0.45 : 0.5), 1));
    painter.drawPath(path);
}

// Pairs with leaveEvent. Moving onto a child inside the row sends the row no leave event, so
// hovered(true) holds over its whole area.
void RowButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    Q_EMIT hovered(true);
}

void RowButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    Q_EMIT hovered(false);
}

TokenLabel* textLabel(const QString& text, double points, QFont::Weight weight, DesignTokens::ColorRole role,
                      QWidget* parent, bool monospaced) {
    auto* label = new TokenLabel(
        text, designFont(points, weight, monospaced ? FontDesign::monospaced : FontDesign::standard), role,
        parent);
    // Without this a QLabel guesses the format, and a text such as <b>x</b> would be shown as
    // markup instead of as written.
    label->setTextFormat(Qt::PlainText);
    return label;
}

TokenLabel* wrappingLabel(const QString& text, double points, DesignTokens::ColorRole role, QWidget* parent,
                          QFont::Weight weight) {
    auto* label = textLabel(text, points, weight, role, parent);
    label->setParagraph(true);
    // Minimum makes the hinted height the least the layout may give, so wrapped lines are not
    // squeezed; the width may still shrink.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

TokenLabel* selectableLabel(const QString& text, double points, DesignTokens::ColorRole role, QWidget* parent,
                            bool monospaced) {
    auto* label = textLabel(text, points, QFont::Normal, role, parent, monospaced);
    label->setParagraph(true);
    // Keyboard selection is on as well, so the text can be copied without a mouse. Unlike
    // wrappingLabel, this leaves the size policy as it is.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

void setPlainToolTip(QWidget& widget, const std::string& text) {
    // The text is escaped and wrapped as rich text: markup characters appear literally, long lines
    // can wrap, and runs of spaces collapse to one.
    widget.setToolTip(Qt::convertFromPlainText(QString::fromStdString(text), Qt::WhiteSpaceNormal));
}

}  // namespace vantrel::app
