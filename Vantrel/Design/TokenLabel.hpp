// Vantrel/Design/TokenLabel.hpp
//
// A label whose text colour is a palette field of the design tokens, taken anew whenever the label's
// colour scheme changes. With an elide mode it keeps to one line and drops characters where the mode
// says when it is narrower than its text; it then asks for no minimum width. Its text is plain text, never
// markup: labels show texts from outside.
//
// A wrapping label is as high as its text needs at its width, the width taken within its own minimum
// and maximum (a layout asks at the width it offers, which a label of at most 460 points never takes).
// With a line limit it wraps onto at most that many lines and ends the last with "…" when the text
// needs more; such a label draws its text itself and is not selectable.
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
    // At most this many lines, wrapping; 0 (the default) takes as many as the text needs.
    void setMaximumLines(int lines);
    int maximumLines() const { return maximumLines_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColor();
    // The lines the text wraps onto at `width`, the last of them elided when past the limit.
    QStringList limitedLines(int width) const;
    int limitedHeight(int width) const;

    DesignTokens::ColorRole role_;
    Qt::TextElideMode elide_ = Qt::ElideNone;
    int maximumLines_ = 0;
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
