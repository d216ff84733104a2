/*
 * Works through a submission plan step by step while one Run object gathers report lines and group
 * names, and builds the Outcome from what was gathered. A step that must end the submission
 * throws; run() catches that and Run::failure() words it through classify(). Softer problems, such
 * as a failed compliance declaration, only leave a line and let the next step go on. The group
 * step has to come before the review step and the success message, because both rely on at least
 * one group seeing the build.
 */
#include "Vantrel/Release/TestFlightSubmission.hpp"

#include <stdexcept>

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/ErrorText.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Submission/BetaSubmissionSteps.hpp"
#include "Core/Submission/SubmissionSteps.hpp"
#include "Vantrel/Release/ExportCompliance.hpp"

namespace vantrel::app {

namespace {

using text::joined;

const char* const kNoGroupSeesTheBuild =
    "The build couldn't be attached to any of the selected groups. Pick at least one group that doesn't "
    "already auto-include this build.";

// Zero would also take the "s", but successMessage() is reached only with at least one group,
// since attachToGroups() throws otherwise.
std::string plural(std::size_t count) {
    return count == 1 ? "" : "s";
}

// The lines and names one run collects.
struct Run {
    std::string label;
    std::string buildId;
    std::vector<std::string> lines;
    std::vector<std::string> attached;
    std::vector<std::string> visible;
    // Keeps the group lines from appearing twice: attachToGroups() adds them on its normal path,
    // and failure() asks for them again if the review request throws afterwards.
    bool groupLinesAdded = false;

    // Writes at most one line for each of the two name lists and skips an empty list. Must run
    // after the lists are filled, because later calls do nothing.
    void addGroupLines() {
        if (groupLinesAdded)
            return;
        groupLinesAdded = true;
        if (!attached.empty())
            lines.push_back("✓ Attached to: " + joined(attached, ", "));
        if (!visible.empty())
            lines.push_back("✓ Already visible to (auto-attached, full-access groups): " +
                            joined(visible, ", "));
    }

    // Builds the Outcome of a run that threw. The group list in it stays empty even if some groups
    // were reached; those appear only in the report text. The fields are set by position, so they
    // must follow the order in Outcome.
    TestFlightSubmission::Outcome failure(const std::exception_ptr& error) {
        // Testers of the groups reached before the failure already see the build.
        addGroupLines();
        auto [message, newBuild] = TestFlightSubmission::classify(error, label);
        return {false,        std::move(message),  label,   buildId, {}, false,
                std::nullopt, joined(lines, "\n"), newBuild};
    }
};

// Records the result of the compliance step. A failed declaration that comes back as a result is
// only reported and the run goes on to the groups; only an exception would end it here.
void declareCompliance(const TestFlightSubmission::Plan& plan, const ASCClientProtocol& client, Run& run,
                       const TestFlightSubmission::StepReporter& step, std::stop_token stop) {
    const auto& build = plan.summary.build;
    // The step text is shown only when a request will really be sent, so the status does not name
    // work that is skipped.
    if (sendsComplianceDeclaration(build, plan.declareCompliance))
        step("Declaring export compliance…");
    // The qualified name selects the library function in vantrel rather than this helper of the
    // same name.
    const ComplianceStep compliance = vantrel::declareCompliance(client, build, plan.declareCompliance, stop);
    switch (compliance.kind) {
        case ComplianceStep::Kind::alreadyDeclared:
            run.lines.emplace_back("✓ Compliance already declared");
            break;
        case ComplianceStep::Kind::leftToUser:
            run.lines.emplace_back(ExportCompliance::notDeclaredLine);
            break;
        case ComplianceStep::Kind::declared:
            run.lines.emplace_back("✓ Declared usesNonExemptEncryption=false");
            break;
        case ComplianceStep::Kind::failed:
            run.lines.push_back("✗ Could not declare compliance: " + errorDescription(compliance.error, ""));
            break;
    }
}

// Sends the tester notes and turns the result into at most one report line. As with compliance, a
// result that reports a problem does not stop the run.
void writeWhatToTest(const TestFlightSubmission::Plan& plan, const ASCClientProtocol& client, Run& run,
                     const TestFlightSubmission::StepReporter& step, std::stop_token stop) {
    // A text with nothing to send has no request, so no step is named for it.
    if (!sendsWhatToTest(plan.whatToTest))
        return;
    step("Updating 'What to test'…");
    if (auto line = whatToTestLine(
            vantrel::writeWhatToTest(client, run.buildId, plan.locale, plan.whatToTest, stop), plan.locale))
        run.lines.push_back(std::move(*line));
}

// Groups that see every build get no request; one that refuses the build as unprocessable sees it too.
constexpr BetaGroupOptions kGroupOptions{.skipFullAccessGroups = true, .unprocessableMeansVisible = true};

// Attaches the build and sorts the groups into attached and visible. The names are stored before
// any failure is rethrown: if A is attached, B turns out visible and C fails, Run::failure() can
// still list A and B.
void attachToGroups(const TestFlightSubmission::Plan& plan, const ASCClientProtocol& client, Run& run,
                    const TestFlightSubmission::StepReporter& step, std::stop_token stop) {
    step("Attaching to beta groups…");
    const auto attachments = attachToBetaGroups(client, run.buildId, plan.groups, kGroupOptions, stop);
    for (const auto& attachment : attachments.reached) {
        const std::string name = betaGroupName(attachment.group);
        switch (attachment.kind) {
            case BetaGroupAttachment::Kind::attached:
                run.attached.push_back(name);
                break;
            case BetaGroupAttachment::Kind::alreadyAttached:
                // The suffix becomes part of the name and so also shows up in the Outcome's group
                // list.
                run.attached.push_back(name + " (already attached)");
                break;
            case BetaGroupAttachment::Kind::visible:
                run.visible.push_back(name);
                break;
        }
    }
    // Must come after the loop, or the groups reached before the error would be missing from the
    // report.
    if (attachments.failure)
        std::rethrow_exception(attachments.failure);
    run.addGroupLines();
    // With no group seeing the build there is nothing to review, so the run ends as a failure
    // before Beta App Review is requested.
    if (run.attached.empty() && run.visible.empty())
        throw std::runtime_error(kNoGroupSeesTheBuild);
}

// What the review step hands to successMessage() and the Outcome. A queued review without a state
// means one was already in progress.
struct BetaReview {
    bool queued = false;
    std::optional<std::string> state;
};

// Asks for review only when external groups are selected and the user allows it. The two early
// returns leave queued false, and successMessage() tells them apart again by
// includesExternalGroups.
BetaReview submitForBetaReview(const TestFlightSubmission::Plan& plan, const ASCClientProtocol& client,
                               Run& run, const TestFlightSubmission::StepReporter& step,
                               std::stop_token stop) {
    if (!plan.includesExternalGroups) {
        run.lines.emplace_back("✓ Internal groups only — no Beta App Review needed.");
        return {};
    }
    if (!plan.submitForExternalReview) {
        run.lines.emplace_back(
            "ℹ External groups selected but auto-submit off — external testers won't see this build until "
            "you submit it manually.");
        return {};
    }
    step("Submitting for Beta App Review…");
    const BetaReviewStep review = requestBetaAppReview(client, run.buildId, stop);
    if (review.alreadyInProgress) {
        run.lines.emplace_back("✓ Beta App Review already in progress");
        return {true, std::nullopt};
    }
    run.lines.push_back("✓ Submitted for Beta App Review (" + review.state + ")");
    return {true, review.state};
}

// Chooses the sentence by review result first. For "v2.1.0 (57)" and 2 groups, a queued review
// gives "Build v2.1.0 (57) is live for 2 groups and queued for Beta App Review." Not queued with
// external groups can only mean that automatic submission was off. The count includes groups that
// saw the build without being attached.
std::string successMessage(const TestFlightSubmission::Plan& plan, const std::string& label,
                           const BetaReview& review, std::size_t groups) {
    const std::string count = std::to_string(groups);
    if (review.queued)
        return "Build " + label + " is live for " + count + " group" + plural(groups) +
               " and queued for Beta App Review.";
    if (plan.includesExternalGroups)
        return "Build " + label + " attached to " + count + " group" + plural(groups) +
               " — external rollout pending your manual review submission.";
    return "Build " + label + " is live for " + count + " internal group" + plural(groups) + ".";
}

// Maps App Store Connect errors to advice, with true when a new build number is needed. Entries
// are taken in order and the first one that matches a rule decides; within an entry the rules are
// tried from top to bottom, so moving a rule can change the message.
std::pair<std::string, bool> classifyAPIErrors(const std::vector<ASCError::APIError>& errors,
                                               const std::string& label) {
    for (const auto& entry : errors) {
        const std::string code = entry.code.value_or("");
        // Code, title and detail are searched as one lower-case text, so every needle passed to
        // has() must be lower case. The INVALID.DUPLICATE test reads the original code and keeps
        // its capitals.
        const std::string haystack =
            text::lowercased(code + " " + entry.title.value_or("") + " " + entry.detail.value_or(""));
        const auto has = [&](std::string_view needle) { return haystack.find(needle) != std::string::npos; };
        if (code.find("INVALID.DUPLICATE") != std::string::npos || has("already") || has("duplicate"))
            return {
                "Build " + label +
                    " is already on TestFlight for the selected group(s). Bump the build number in Xcode, "
                    "ship a new archive, and re-submit.",
                true};
        if (has("cannot add internal group") || has("cannot be assigned to this internal group"))
            return {
                "TestFlight already routes this build to the selected internal group automatically (it "
                "grants access to every build). Pick a different group — or, if there's nothing else to "
                "send, bump the build number and ship a fresh one.",
                true};
        if (has("beta_rejected") || has("rejected"))
            return {
                "Build " + label +
                    " was rejected by Apple's Beta App Review earlier and can't be resubmitted as-is. Bump "
                    "the build number, ship a fresh archive, and try again.",
                true};
        // The flag is false here because the same build can go through once compliance is
        // declared.
        if (has("entity_state_invalid") || has("missing compliance"))
            return {
                "Apple is blocking this build because export-compliance hasn't been declared. Try again "
                "in a minute — Vantrel re-declares it automatically on the next attempt.",
                false};
    }
    // No rule matched, so the errors are shown as received, one per line. An entry with code "X",
    // no title and detail "Y" becomes "X — Y".
    std::vector<std::string> entries;
    for (const auto& entry : errors) {
        std::vector<std::string> parts;
        for (const auto& part : {entry.code, entry.title, entry.detail})
            if (part && !part->empty())
                parts.push_back(*part);
        entries.push_back(joined(parts, " — "));
    }
    const std::string listed = joined(entries, "\n");
    if (!listed.empty())
        return {listed, false};
    // Reached when the list is empty, so the user still gets a sentence.
    return {"App Store Connect rejected the submission.", false};
}

}  // namespace

// An empty marketing version is treated like a missing one, which avoids a label such as "v (57)".
std::string TestFlightSubmission::buildLabel(const ASCBuildSummary& summary) {
    const auto& number = summary.build.attributes.version;
    if (!number)
        return text::graphemePrefix(summary.build.id, 8);
    if (summary.marketingVersion && !summary.marketingVersion->empty())
        return "v" + *summary.marketingVersion + " (" + *number + ")";
    return "v" + *number;
}

// The result for a submission without a build; no step has run, so the id and report are empty and
// the label is "?".
TestFlightSubmission::Outcome TestFlightSubmission::noBuildSelected() {
    return {false, "No build selected.", "?", "", {}, false, std::nullopt, "", false};
}

TestFlightSubmission::Outcome TestFlightSubmission::run(const Plan& plan, const ClientSource& clients,
                                                        const StepReporter& step, std::stop_token stop) {
    Run run;
    // Label and id are set before the try block because Run::failure() needs both, even when the
    // client cannot be created.
    run.label = buildLabel(plan.summary);
    run.buildId = plan.summary.build.id;
    run.lines.push_back("Build " + run.label + " (id " + text::graphemePrefix(run.buildId, 8) + ")");
    try {
        // Obtained inside the try block, so a missing or unreadable key ends as a failed Outcome
        // and not as an exception to the caller.
        const auto client = clients();
        declareCompliance(plan, *client, run, step, stop);
        writeWhatToTest(plan, *client, run, step, stop);
        attachToGroups(plan, *client, run, step, stop);
        // Read after attachToGroups() has filled both lists; before that the count would be 0.
        const std::size_t groups = run.attached.size() + run.visible.size();
        const BetaReview review = submitForBetaReview(plan, *client, run, step, stop);
        std::vector<std::string> seeing = run.attached;
        seeing.insert(seeing.end(), run.visible.begin(), run.visible.end());
        return {true,
                successMessage(plan, run.label, review, groups),
                run.label,
                run.buildId,
                std::move(seeing),
                review.queued,
                review.state,
                joined(run.lines, "\n"),
                false};
    } catch (...) {
        return run.failure(std::current_exception());
    }
}

// Only API errors get specific advice and can set the flag. Other ASCError kinds leave the try
// block without returning, other exceptions are swallowed by the catch-all, and both end at the
// general description below.
std::pair<std::string, bool> TestFlightSubmission::classify(const std::exception_ptr& error,
                                                            const std::string& buildLabel) {
    if (!error)
        return {"Unknown error", false};
    try {
        std::rethrow_exception(error);
    } catch (const ASCError& ascError) {
        if (ascError.kind() == ASCError::Kind::apiErrors)
            return classifyAPIErrors(ascError.errors(), buildLabel);
    } catch (...) {
    }
    return {errorDescription(error, "Unknown error"), false};
}

}  // namespace vantrel::app
