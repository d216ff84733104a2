// Vantrel/Design/ColorScheme.hpp
//
// The two colour schemes the application draws in. The logic, which includes nothing of the design
// library, states a scheme as its own LightOrDark; the appearance controller turns one into the other.
#pragma once

namespace vantrel::app {

enum class ColorScheme { light, dark };

}  // namespace vantrel::app
