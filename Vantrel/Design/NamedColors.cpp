/*
 * Picks one of two fixed colours by scheme: dark has its own value.
 */
#include "Vantrel/Design/NamedColors.hpp"

namespace vantrel::app::NamedColors {

TokenColor purple(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? TokenColor{191, 90, 242, 1} : TokenColor{175, 82, 222, 1};
}

}  // namespace vantrel::app::NamedColors
