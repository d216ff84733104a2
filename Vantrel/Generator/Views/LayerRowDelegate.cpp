// Vantrel/Generator/Views/LayerRowDelegate.cpp
#include "Vantrel/Generator/Views/LayerRowDelegate.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Generator/LayerListModel.hpp"

namespace vantrel::app {

namespace {

// Paints a layer row from the list model's roles and turns mouse releases into the three callbacks
// in Actions, keeping no state about rows itself. eyeRect and menuRect serve both the drawing and
// the hit test, so a symbol and its click area move together. paint hands them the row trimmed by
// 2 pixels at top and bottom, editorEvent the full one.
constexpr int inset = 8;
constexpr int symbolSide = 16;

// An option without a widget still carries a palette, from which the colour scheme is derived
// instead.
const DesignTokens::Palette& tokensFor(const QStyleOptionViewItem& option) {
    return option.widget ? paletteFor(*option.widget) : DesignTokens::palette(colorScheme(option.palette));
}

}  // namespace

LayerRowDelegate::LayerRowDelegate(Actions actions, QObject* parent)
    : QStyledItemDelegate(parent), actions_(std::move(actions)) {}

QRect LayerRowDelegate::eyeRect(const QRect& row) {
    return {row.left() + inset, row.top(), 22, row.height()};
}

// QRect::right() is left + width - 1, so a row from 0 with width 240 has right 239 and its menu
// starts at 239 - 8 - 28 = 203.
QRect LayerRowDelegate::menuRect(const QRect& row) {
    return {row.right() - inset - 28, row.top(), 28, row.height()};
}

void LayerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const auto& tokens = tokensFor(option);
    const bool selected = index.data(LayerListModel::selectedRole).toBool();
    const bool visible = index.data(LayerListModel::visibleRole).toBool();
    const QRect row = option.rect.adjusted(0, 2, 0, -2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (selected) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(row).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter->fillPath(shape, tokens.ship.withOpacity(0.15).qcolor());
        painter->setPen(QPen(tokens.ship.withOpacity(0.5).qcolor(), 1));
        painter->drawPath(shape);
    }
    // QRect::center() is a whole pixel; the added 0.5 moves to that pixel's middle. A box covering
    // 0 to 38 has centre 19, so the symbol runs from 11.5 to 27.5.
    const auto centred = [&](const QRect& box) {
        return QRectF(box.center().x() - symbolSide / 2.0 + 0.5, box.center().y() - symbolSide / 2.0 + 0.5,
                      symbolSide, symbolSide);
    };
    paintSymbol(*painter, centred(eyeRect(row)), visible ? "eye" : "eye.slash",
                (visible ? tokens.text : tokens.textDim).qcolor());
    const QRect kind(eyeRect(row).right() + 8, row.top(), 18, row.height());
    paintSymbol(*painter, centred(kind), index.data(LayerListModel::kindSymbolRole).toString().toStdString(),
                tokens.textDim.qcolor());
    // The width is set on the next line because it depends on the selection: with a row right of
    // 239 the text ends at 227, or at 199 when the menu symbol needs the room.
    QRect text(kind.right() + 8, row.top() + 5, 0, row.height() - 10);
    text.setRight((selected ? menuRect(row).left() : row.right() - inset) - 4);
    painter->setFont(designFont(calloutPoints));
    painter->setPen(tokens.text.qcolor());
    // Measured after setFont, since the painter's metrics follow its current font.
    const auto name =
        painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, text.width());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignTop, name);
    painter->setFont(designFont(9.5));
    painter->setPen(tokens.textDim.qcolor());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom,
                      index.data(LayerListModel::kindLabelRole).toString());
    if (selected)
        paintSymbol(*painter, centred(menuRect(row)), "ellipsis.circle", tokens.text.qcolor());
    painter->restore();
}

// The height is the same for each row, which the list's uniform item sizes rely on.
QSize LayerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight};
}

bool LayerRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) {
    // Presses and double clicks are claimed without acting on them; the action waits for the
    // release. Other events go back to the view.
    if (event->type() != QEvent::MouseButtonRelease)
        return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPoint at = mouse->position().toPoint();
    const int row = index.row();
    // The eye is tested first, so it works on unselected rows without selecting them. The menu
    // area counts just on the selected row; elsewhere a click there selects the row.
    if (eyeRect(option.rect).contains(at)) {
        actions_.toggleVisibility(row);
    } else if (index.data(LayerListModel::selectedRole).toBool() && menuRect(option.rect).contains(at)) {
        actions_.openMenu(row, mouse->globalPosition().toPoint());
    } else {
        actions_.select(row);
    }
    return true;
}

}  // namespace vantrel::app
