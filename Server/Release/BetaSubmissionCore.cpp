#include "Server/Release/BetaSubmissionCore.hpp"

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Text.hpp"
#include "Server/Tools/Tool.hpp"

namespace vantrel::mcp {

namespace {

using Build = ASCResource<BuildAttributes>;
using Group = ASCResource<BetaGroupAttributes>;

std::string groupLabel(const Group& group) {
    return group.attributes.name.value_or(group.id);
}

Build explicitBuild(const ASCClientProtocol& client, const ASCResource<ASCAppAttributes>& app,
                    const std::string& platform, const std::string& buildId) {
    for (const auto& build : client.getRecentBuilds(app.id, platform, std::nullopt, 50)) {
        if (build.id == buildId)
            return build;
    }
    throw ToolError::badArgument("Build id " + buildId + " not found among recent builds for " +
                                 appLabel(app) + " on " + platform +
                                 ". Use vantrel_list_builds to find a valid build id.");
}

Build waitedBuild(const ASCClientProtocol& client, const ASCResource<ASCAppAttributes>& app,
                  const std::string& platform, bool waitForProcessing, std::int64_t maxWaitSec,
                  std::int64_t pollIntervalSec, const PollPacing& pacing) {
    const auto choice = SubmissionSteps(client, *pacing.clock, *pacing.sleeper)
                            .chooseBuild({.appId = app.id, .platform = platform},
                                         pollingPolicy(waitForProcessing, maxWaitSec, pollIntervalSec,
                                                       "submit-for-beta-review poll"),
                                         pacing.stop);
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
                     return "Timed out after " + std::to_string(maxWaitSec / 60) +
                            "m waiting for a VALID build on " + platform + ". Last state seen: " + state +
                            ". Re-run with a larger poll_minutes once Apple finishes processing.";
                 }});
}

void writeWhatToTest(const ASCClientProtocol& client, const Build& build, const std::string& whatToTest,
                     const std::string& locale, std::vector<std::string>& report) {
    const std::string text = text::trimmedWhiteSpace(whatToTest);
    if (text.empty())
        return;
    std::vector<ASCResource<BetaBuildLocalizationAttributes>> localizations;
    try {
        localizations = client.getBetaBuildLocalizations(build.id);
    } catch (const std::exception&) {
        // An unreadable list counts as none: a new localization is created.
    }
    for (const auto& localization : localizations) {
        if (localization.attributes.locale.value_or("") == locale) {
            client.updateBetaBuildLocalization(localization.id, text);
            report.push_back("✓ Updated 'What to test' (" + locale + ")");
            return;
        }
    }
    client.createBetaBuildLocalization(build.id, locale, text);
    report.push_back("✓ Created 'What to test' (" + locale + ")");
}

std::vector<Group> chooseGroups(const ASCClientProtocol& client, const ASCResource<ASCAppAttributes>& app,
                                const std::vector<std::string>& wanted, std::vector<std::string>& report) {
    const auto groups = client.listBetaGroups(app.id);
    std::vector<Group> selected;
    if (!wanted.empty()) {
        for (const auto& entry : wanted) {
            const Group* found = nullptr;
            for (const auto& group : groups) {
                if (group.id == entry) {
                    found = &group;
                    break;
                }
            }
            for (const auto& group : groups) {
                if (!found && text::lowercased(group.attributes.name.value_or("")) == text::lowercased(entry))
                    found = &group;
            }
            if (!found) {
                throw ToolError::badArgument("Beta group '" + entry + "' not found on " + appLabel(app) +
                                             ". Use vantrel_list_beta_groups to see what exists.");
            }
            selected.push_back(*found);
        }
        return selected;
    }
    std::vector<std::string> names;
    for (const auto& group : groups) {
        if (group.attributes.isInternalGroup.value_or(false)) {
            selected.push_back(group);
            if (group.attributes.name)
                names.push_back(*group.attributes.name);
        }
    }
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
                             const std::string& platform, const std::optional<std::string>& buildIdArg,
                             bool waitForProcessing, std::int64_t maxWaitSec,
                             const std::vector<std::string>& groupNamesOrIds, const std::string& whatToTest,
                             const std::string& locale, bool submitForExternalReview,
                             std::int64_t pollIntervalSec, bool declareCompliance, const PollPacing& pacing) {
    const bool explicitId = buildIdArg && !buildIdArg->empty();
    const Build build = explicitId ? explicitBuild(client, app, platform, *buildIdArg)
                                   : waitedBuild(client, app, platform, waitForProcessing, maxWaitSec,
                                                 pollIntervalSec, pacing);
    const std::string label = buildLabel(build);

    std::vector<std::string> report;
    if (build.attributes.state() == BuildProcessingState::valid) {
        report.push_back("✓ Selected VALID build #" + label + " (id " + shortId(build.id) + ")");
    } else {
        report.push_back("⚠ Selected build #" + label + " (id " + shortId(build.id) + ") in state " +
                         build.attributes.processingState.value_or("unknown") + ", not VALID");
    }
    report.push_back(complianceLine(
        build,
        SubmissionSteps(client, *pacing.clock, *pacing.sleeper).declareCompliance(build, declareCompliance)));
    writeWhatToTest(client, build, whatToTest, locale, report);

    const auto groups = chooseGroups(client, app, groupNamesOrIds, report);
    std::vector<std::string> attached;
    std::vector<std::string> labels;
    bool anyExternal = false;
    for (const auto& group : groups) {
        labels.push_back(groupLabel(group));
        anyExternal = anyExternal || !group.attributes.isInternalGroup.value_or(false);
        try {
            client.attachBuildToBetaGroup(group.id, build.id);
            attached.push_back(groupLabel(group));
        } catch (...) {
            if (!ASCError::isDuplicate(std::current_exception()))
                throw;
            attached.push_back(groupLabel(group) + " (already attached)");
        }
    }
    report.push_back("✓ Attached build #" + label + " to: " + text::joined(attached, ", "));

    std::string reviewState;
    bool submitted = false;
    if (!anyExternal) {
        report.push_back("✓ Internal groups only — no Beta App Review needed.");
    } else if (!submitForExternalReview) {
        report.push_back(
            "ℹ External groups selected but submit_for_external_review=false. External testers won't see "
            "this "
            "build until Beta App Review is approved.");
    } else {
        submitted = true;
        try {
            const auto submission = client.submitBuildForBetaReview(build.id);
            reviewState = submission.attributes.betaReviewState.value_or("WAITING_FOR_REVIEW");
            report.push_back("✓ Submitted build #" + label + " for Beta App Review (" + reviewState + ")");
        } catch (...) {
            if (!ASCError::isDuplicate(std::current_exception()))
                throw;
            report.push_back("✓ Beta App Review already in progress for build #" + label);
        }
    }

    const std::size_t n = groups.size();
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
