#include "Server/Release/ReviewSubmissionCore.hpp"

#include <vector>

#include "Core/Foundation/Text.hpp"
#include "Server/Tools/Tool.hpp"

namespace vantrel::mcp {

namespace {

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

// Runs a write whose INVALID.DUPLICATE answer means it was done before; true when done now.
template <class Body>
bool doneOrDuplicate(Body&& body) {
    try {
        body();
        return true;
    } catch (...) {
        if (isDuplicateFailure(std::current_exception()))
            return false;
        throw;
    }
}

}  // namespace

JSON submitForReviewCore(const ASCClientProtocol& client, const ASCResource<ASCAppAttributes>& app,
                         const std::string& platform, bool waitForProcessing, std::int64_t maxWaitSec,
                         std::int64_t pollIntervalSec, const ReviewSubmissionOptions& options,
                         const PollPacing& pacing) {
    const auto version = editableVersion(client, app.id, platform);
    const std::string versionText = version.attributes.versionString.value_or("?");

    BuildWait wait{app.id,     platform,        versionText,        20, waitForProcessing,
                   maxWaitSec, pollIntervalSec, options.buildNumber};
    const std::string where = "v" + versionText + " on " + platform;
    WaitTexts texts{
        [&](const std::string& state) {
            return "Newest build for " + where + " entered terminal state " + state +
                   ". Fix the build (signing, entitlements, export compliance) and re-upload before "
                   "submitting.";
        },
        [&](const std::string& state) {
            return "No VALID build for " + where + ". Last state: " + state +
                   ". Upload one first with vantrel_build_and_ship.";
        },
        [&](const std::string& state) {
            return "Timed out after " + std::to_string(maxWaitSec / 60) + "m waiting for a VALID build at " +
                   where + ". Last state seen: " + state +
                   ". Re-run with a larger poll_minutes once Apple finishes processing, or check "
                   "vantrel_review_status.";
        },
        "submit-for-review poll"};
    const auto build = waitForValidBuild(client, wait, texts, pacing);
    const std::string label = buildLabel(build);

    std::vector<std::string> report;
    report.push_back("✓ Selected VALID build #" + label + " (id " + shortId(build.id) + ")");
    declareComplianceStep(client, build, options.declareCompliance, report);

    if (doneOrDuplicate([&] { client.attachBuildToAppStoreVersion(version.id, build.id); }))
        report.push_back("✓ Attached build #" + label + " to AppStoreVersion v" + versionText);
    else
        report.push_back("✓ Build #" + label + " already attached to v" + versionText);

    const auto draft = client.getDraftReviewSubmission(app.id, platform);
    const auto submission = draft ? *draft : client.createReviewSubmission(app.id, platform);
    report.push_back((draft ? "✓ Re-using existing draft submission " : "✓ Created new draft submission ") +
                     shortId(submission.id));

    if (doneOrDuplicate([&] { client.addReviewSubmissionItem(submission.id, version.id); }))
        report.push_back("✓ Added v" + versionText + " as submission item");
    else
        report.push_back("✓ v" + versionText + " already part of submission");

    client.submitReviewSubmission(submission.id);
    report.push_back("✓ Flipped submitted=true — Apple now owns the review");

    return JSON{{"app", appNameAndBundle(app)},
                {"platform", platform},
                {"versionId", version.id},
                {"versionString", versionText},
                {"buildId", build.id},
                {"buildNumber", build.attributes.version.value_or("")},
                {"reviewSubmissionId", submission.id},
                {"reusedExistingDraft", draft.has_value()},
                {"submitted", true},
                {"report", report},
                {"summary", "Submitted " + appLabel(app) + " v" + versionText + " (build #" + label +
                                ") on " + platform + " for review. State: WAITING_FOR_REVIEW."}};
}

}  // namespace vantrel::mcp
