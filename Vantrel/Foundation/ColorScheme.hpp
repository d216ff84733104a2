// Vantrel/Foundation/ColorScheme.hpp
//
// The two colour schemes the application draws in.
#pragma once

namespace vantrel::app {

enum class ColorScheme { light, dark };

}  // namespace vantrel::app
