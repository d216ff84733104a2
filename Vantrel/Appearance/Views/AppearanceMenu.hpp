// Vantrel/Appearance/Views/AppearanceMenu.hpp
//
// The sun-or-moon toolbar button. One click stores the opposite of the scheme on screen ("light" when
// the button is drawn dark, "dark" otherwise) as the appearance preference; it never stores "system".
// The scheme on screen is read from the button's palette at every paint and click, never from the
// stored preference. When the symbol changes on screen it cross-fades into the new one.
//
// Thread-safety: main thread only.
#pragma once

#include <QVariantAnimation>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/SymbolButton.hpp"

namespace vantrel::app {

// What the button shows and does for the scheme on screen.
QString appearanceMenuSymbol(ColorScheme current);
QString appearanceMenuToolTip(ColorScheme current);
QString appearanceMenuTarget(ColorScheme current);  // the raw value a click stores

class AppearanceMenu : public SymbolButton {
    Q_OBJECT
public:
    explicit AppearanceMenu(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void toggle();
    void followScheme();

    QString previousSymbol_;
    QVariantAnimation fade_;
};

}  // namespace vantrel::app
