// Vantrel/Design/SheetSectionLabel.hpp
//
// A small upper-case caption over a section of a sheet, optionally led by a symbol, all in the faint
// text colour, letter-spaced by 0.6. Setters change a shown label in place.
//
// Thread-safety: main thread only.
#pragma once

#include <optional>

#include <QWidget>

namespace vantrel::app {

class TokenLabel;
class SymbolView;

class SheetSectionLabel : public QWidget {
    Q_OBJECT
public:
    explicit SheetSectionLabel(const QString& text, const std::optional<QString>& systemImage = std::nullopt,
                               QWidget* parent = nullptr);

    void setText(const QString& text);
    void setSystemImage(const std::optional<QString>& systemImage);

    // The text as given; the label shows it upper-cased.
    const QString& text() const { return text_; }
    TokenLabel* label() const { return label_; }
    // Hidden without a symbol.
    SymbolView* symbol() const { return symbol_; }

private:
    QString text_;
    TokenLabel* label_;
    SymbolView* symbol_;
};

}  // namespace vantrel::app
