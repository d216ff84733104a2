// Vantrel/Revenue/Views/RevenueCards.hpp
//
// The frames the revenue tab draws its sections in: the section card (a title, a one-line
// explanation and the content on the panel colour with a hairline), the headerless panel card of the
// diagnostics, the two-line callout block of its notes, a cause row, and the orange and red notes.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QString>

class QBoxLayout;
class QWidget;

namespace vantrel::app {

// `name` becomes the card's object name.
QWidget* sectionCard(const QString& title, const QString& subtitle, QWidget* content, QWidget* parent,
                     const QString& name = {});
// A card around `content` without a header.
QWidget* panelCard(QWidget* content, QWidget* parent);
void addCalloutBlock(QBoxLayout& column, const QString& title, const QString& body, QWidget* parent);
QWidget* causeRow(const QString& symbol, const QString& title, const QString& body, QWidget* parent);
// The orange note of a reason the funnel cannot show yet.
QWidget* analyticsNote(const QString& title, const QString& body, QWidget* parent);
// The red note of a failed analytics pull.
QWidget* analyticsFailureNote(const QString& message, QWidget* parent);

}  // namespace vantrel::app
