// Vantrel/Design/TokenLabel.hpp
//
// A label whose text colour is a palette field of the design tokens, taken anew whenever the label's
// colour scheme changes. With an elide mode it keeps to one line and drops characters where the mode
// says when it is narrower than its text; it then asks for no minimum width. Its text is plain text, never
// markup: labels show texts from outside.
//
// Thread-safety: main thread only.
#pragma once

#include <QLabel>

#include "Vantrel/Design/DesignTokens.hpp"

namespace vantrel::app {

class TokenLabel : public QLabel {
    Q_OBJECT
public:
    TokenLabel(const QString& text, const QFont& font, DesignTokens::ColorRole role,
               QWidget* parent = nullptr);

    void setColorRole(DesignTokens::ColorRole role);
    DesignTokens::ColorRole colorRole() const { return role_; }
    // Qt::ElideNone (the default) draws as a plain label.
    void setElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode elideMode() const { return elide_; }
    // The text as drawn at the current width.
    QString displayedText() const;

    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColor();

    DesignTokens::ColorRole role_;
    Qt::TextElideMode elide_ = Qt::ElideNone;
};

// A symbol drawn in a palette colour, in a fixed square box (inside the contents margins), centred.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString& symbol, double size, DesignTokens::ColorRole role, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    const QString& symbol() const { return symbol_; }
    void setColorRole(DesignTokens::ColorRole role);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    double size_;
    DesignTokens::ColorRole role_;
};

}  // namespace vantrel::app
