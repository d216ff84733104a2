// Vantrel/Design/StateTone.hpp
//
// The tone of an App Store version state: live, waiting, rejected, in review, or neutral for
// everything else (a version the developer took out of review among them: it is back in preparation,
// not rejected), and the palette colours that show each tone. Pure values; never fail.
//
// Thread-safety: free functions without shared state.
#pragma once

#include <optional>
#include <string_view>

#include <QString>

#include "Vantrel/Design/DesignTokens.hpp"

namespace vantrel::app {

enum class StateTone { live, waiting, rejected, review, neutral };

// Exact, case-sensitive match of the state text; an absent or unknown state is neutral.
StateTone stateTone(std::optional<std::string_view> appStoreState);

// The tone's name for assistive technologies: "Live", "Waiting", "Rejected", "In review", "Neutral".
QString stateToneName(StateTone tone);

// The palette field of a dot's fill and a pill's text.
DesignTokens::ColorRole toneColorRole(StateTone tone);
// The palette field of a pill's background.
DesignTokens::ColorRole toneBackgroundRole(StateTone tone);
// The palette field of a statistic's value: like toneColorRole, but a neutral value is primary text.
DesignTokens::ColorRole statValueRole(StateTone tone);

}  // namespace vantrel::app
