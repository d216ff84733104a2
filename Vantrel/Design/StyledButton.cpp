/*
 * Builds a push button with or without an icon, owned by `parent` when one is given.
 */
#include "Vantrel/Design/StyledButton.hpp"

#include <QPushButton>

#include "Vantrel/Design/Symbols.hpp"

namespace vantrel::app {

QPushButton* styledButton(const QString& symbol, const QString& text, ButtonStyleKind kind, QWidget* parent) {
    auto* made =
        symbol.isEmpty() ? new QPushButton(text, parent) : new QPushButton(symbolIcon(symbol), text, parent);
    setButtonStyle(*made, kind);
    // Inside a QDialog a push button is auto-default from the start.
    made->setAutoDefault(false);
    return made;
}

}  // namespace vantrel::app
