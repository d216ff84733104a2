/*
 * Sorts the tour's steps by the tab to show, with no tab as a valid answer; the switch has no
 * default, so a compiler can warn when a new step lacks a case.
 */
#include "Vantrel/AppDetail/CoachmarkTab.hpp"

namespace vantrel::app {

std::optional<TabKind> coachmarkTab(std::optional<CoachmarkStep> step) {
    using Tab = TabKind;
    if (!step)
        return std::nullopt;
    switch (*step) {
        case CoachmarkStep::metadataPull:
        case CoachmarkStep::metadataTranslate:
        case CoachmarkStep::metadataPush:
            return Tab::metadata;
        case CoachmarkStep::screenshotsGenerate:
            return Tab::screenshots;
        case CoachmarkStep::asoKeywords:
            return Tab::aso;
        case CoachmarkStep::history:
            return Tab::history;
        case CoachmarkStep::settings:
            return Tab::settings;
        case CoachmarkStep::tabs:
        case CoachmarkStep::ship:
            return std::nullopt;
    }
    // Reached only by a value that matches no case above.
    return std::nullopt;
}

}  // namespace vantrel::app
