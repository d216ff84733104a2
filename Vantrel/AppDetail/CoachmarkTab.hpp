// Vantrel/AppDetail/CoachmarkTab.hpp
//
// The tab of the app detail that holds a coach-mark step's target, which the detail switches to when
// the tour moves (only when it differs from the tab shown). `tabs`, `ship` and no step hold none: the
// tab stays as it is.
//
// Thread-safety: a pure function.
#pragma once

#include <optional>

#include "Vantrel/Coachmarks/CoachmarkStep.hpp"
#include "Vantrel/Session/TabKind.hpp"

namespace vantrel::app {

std::optional<TabKind> coachmarkTab(std::optional<CoachmarkStep> step);

}  // namespace vantrel::app
