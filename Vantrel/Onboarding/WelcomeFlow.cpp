/*
 * Maps a page and the state of the key check to what the first-run sheet shows. Stepping goes
 * through the range check in activationStepFrom, so a step past either end falls back to the page
 * at that end. The caller reduces a check's status to a bool with keyValidated and passes it to
 * primaryButton, where it matters on the key page and the closing page.
 */
#include "Vantrel/Onboarding/WelcomeFlow.hpp"

namespace vantrel::app {

using Kind = ASCSettingsViewModel::ValidationStatus::Kind;

std::optional<ActivationStep> activationStepFrom(int raw) {
    // The upper bound is the value of the last enumerator, so it has to grow with the enum.
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return static_cast<ActivationStep>(raw);
}

ActivationStep forward(ActivationStep step) {
    // From ready, 2 + 1 = 3 is out of range and value_or gives ready again.
    return activationStepFrom(static_cast<int>(step) + 1).value_or(ActivationStep::ready);
}

ActivationStep back(ActivationStep step) {
    return activationStepFrom(static_cast<int>(step) - 1).value_or(ActivationStep::intro);
}

QString badgeSymbol(ActivationStep step) {
    switch (step) {
        case ActivationStep::ascSetup:
            return QStringLiteral("key.fill");
        case ActivationStep::ready:
            return QStringLiteral("checkmark.seal.fill");
        case ActivationStep::intro:
            break;
    }
    return QStringLiteral("sparkles");
}

QString badgeName(ActivationStep step) {
    switch (step) {
        case ActivationStep::ascSetup:
            return QStringLiteral("Connect");
        case ActivationStep::ready:
            return QStringLiteral("Ready");
        case ActivationStep::intro:
            break;
    }
    return QStringLiteral("Welcome");
}

bool keyValidated(const ASCSettingsViewModel::ValidationStatus& status) {
    return status.kind == Kind::valid;
}

PrimaryButton primaryButton(ActivationStep step, bool validated) {
    switch (step) {
        case ActivationStep::intro:
            return {QStringLiteral("arrow.right"), QStringLiteral("Next"), true, false};
        case ActivationStep::ascSetup:
            return {QStringLiteral("arrow.right"), QStringLiteral("Next"), validated, false};
        case ActivationStep::ready:
            break;
    }
    // Here the key's state picks only the symbol and text; both buttons are enabled.
    if (validated)
        return {QStringLiteral("square.and.arrow.down.on.square"), QStringLiteral("Import your apps"), true,
                true};
    return {QStringLiteral("arrow.right"), QStringLiteral("Open Vantrel"), true, true};
}

bool shouldCheckOnEntry(bool canValidate, const ASCSettingsViewModel::ValidationStatus& status) {
    // A status that is neither valid nor validating lets a complete form be checked again.
    return canValidate && status.kind != Kind::valid && status.kind != Kind::validating;
}

QString onboardingWrongFileMessage(const QString& extension) {
    return QStringLiteral("Drop a .p8 file (received .") + extension + QStringLiteral(").");
}

}  // namespace vantrel::app
