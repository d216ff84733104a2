/*
 * Builds the framed boxes that the revenue sections share. The two card functions take finished
 * content, make the card its parent and lay it out inside, while the notes and the cause row
 * create their own labels, mostly through addCalloutBlock. The widgets returned are children of
 * `parent`, and the caller still has to put them into a layout.
 */
#include "Vantrel/Revenue/Views/RevenueCards.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Revenue/Views/RevenueWidgets.hpp"

namespace vantrel::app {

namespace {

// Both card functions take their surface from here, so they look alike; a change of these numbers
// changes both.
TintSurface* cardSurface(QWidget* parent) {
    return new TintSurface({std::nullopt, 0.45, std::nullopt, 0.4, 12}, parent);
}

}  // namespace

QWidget* sectionCard(const QString& title, const QString& subtitle, QWidget* content, QWidget* parent,
                     const QString& name) {
    auto* card = cardSurface(parent);
    // An empty name falls back to a generic one, which some callers then replace with
    // setObjectName on the returned card.
    card->setObjectName(name.isEmpty() ? QStringLiteral("sectionCard") : name);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto* header = new QVBoxLayout;
    header->setSpacing(1);
    auto* titleLabel =
        wrappingLabel(title, calloutPoints, &DesignTokens::Palette::text, card, QFont::DemiBold);
    titleLabel->setObjectName(QStringLiteral("sectionTitle"));
    header->addWidget(titleLabel);
    header->addWidget(wrappingLabel(subtitle, captionPoints, &DesignTokens::Palette::textDim, card));
    column->addLayout(header);
    // The content may arrive without a parent. From here the card owns it, so it is deleted
    // together with the card and must not be shared with another one.
    content->setParent(card);
    column->addWidget(content);
    return card;
}

QWidget* panelCard(QWidget* content, QWidget* parent) {
    auto* card = cardSurface(parent);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    content->setParent(card);
    column->addWidget(content);
    return card;
}

// `parent` must be the widget whose layout `column` belongs to, because the labels become its
// children and are placed by that layout.
void addCalloutBlock(QBoxLayout& column, const QString& title, const QString& body, QWidget* parent) {
    column.addWidget(textLabel(title, calloutPoints, QFont::DemiBold, &DesignTokens::Palette::text, parent));
    column.addWidget(wrappingLabel(body, calloutPoints, &DesignTokens::Palette::textDim, parent));
}

QWidget* causeRow(const QString& symbol, const QString& title, const QString& body, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* icon = new TintSymbol(symbol, 14, RevenueTint::accent, row);
    // Top alignment keeps the symbol beside the title when the body wraps onto several lines.
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    addCalloutBlock(*text, title, body, row);
    layout->addLayout(text, 1);
    return row;
}

namespace {

// Makes the tinted frame with its symbol and hands back the empty text column through `text`,
// which must not be null. The column is already part of the box's layout on return, so the caller
// only adds labels to it, with the box as their parent.
QWidget* note(RevenueTint tint, double fillOpacity, const QString& symbol, double symbolSize, QWidget* parent,
              QVBoxLayout** text) {
    auto* box = new TintSurface({tint, fillOpacity, tint, 0.3, 12}, parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(12);
    layout->addWidget(new TintSymbol(symbol, symbolSize, tint, box), 0, Qt::AlignTop);
    *text = new QVBoxLayout;
    (*text)->setSpacing(4);
    layout->addLayout(*text, 1);
    return box;
}

}  // namespace

QWidget* analyticsNote(const QString& title, const QString& body, QWidget* parent) {
    QVBoxLayout* text = nullptr;
    auto* box = note(RevenueTint::warning, 0.07, QStringLiteral("clock.badge.checkmark"), title2Points,
                     parent, &text);
    box->setObjectName(QStringLiteral("analyticsNote"));
    addCalloutBlock(*text, title, body, box);
    return box;
}

QWidget* analyticsFailureNote(const QString& message, QWidget* parent) {
    QVBoxLayout* text = nullptr;
    auto* box = note(RevenueTint::danger, 0.06, QStringLiteral("exclamationmark.triangle.fill"), title3Points,
                     parent, &text);
    box->setObjectName(QStringLiteral("analyticsFailureNote"));
    text->addWidget(textLabel(QStringLiteral("Couldn't pull analytics data"), calloutPoints, QFont::DemiBold,
                              &DesignTokens::Palette::text, box));
    // The message can be selected, so the user can copy the error text out of the note.
    text->addWidget(selectableLabel(message, captionPoints, &DesignTokens::Palette::textDim, box));
    return box;
}

}  // namespace vantrel::app
