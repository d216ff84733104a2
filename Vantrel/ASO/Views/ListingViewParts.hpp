// Vantrel/ASO/Views/ListingViewParts.hpp
//
// Pieces the current-state card and the two AI sheets share: the palette colour of a listing tone,
// plain-text labels for outside texts, hairline dividers, small capsule badges, the centred progress
// page, the failure page with its "Try again" button, and a scroll area for a page's content.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QString>

#include "Vantrel/ASO/ListingTone.hpp"
#include "Vantrel/Design/DesignTokens.hpp"

class QDialog;
class QFont;
class QFrame;
class QPushButton;
class QWidget;

namespace vantrel::app {

class TokenLabel;

DesignTokens::ColorRole toneRole(ListingTone tone);
// Outside text (store texts, AI replies, errors) shown as it is.
TokenLabel* plainLabel(const QString& text, const QFont& font, DesignTokens::ColorRole role, QWidget* parent);
QFrame* hairline(QWidget* parent, bool vertical = false);
// Text in the tone's colour on a capsule of the same colour at `fillOpacity`.
QWidget* capsuleBadge(const QString& text, const QFont& font, DesignTokens::ColorRole role,
                      double fillOpacity, QWidget* parent);
// A spinner over its label, centred with 40 points of padding.
QWidget* progressPage(const QString& label, QWidget* parent);
// The warning symbol, `title`, the message (set later through `message`) and "Try again".
QWidget* failurePage(const QString& title, TokenLabel*& message, QPushButton*& retry, QWidget* parent);
// A sheet's header: the symbol in the tint colour, the title over `caption` (the caller's label), and a
// "Close" button that rejects `dialog` (Escape does too).
QWidget* sheetHeaderRow(const QString& symbol, const QString& title, TokenLabel* caption, QPushButton*& close,
                        QDialog* dialog);

}  // namespace vantrel::app
