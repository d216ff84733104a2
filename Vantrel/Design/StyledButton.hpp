// Vantrel/Design/StyledButton.hpp
//
// A push button of a sheet in one of the design's button styles, with an optional leading symbol. It
// never becomes the dialog's default on focus: a sheet names its default button itself.
//
// Thread-safety: main thread only.
#pragma once

#include <QString>

#include "Vantrel/Design/DesignStyle.hpp"

class QPushButton;
class QWidget;

namespace vantrel::app {

// An empty `symbol` gives a button with text only.
QPushButton* styledButton(const QString& symbol, const QString& text, ButtonStyleKind kind, QWidget* parent);

}  // namespace vantrel::app
