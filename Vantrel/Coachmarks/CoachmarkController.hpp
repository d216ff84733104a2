// Vantrel/Coachmarks/CoachmarkController.hpp
//
// The state of the coach-mark tour: the active step, or none while no tour runs (the start). Setting
// the step it already holds notifies nobody; every other change signals activeStepChanged. Starting
// the tour is setting `tabs`; the card's two controls are advance() (on to the next step, from the last
// one to none) and dismiss() (to none). There is no way back.
//
// Thread-safety: GUI thread only.
#pragma once

#include <optional>

#include <QObject>

#include "Vantrel/Coachmarks/CoachmarkStep.hpp"

namespace vantrel::app {

class CoachmarkController : public QObject {
    Q_OBJECT
public:
    explicit CoachmarkController(QObject* parent = nullptr) : QObject(parent) {}

    std::optional<CoachmarkStep> activeStep() const { return activeStep_; }
    void setActiveStep(std::optional<CoachmarkStep> step);

    void advance();
    void dismiss();

signals:
    void activeStepChanged();

private:
    std::optional<CoachmarkStep> activeStep_;
};

}  // namespace vantrel::app
