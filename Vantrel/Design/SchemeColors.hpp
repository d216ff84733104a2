// Vantrel/Design/SchemeColors.hpp
//
// Palette roles of one widget in token colours that follow the colour scheme. A widget that fills its
// own background (the sidebar, the detail pane) sets its window and base colours this way. Its scheme
// is read from its surroundings (the parent's palette, or the application's for a window), never from
// its own palette, whose window colour is the one it sets; and the roles are set anew on every change
// of the palette around it, so a switch of scheme reaches the widget and everything inside it.
//
// Thread-safety: GUI thread only.
#pragma once

#include <utility>
#include <vector>

#include <QPalette>

#include "Vantrel/Design/DesignTokens.hpp"

class QWidget;

namespace vantrel::app {

using SchemeColorRoles = std::vector<std::pair<QPalette::ColorRole, DesignTokens::ColorRole>>;

// Sets the roles now and keeps them in step with the scheme for the widget's lifetime.
void keepSchemeColors(QWidget& widget, SchemeColorRoles roles);

// The scheme around a widget: its parent's, or the application's for a window.
ColorScheme surroundingScheme(const QWidget& widget);

}  // namespace vantrel::app
