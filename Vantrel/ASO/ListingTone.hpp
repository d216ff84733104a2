// Vantrel/ASO/ListingTone.hpp
//
// The colours the listing views give their texts and marks, named by meaning; the widgets map them
// onto the palette (danger, warning, success, textDim, textFaint, ship).
//
// Thread-safety: a plain enumeration.
#pragma once

namespace vantrel::app {

enum class ListingTone { danger, warning, success, secondary, tertiary, tint };

}  // namespace vantrel::app
