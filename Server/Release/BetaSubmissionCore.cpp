/*
 * Carries one build through a TestFlight submission and returns the result as JSON. The entry
 * function settles on a build first, either looked up by id or produced by the polling wait. It
 * then handles compliance, writes the tester text, picks the groups, attaches the build to them
 * and, when called for, requests beta review. The stages share one list of report lines, so the
 * order of calls is the order the user reads. Failures leave as exceptions, which drops the
 * report, and nothing here undoes what earlier stages sent.
 */
#include "Server/Release/BetaSubmissionCore.hpp"

#include "Core/Foundation/Text.hpp"
#include "Core/Submission/BetaSubmissionSteps.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

namespace {

using Build = ASCResource<BuildAttributes>;
using Group = ASCResource<BetaGroupAttributes>;

// Searches only the 50 builds asked of the client and compares ids exactly, so an id outside that
// list ends in the error even if the build exists. The processing state is not checked here; the
// caller puts it in the report.
Build explicitBuild(const ASCClientProtocol& client, const ASCResource<ASCAppAttributes>& app,
                    const std::string& platform, const std::string& buildId) {
    for (const auto& build : client.getRecentBuilds(app.id, platform, std::nullopt, 50)) {
        if (build.id == buildId)
            return build;
    }
    throw ToolError::badArgument("Build id " + argumentExcerpt(buildId) +
                                 " not found among recent builds for " + appLabel(app) + " on " + platform +
                                 ". Use vantrel_list_builds to find a valid build id.");
}

// SubmissionSteps does the polling and reports how it ended; chosenBuild turns that ending into a
// build or a ToolError. The clock and sleeper are dereferenced, so pacing must hold both.
Build waitedBuild(const ASCClientProtocol& client, const ASCResource<ASCAppAttributes>& app,
                  const std::string& platform, bool waitForProcessing, std::int64_t maxWaitSec,
                  std::int64_t pollIntervalSec, const PollPacing& pacing) {
    const auto choice = SubmissionSteps(client, *pacing.clock, *pacing.sleeper)
                            .chooseBuild({.appId = app.id, .platform = platform},
                                         pollingPolicy(waitForProcessing, maxWaitSec, pollIntervalSec,
                                                       "submit-for-beta-review poll"),
                                         pacing.stop);
    // The texts go in by position: terminal, not waiting, timed out. They capture by reference,
    // which holds because chosenBuild calls at most one of them before it returns. It hands back a
    // reference into the local choice, so returning Build by value makes the copy that outlives
    // choice.
    return chosenBuild(
        choice, {[&](const std::string& state) {
                     return "Newest build on " + platform + " entered terminal state " + state +
                            ". Fix the build (signing, entitlements, export compliance) and re-upload before "
                            "submitting to TestFlight.";
                 },
                 [&](const std::string&) {
                     return "No VALID build for " + appLabel(app) + " on " + platform +
                            ". Upload one first with vantrel_build_and_ship.";
                 },
                 [&](const std::string& state) {
                     // Integer division gives whole minutes: 1800 seconds reads as 30m, 90 seconds
                     // as 1m.
                     return "Timed out after " + std::to_string(maxWaitSec / 60) +
                            "m waiting for a VALID build on " + platform + ". Last state seen: " + state +
                            ". Re-run with a larger poll_minutes once Apple finishes processing.";
                 }});
}

// Resolves the wanted names or ids, or falls back to the internal groups when none are given. The
// result is never empty: an unmatched entry throws, and so does a fallback that finds nothing.
// Only the fallback writes to the report, since there the user did not pick the groups.
std::vector<Group> chooseGroups(const ASCClientProtocol& client, const ASCResource<ASCAppAttributes>& app,
                                const std::vector<std::string>& wanted, std::vector<std::string>& report) {
    const auto groups = client.listBetaGroups(app.id);
    std::vector<Group> selected;
    if (!wanted.empty()) {
        for (const auto& entry : wanted) {
            const Group* found = nullptr;
            // Ids are tried against the whole list before names. In a single pass, a group whose
            // name equals another group's id could be taken first.
            for (const auto& group : groups) {
                if (group.id == entry) {
                    found = &group;
                    break;
                }
            }
            for (const auto& group : groups) {
                // Testing found first keeps an id match and makes the earliest of several equal
                // names win. "QA Team" and "qa team" count as equal.
                if (!found && text::lowercased(group.attributes.name.value_or("")) == text::lowercased(entry))
                    found = &group;
            }
            if (!found) {
                throw ToolError::badArgument("Beta group '" + argumentExcerpt(entry) + "' not found on " +
                                             appLabel(app) +
                                             ". Use vantrel_list_beta_groups to see what exists.");
            }
            selected.push_back(*found);
        }
        return selected;
    }
    std::vector<std::string> names;
    for (const auto& group : groups) {
        // A group without the flag counts as external and stays out of the default.
        if (group.attributes.isInternalGroup.value_or(false)) {
            selected.push_back(group);
            // An unnamed group is still selected; it is only absent from the report line.
            if (group.attributes.name)
                names.push_back(*group.attributes.name);
        }
    }
    // Stopping here means an external group is used only when the caller names it.
    if (selected.empty()) {
        throw ToolError::badArgument(
            "No internal beta groups exist on " + appLabel(app) +
            ", and no `groups` argument was supplied. Specify at least one group name "
            "or id, or create an internal group in App Store Connect.");
    }
    report.push_back("✓ Defaulting to internal groups: " + text::joined(names, ", "));
    return selected;
}

}  // namespace

JSON submitForBetaReviewCore(const ASCClientProtocol& client, const ASCResource<ASCAppAttributes>& app,
                             const BetaSubmissionRequest& request, const PollPacing& pacing) {
    const std::string& platform = request.platform;
    // An empty id counts as absent and leads to the wait instead of a failed lookup.
    const bool explicitId = request.buildId && !request.buildId->empty();
    // With an explicit id there is no polling, and the request's wait fields are not read.
    const Build build = explicitId ? explicitBuild(client, app, platform, *request.buildId)
                                   : waitedBuild(client, app, platform, request.waitForProcessing,
                                                 request.maxWaitSec, request.pollIntervalSec, pacing);
    const std::string label = buildLabel(build);

    std::vector<std::string> report;
    // The lookup by id accepts any state, so the report has to name the real one; a missing state
    // word becomes "unknown".
    if (build.attributes.state() == BuildProcessingState::valid) {
        report.push_back("✓ Selected VALID build #" + label + " (id " + shortId(build.id) + ")");
    } else {
        report.push_back("⚠ Selected build #" + label + " (id " + shortId(build.id) + ") in state " +
                         build.attributes.processingState.value_or("unknown") + ", not VALID");
    }
    // An outcome of kind failed becomes a report line too, so it does not stop the submission.
    report.push_back(complianceLine(build, declareCompliance(client, build, request.declareCompliance)));
    // When there is no line to show for the text, the report leaves the subject out.
    if (auto line = whatToTestLine(writeWhatToTest(client, build.id, request.locale, request.whatToTest),
                                   request.locale))
        report.push_back(std::move(*line));

    // This runs after the compliance and text stages, so an unknown group ends the call with those
    // already carried out.
    const auto groups = chooseGroups(client, app, request.groups, report);
    // The first group that refuses the build fails the call; the groups before it keep the build.
    const auto attachments = attachToBetaGroups(client, build.id, groups, {});
    // Rethrowing the stored exception keeps its original type for the caller.
    if (attachments.failure)
        std::rethrow_exception(attachments.failure);
    std::vector<std::string> attached;
    for (const auto& attachment : attachments.reached) {
        const bool already = attachment.kind == BetaGroupAttachment::Kind::alreadyAttached;
        attached.push_back(betaGroupName(attachment.group) + (already ? " (already attached)" : ""));
    }
    // These plain names become "groupsAttached"; the names with the "(already attached)" suffix
    // appear only in the report.
    std::vector<std::string> labels;
    bool anyExternal = false;
    for (const auto& group : groups) {
        labels.push_back(betaGroupName(group));
        // As in chooseGroups, a missing flag means external. Groups from the internal fallback all
        // have the flag set, so they never lead to a review request.
        anyExternal = anyExternal || !group.attributes.isInternalGroup.value_or(false);
    }
    report.push_back("✓ Attached build #" + label + " to: " + text::joined(attached, ", "));

    std::string reviewState;
    bool submitted = false;
    // One external group is enough to leave this branch: two internal groups and one external go
    // on to the review choices below.
    if (!anyExternal) {
        report.push_back("✓ Internal groups only — no Beta App Review needed.");
    } else if (!request.submitForExternalReview) {
        report.push_back(
            "ℹ External groups selected but submit_for_external_review=false. External testers won't see "
            "this "
            "build until Beta App Review is approved.");
    } else {
        // A review already in progress also counts as submitted. If the request throws, the
        // function ends and this value is never returned.
        submitted = true;
        const BetaReviewStep review = requestBetaAppReview(client, build.id);
        reviewState = review.state;
        if (review.alreadyInProgress)
            report.push_back("✓ Beta App Review already in progress for build #" + label);
        else
            report.push_back("✓ Submitted build #" + label + " for Beta App Review (" + reviewState + ")");
    }

    const std::size_t n = groups.size();
    // The review state stays an empty string unless a review was requested. The summary's plural
    // follows n: "1 group", "2 groups".
    return JSON{{"app", appNameAndBundle(app)},
                {"platform", platform},
                {"buildId", build.id},
                {"buildNumber", build.attributes.version.value_or("")},
                {"betaReviewState", reviewState},
                {"groupsAttached", labels},
                {"submittedForExternalReview", submitted},
                {"report", report},
                {"summary", "Sent " + appLabel(app) + " build #" + label + " to TestFlight (" +
                                std::to_string(n) + " group" + (n == 1 ? "" : "s") + ")" +
                                (submitted ? "; queued for Beta App Review." : ".")}};
}

}  // namespace vantrel::mcp
