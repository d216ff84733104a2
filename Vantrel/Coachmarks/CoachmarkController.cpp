/*
 * Moves the tour between steps through setActiveStep(), which stores the new step before
 * signalling, so a directly connected slot that reads activeStep() sees the new value.
 */
#include "Vantrel/Coachmarks/CoachmarkController.hpp"

namespace vantrel::app {

void CoachmarkController::setActiveStep(std::optional<CoachmarkStep> step) {
    if (step == activeStep_)
        return;
    activeStep_ = step;
    Q_EMIT activeStepChanged();
}

void CoachmarkController::advance() {
    if (!activeStep_)
        return;
    setActiveStep(coachmarkStepFromRaw(coachmarkRawValue(*activeStep_) + 1));  // none after the last
}

void CoachmarkController::dismiss() {
    setActiveStep(std::nullopt);
}

}  // namespace vantrel::app
