/*
 * Takes an app's editable version through App Review submission and reports each step. The work
 * has two phases on one service: prepare yields the build choice, compliance and attachment
 * outcomes, and submit then fills in the draft and item outcomes. Both phases share the steps
 * object, whose later parts may be read only once the earlier ones have succeeded. Problems with
 * the version or the build become tool errors; a stored attachment failure is thrown again as it
 * was.
 */
#include "Server/Release/ReviewSubmissionCore.hpp"

#include <vector>

#include "Core/Foundation/Text.hpp"
#include "Core/Submission/ReviewSubmissionService.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

namespace {

// Returns the first version in the client's order whose platform equals the given code exactly.
// Versions without a platform can't match and are left out of the error text. If only a MAC_OS
// version is editable and IOS is asked for, the text lists [MAC_OS]; with nothing to list it says
// [none].
ASCResource<AppStoreVersionAttributes> editableVersion(const ASCClientProtocol& client,
                                                       const std::string& appId,
                                                       const std::string& platform) {
    const auto versions = client.getEditableAppStoreVersions(appId);
    std::vector<std::string> listed;
    for (const auto& version : versions) {
        if (version.attributes.platform == platform)
            return version;
        if (version.attributes.platform)
            listed.push_back(*version.attributes.platform);
    }
    throw ToolError::badArgument("No editable AppStoreVersion on " + platform + ". Editable versions: [" +
                                 (listed.empty() ? std::string("none") : text::joined(listed, ", ")) +
                                 "]. Create one with vantrel_create_version first.");
}

}  // namespace

// The editable version is looked up before any waiting, so a missing one fails at once instead of
// after the whole poll budget.
JSON submitForReviewCore(const ASCClientProtocol& client, const ASCResource<ASCAppAttributes>& app,
                         const std::string& platform, bool waitForProcessing, std::int64_t maxWaitSec,
                         std::int64_t pollIntervalSec, const ReviewSubmissionOptions& options,
                         const PollPacing& pacing) {
    const auto version = editableVersion(client, app.id, platform);
    const std::string versionText = version.attributes.versionString.value_or("?");
    // The plan goes to both prepare and submit, so the two phases work on the same version and
    // build settings.
    const ReviewSubmissionPlan plan{
        .appId = app.id,
        .platform = platform,
        .versionId = version.id,
        .versionString = versionText,
        .buildNumber = options.buildNumber,
        .wait = pollingPolicy(waitForProcessing, maxWaitSec, pollIntervalSec, "submit-for-review poll"),
        .declareCompliance = options.declareCompliance,
    };
    const ReviewSubmissionService service(client, *pacing.clock, *pacing.sleeper);
    // Not const, because submit later adds its outcomes to this same object.
    auto steps = service.prepare(plan, {}, pacing.stop);

    const std::string where = "v" + versionText + " on " + platform;
    // This must come before compliance and attach are dereferenced: it throws unless a build was
    // chosen. The result is a reference into steps.build, so steps has to stay alive while build
    // is used, down to the result document.
    const auto& build = chosenBuild(
        steps.build,
        {[&](const std::string& state) {
             return "Newest build for " + where + " entered terminal state " + state +
                    ". Fix the build (signing, entitlements, export compliance) and re-upload before "
                    "submitting.";
         },
         [&](const std::string& state) {
             return "No VALID build for " + where + ". Last state: " + state +
                    ". Upload one first with vantrel_build_and_ship.";
         },
         [&](const std::string& state) {
             // Integer division, so a budget of 1800 seconds is shown as 30m.
             return "Timed out after " + std::to_string(maxWaitSec / 60) + "m waiting for a VALID build at " +
                    where + ". Last state seen: " + state +
                    ". Re-run with a larger poll_minutes once Apple finishes processing, or check "
                    "vantrel_review_status.";
         }});
    const std::string label = buildLabel(build);

    std::vector<std::string> report;
    report.push_back("✓ Selected VALID build #" + label + " (id " + shortId(build.id) + ")");
    report.push_back(complianceLine(build, *steps.compliance));
    // The attachment failure arrives as a stored exception. Rethrowing it before submit keeps a
    // version from going to review without the chosen build attached.
    if (steps.attach->kind == AttachStep::Kind::failed)
        std::rethrow_exception(steps.attach->error);
    if (steps.attach->kind == AttachStep::Kind::attached)
        report.push_back("✓ Attached build #" + label + " to AppStoreVersion v" + versionText);
    else
        report.push_back("✓ Build #" + label + " already attached to v" + versionText);

    // The draft and itemAlreadyAdded are read only after this call. If it throws, no result
    // document is returned, so the lines below describe completed work.
    service.submit(plan, steps, {}, pacing.stop);
    // Resubmission is tested first, as it has its own wording; otherwise the reused flag decides
    // between the two draft texts. The result document has no separate field for a resubmission,
    // so only this report line tells of it.
    if (steps.draft->resubmitted) {
        report.push_back("✓ Re-using submission " + shortId(steps.draft->submissionId) +
                         " that App Review answered with unresolved issues");
    } else {
        report.push_back((steps.draft->reused ? "✓ Re-using existing draft submission "
                                              : "✓ Created new draft submission ") +
                         shortId(steps.draft->submissionId));
    }
    report.push_back(*steps.itemAlreadyAdded ? "✓ v" + versionText + " already part of submission"
                                             : "✓ Added v" + versionText + " as submission item");
    report.push_back("✓ Flipped submitted=true — Apple now owns the review");

    // "submitted" is a constant true because the failures above leave by exception. An absent
    // build number becomes an empty string here, while the summary uses the label.
    return JSON{{"app", appNameAndBundle(app)},
                {"platform", platform},
                {"versionId", version.id},
                {"versionString", versionText},
                {"buildId", build.id},
                {"buildNumber", build.attributes.version.value_or("")},
                {"reviewSubmissionId", steps.draft->submissionId},
                {"reusedExistingDraft", steps.draft->reused},
                {"submitted", true},
                {"report", report},
                {"summary", "Submitted " + appLabel(app) + " v" + versionText + " (build #" + label +
                                ") on " + platform + " for review. State: WAITING_FOR_REVIEW."}};
}

}  // namespace vantrel::mcp
