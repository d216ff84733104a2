// Vantrel/Design/SheetNotice.hpp
//
// A tinted notice: a symbol in the kind's colour at the top left, then the text, wrapped onto as many
// lines as it needs and selectable for copying, on the kind's soft colour in a rounded rectangle.
// The card spans the width it is given and grows in height with its text. Setters change a shown
// notice in place.
//
// Thread-safety: main thread only.
#pragma once

#include <optional>

#include <QWidget>

#include "Vantrel/Design/DesignTokens.hpp"

namespace vantrel::app {

class TokenLabel;
class SymbolView;

class SheetNotice : public QWidget {
    Q_OBJECT
public:
    enum class Kind { info, warning, danger, success };

    static QString defaultSymbol(Kind kind);
    static DesignTokens::ColorRole symbolColorRole(Kind kind);
    static DesignTokens::ColorRole backgroundRole(Kind kind);

    SheetNotice(Kind kind, const QString& text, const std::optional<QString>& systemImage = std::nullopt,
                QWidget* parent = nullptr);

    void setKind(Kind kind);
    void setText(const QString& text);
    // None: the kind's default symbol.
    void setSystemImage(const std::optional<QString>& systemImage);

    Kind kind() const { return kind_; }
    TokenLabel* label() const { return label_; }
    SymbolView* symbol() const { return symbol_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applySymbol();

    Kind kind_;
    std::optional<QString> systemImage_;
    SymbolView* symbol_;
    TokenLabel* label_;
};

}  // namespace vantrel::app
