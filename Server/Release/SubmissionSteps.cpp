/*
 * Turns the outcomes of shared submission steps into text, wait settings and tool errors. A caller
 * builds its policy with pollingPolicy, runs the wait elsewhere, and passes the resulting choice
 * to chosenBuild with its own wording. Compliance outcomes become report lines instead of
 * exceptions.
 */
#include "Server/Release/SubmissionSteps.hpp"

#include "Core/Foundation/ErrorText.hpp"
#include "Server/Foundation/ServerLog.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

namespace {

// Each caller supplies its own placeholder for a missing state, so log lines and error texts can
// word it differently.
std::string word(const std::optional<BuildProcessingState>& state, const std::string& none) {
    return state ? std::string(rawValue(*state)) : none;
}

}  // namespace

std::string appLabel(const ASCResource<ASCAppAttributes>& app) {
    if (app.attributes.name)
        return *app.attributes.name;
    return app.attributes.bundleId.value_or(app.id);
}

JSON appNameAndBundle(const ASCResource<ASCAppAttributes>& app) {
    // Absent values become empty strings, so both keys are present in the result.
    return JSON{{"name", app.attributes.name.value_or("")},
                {"bundleId", app.attributes.bundleId.value_or("")}};
}

std::string complianceLine(const ASCResource<BuildAttributes>& build, const ComplianceStep& step) {
    const std::string label = buildLabel(build);
    switch (step.kind) {
        case ComplianceStep::Kind::alreadyDeclared:
            return "✓ Build #" + label + " compliance already declared";
        case ComplianceStep::Kind::leftToUser:
            return "ℹ Export compliance of build #" + label +
                   " left to you: automatic declaration is off in this app's Build & Ship settings";
        case ComplianceStep::Kind::declared:
            return "✓ Declared usesNonExemptEncryption=false on build #" + label;
        // Leaves the switch for the line below, which carries the stored error's description, so a
        // failed declaration is reported and not thrown.
        case ComplianceStep::Kind::failed:
            break;
    }
    return "✗ Could not PATCH compliance: " + errorDescription(step.error, "");
}

BuildWaitPolicy pollingPolicy(bool waitForProcessing, std::int64_t maxWaitSec, std::int64_t pollIntervalSec,
                              std::string logPrefix) {
    return BuildWaitPolicy{
        .waitForProcessing = waitForProcessing,
        .maxWait = Seconds(static_cast<double>(maxWaitSec)),
        .pollInterval = Seconds(static_cast<double>(pollIntervalSec)),
        .onPause =
            [logPrefix = std::move(logPrefix),
             pollIntervalSec](const std::optional<BuildProcessingState>& watched) {
                log(logPrefix + ": newest=" + word(watched, "none") + ", sleeping " +
                    std::to_string(pollIntervalSec) + "s");
            },
    };
}

// The reference points into choice, which must outlive its use. Only the chosen ending
// dereferences the build; the other endings throw with the matching text.
const ASCResource<BuildAttributes>& chosenBuild(const BuildChoice& choice, const WaitTexts& texts) {
    switch (choice.ending) {
        case BuildChoice::Ending::chosen:
            return *choice.build;
        case BuildChoice::Ending::terminal:
            throw ToolError::badArgument(texts.terminal(word(choice.watched, "")));
        case BuildChoice::Ending::notWaiting:
            throw ToolError::badArgument(texts.noWait(word(choice.watched, "no build")));
        case BuildChoice::Ending::timedOut:
            // Falls to the throw after the switch, so the function never ends without a build or
            // an error.
            break;
    }
    throw ToolError::badArgument(texts.timedOut(word(choice.watched, "no build indexed yet")));
}

}  // namespace vantrel::mcp
