// Vantrel/Design/NamedColors.hpp
//
// Named colours beside the palette's twenty, for the few screens that need a hue the palette lacks:
// the purple of new versions and page views in the revenue charts.
//
// Thread-safety: pure functions.
#pragma once

#include "Vantrel/Design/DesignTokens.hpp"

namespace vantrel::app::NamedColors {

TokenColor purple(ColorScheme scheme);

}  // namespace vantrel::app::NamedColors
