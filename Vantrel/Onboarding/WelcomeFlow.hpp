// Vantrel/Onboarding/WelcomeFlow.hpp
//
// The rules of the first-run sheet without its widgets: the three pages in order, what each page's
// badge and footer buttons show, when the primary button is enabled, and when the key step checks a
// key by itself. The key counts as validated only while the sheet's own form model says valid; a key
// stored before the sheet opened does not count until it was checked here.
//
// Thread-safety: pure functions.
#pragma once

#include <array>
#include <optional>

#include <QString>

#include "Vantrel/Settings/ASCSettingsViewModel.hpp"

namespace vantrel::app {

enum class ActivationStep { intro = 0, ascSetup = 1, ready = 2 };

inline constexpr std::array<ActivationStep, 3> activationSteps{
    ActivationStep::intro, ActivationStep::ascSetup, ActivationStep::ready};

std::optional<ActivationStep> activationStepFrom(int rawValue);
// Stays at ready, and at intro.
ActivationStep forward(ActivationStep step);
ActivationStep back(ActivationStep step);

QString badgeSymbol(ActivationStep step);
QString badgeName(ActivationStep step);  // "Welcome", "Connect", "Ready"

bool keyValidated(const ASCSettingsViewModel::ValidationStatus& status);

struct PrimaryButton {
    QString symbol;
    QString text;
    bool enabled = true;
    bool symbolFirst = false;  // on the closing page the symbol leads
    friend bool operator==(const PrimaryButton&, const PrimaryButton&) = default;
};
PrimaryButton primaryButton(ActivationStep step, bool validated);

// The key step checks by itself when it is shown with a complete form that is neither checked nor
// being checked.
bool shouldCheckOnEntry(bool canValidate, const ASCSettingsViewModel::ValidationStatus& status);

// The key step's refusal of a dropped file that is not a ".p8".
QString onboardingWrongFileMessage(const QString& extension);

}  // namespace vantrel::app
