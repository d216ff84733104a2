// Vantrel/Generator/Views/GeneratorViewParts.hpp
//
// The small pieces every panel of the generator repeats: caption labels in the secondary colour,
// panel titles, symbol images and icon buttons, in the design's fonts and the tokens of the scheme
// the widget sits in.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include "Vantrel/Design/DesignTokens.hpp"

namespace vantrel::app::GeneratorViewParts {

// Caption size, bold, secondary colour, with letter tracking.
QLabel* sectionLabel(const QString& text, double tracking, QWidget* parent = nullptr);
// "Inspector", "Layers", "Preview": the title size, semibold.
QLabel* panelTitle(const QString& text, QWidget* parent = nullptr);
QLabel* secondaryLabel(const QString& text, double points, QWidget* parent = nullptr);
// A symbol drawn at `points` in a token colour.
QLabel* symbolImage(const QString& symbol, double points, DesignTokens::ColorRole color,
                    QWidget* parent = nullptr);
// A plain hairline across (Qt::Horizontal) or down (Qt::Vertical).
QFrame* divider(Qt::Orientation orientation, QWidget* parent = nullptr);
// A push button with a label and a symbol.
QPushButton* labelledButton(const QString& text, const QString& symbol, QWidget* parent = nullptr);

}  // namespace vantrel::app::GeneratorViewParts
