// Vantrel/Foundation/LightOrDark.hpp
//
// One of the two colour schemes, as the logic states it: the scheme the desktop prefers and the one the
// user's appearance choice comes to. The design library draws in its own ColorScheme, which the logic
// cannot include; the appearance controller turns one into the other.
#pragma once

namespace vantrel::app {

enum class LightOrDark { light, dark };

}  // namespace vantrel::app
