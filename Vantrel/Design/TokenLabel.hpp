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
// A paragraph (`paragraph`, `setParagraph`) is the label for sentences, above all those from outside:
// it wraps at word boundaries and anywhere inside a word longer than its line, onto as many lines as
// the text needs, and draws them itself. Its height follows its width (heightForWidth) and it asks
// for at most a few characters of width, so no text widens its page; its size hint is at most about
// eighty characters wide. A maximum width sets its measure. A layout that gives it an alignment lays it
// out no wider than its size hint, so its height is then reckoned at that width: centred, it is never
// cut. Selectable (its interaction flags) by mouse, Ctrl+C, Ctrl+A and its context menu.
//
// Thread-safety: main thread only.
#pragma once

#include <array>

#include <QLabel>

class QTextLayout;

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
    // Plain text as a paragraph (above).
    static TokenLabel* paragraph(const QString& text, const QFont& font, DesignTokens::ColorRole role,
                                 QWidget* parent = nullptr);
    void setParagraph(bool paragraph);
    bool isParagraph() const { return paragraph_; }
    // A paragraph's selected text; empty when nothing is selected.
    QString selectedParagraphText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
    // A paragraph's height follows its width whatever size policy it was given.
    bool hasHeightForWidth() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void applyColor();
    // The paragraph's lines at `width`, one line spacing apart from y = 0.
    void layOutParagraph(QTextLayout& layout, int width) const;
    int paragraphHeight(int width) const;
    // The paragraph's line count at `width`, measured once per width among the last few asked.
    int paragraphLines(int width) const;
    int naturalWidth() const;
    // Drops what was measured of another text or font.
    void dropStaleMeasures() const;
    bool selectsParagraph() const;
    // The text position under a point of the widget.
    int paragraphPosition(QPoint point) const;
    void copyParagraphSelection() const;
    // The lines the text wraps onto at `width`, the last of them elided when past the limit.
    QStringList limitedLines(int width) const;
    int limitedHeight(int width) const;

    DesignTokens::ColorRole role_;
    Qt::TextElideMode elide_ = Qt::ElideNone;
    int maximumLines_ = 0;
    bool paragraph_ = false;
    // The selection of a paragraph: positions in `selectionOf_`, which it is dropped with.
    int anchor_ = 0;
    int cursor_ = 0;
    QString selectionOf_;
    // A paragraph's measures of `measuredText_` in `measuredFont_`: laying a long text out is costly and
    // layouts ask for the same few widths many times (the size hint's and the one they offer, in turn).
    struct Measure {
        int width = -1;
        int lines = 0;
    };
    mutable QString measuredText_;
    mutable QFont measuredFont_;
    mutable std::array<Measure, 4> measures_{};
    mutable std::size_t nextMeasure_ = 0;
    mutable int naturalWidth_ = -1;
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
