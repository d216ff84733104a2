// Vantrel/Competitors/Views/CompetitorViewParts.hpp
//
// The small pieces every competitor view is built of: dividers, upper-cased section labels, length
// counters in their tone, monospaced chips, the icon-only buttons and the plain-text labels (outside
// texts are never read as rich text).
//
// Thread-safety: GUI thread only.
#pragma once

#include <string>

#include <QFont>
#include <QString>

#include "Vantrel/Competitors/CompetitorRules.hpp"
#include "Vantrel/Design/DesignTokens.hpp"

class QFrame;
class QLayout;
class QVBoxLayout;
class QPushButton;
class QWidget;

namespace vantrel::app {

class TokenLabel;

namespace competitorviews {

QString qt(const std::string& text);
// Takes every item but the last `keep` off the layout. Widgets are hidden and deleted from the event
// loop, since the click that asked for the rebuild may still be running inside one of them.
void clearLayout(QLayout& layout, int keep = 0);
QFrame* divider(QWidget* parent);
// Fills `owner` with a frameless vertical scroll area and returns the column inside it.
QVBoxLayout* scrollingColumn(QWidget& owner, int margin, int spacing);
// A label in plain text; `selectable` lets the mouse select it.
TokenLabel* plainLabel(const QString& text, const QFont& font, DesignTokens::ColorRole role, QWidget* parent,
                       bool selectable = false);
// Upper-cased (unless told otherwise), semibold, slightly letter-spaced, in the faint colour.
TokenLabel* sectionLabel(const QString& text, double points, QWidget* parent, bool upperCased = true);
DesignTokens::ColorRole toneRole(CountTone tone);
// "27/30" (`spaced` gives "27 / 30") in the tone of the count.
TokenLabel* counterLabel(std::size_t count, std::size_t limit, bool spaced, QWidget* parent);
// A capsule chip of monospaced text on the chip fill.
QWidget* chip(const QString& text, double points, DesignTokens::ColorRole role, QWidget* parent);
// A flat button showing only a symbol, with its tooltip as its name.
QPushButton* symbolOnlyButton(const char* symbol, const QString& tooltip, QWidget* parent);
QPushButton* textButton(const QString& text, const char* symbol, QWidget* parent);

}  // namespace competitorviews
}  // namespace vantrel::app
