// Vantrel/Coachmarks/CoachmarkStep.hpp
//
// The nine steps of the coach-mark tour over the per-app screen, in tour order. A step's raw value is
// its position (0 to 8); coachmarkStepFromRaw gives none outside that range. Titles and bodies are
// shown as they stand, never looked up for translation.
//
// Thread-safety: pure functions over constants.
#pragma once

#include <array>
#include <optional>

#include <QString>

namespace vantrel::app {

enum class CoachmarkStep {
    tabs = 0,
    metadataPull,
    metadataTranslate,
    metadataPush,
    screenshotsGenerate,
    asoKeywords,
    history,
    settings,
    ship,
};

inline constexpr int coachmarkStepCount = 9;

inline constexpr std::array<CoachmarkStep, coachmarkStepCount> allCoachmarkSteps{
    CoachmarkStep::tabs,
    CoachmarkStep::metadataPull,
    CoachmarkStep::metadataTranslate,
    CoachmarkStep::metadataPush,
    CoachmarkStep::screenshotsGenerate,
    CoachmarkStep::asoKeywords,
    CoachmarkStep::history,
    CoachmarkStep::settings,
    CoachmarkStep::ship};

inline constexpr int coachmarkRawValue(CoachmarkStep step) {
    return static_cast<int>(step);
}
std::optional<CoachmarkStep> coachmarkStepFromRaw(int raw);

QString coachmarkTitle(CoachmarkStep step);
QString coachmarkBody(CoachmarkStep step);

}  // namespace vantrel::app
