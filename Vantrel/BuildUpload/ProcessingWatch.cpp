/*
 * Performs a single look at App Store Connect for an uploaded build and reports what it found.
 * poll() lists recent builds, lets newBuildCandidate() pick this run's, has the encryption answer
 * declared, then maps the processing state to an outcome, attaching the build once it is valid. It
 * neither waits nor loops: the caller repeats it, passing the returned memory into the next call.
 */
#include "Vantrel/BuildUpload/ProcessingWatch.hpp"

#include <exception>

#include "Core/Foundation/ErrorText.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Submission/SubmissionSteps.hpp"
#include "Vantrel/BuildUpload/VersionPreflight.hpp"

namespace vantrel::app {

namespace {

const Logger& logger() {
    static const Logger instance(std::string(kLogSubsystem), "BuildController");
    return instance;
}

// For log lines only, requests use the full id. An id shorter than eight characters comes back
// whole.
std::string shortId(const std::string& id) {
    return id.substr(0, 8);
}

}  // namespace

// Returns the first match, so the list has to be newest first. With builds C (13), B (12) and A
// (11), a snapshot of A and the number 12, C is passed over and B returned; with the number
// unknown, C is returned. A build that carries no number never matches a known one.
std::optional<ASCResource<BuildAttributes>> ProcessingWatch::newBuildCandidate(
    const std::vector<ASCResource<BuildAttributes>>& builds, const std::set<std::string>& snapshot,
    const std::optional<std::string>& buildNumber) {
    for (const auto& build : builds) {
        if (snapshot.count(build.id))
            continue;
        // With the archive's number known, a build without it is someone else's, or an older one that a
        // failed snapshot left unlisted.
        if (!buildNumber || build.attributes.version == *buildNumber)
            return build;
    }
    return std::nullopt;
}

ProcessingWatch::Outcome ProcessingWatch::poll(const ASCClientProtocol& client, const Inputs& inputs,
                                               Memory memory, std::stop_token stop) {
    Outcome outcome;
    // Moved in before anything can fail, so the early returns below also hand the memory back for
    // the next poll.
    outcome.memory = std::move(memory);
    std::vector<ASCResource<BuildAttributes>> builds;
    try {
        builds = client.getRecentBuilds(inputs.appStoreId, VersionPreflight::ascPlatform(inputs.platform),
                                        std::nullopt, 20, stop);
    } catch (const std::exception& error) {
        logger().notice("Poll iteration failed (will retry): " + std::string(error.what()));
        // Kept apart from pending, so the caller can tell a failed request from a build that is
        // still on its way.
        outcome.kind = Outcome::Kind::requestFailed;
        return outcome;
    }
    const auto candidate = newBuildCandidate(builds, inputs.snapshot, inputs.buildNumber);
    const auto state = candidate ? candidate->attributes.state() : std::nullopt;
    // Covers both no candidate and a candidate whose state is not known; either way the outcome
    // stays pending and the build is not marked as seen.
    if (!state) {
        // The waiting line is added on each such poll until the build has been seen once; a later
        // gap in the listing adds nothing.
        if (!outcome.memory.seen)
            outcome.lines.push_back("Waiting for ASC to index our new build\u2026");
        return outcome;
    }
    const auto& build = *candidate;
    const std::string version = build.attributes.version.value_or("?");
    if (!outcome.memory.seen) {
        outcome.memory.seen = true;
        outcome.lines.push_back("ASC indexed our new build " + shortId(build.id) + " (v" + version +
                                "). Polling its state.");
    }
    outcome.state = state;
    // Done before the state is acted on, so a valid build has had its declaration tried before it
    // is attached. An id already in memory is skipped, which avoids a second request even if the
    // listing does not show the answer yet.
    if (!outcome.memory.declared.count(build.id))
        declareExempt(client, build, inputs.declareExempt, outcome, stop);
    switch (*state) {
        case BuildProcessingState::failed:
            outcome.kind = Outcome::Kind::failed;
            outcome.reason = "Build marked FAILED";
            break;
        case BuildProcessingState::invalid:
            outcome.kind = Outcome::Kind::failed;
            outcome.reason =
                "Build marked INVALID \u2014 likely missing entitlements, code signing, or export "
                "compliance.";
            break;
        case BuildProcessingState::valid:
            // attach() turns its own failures into log lines, so the build is reported ready
            // whether or not it could be attached.
            if (inputs.attach)
                attach(client, inputs, build.id, version, outcome, stop);
            outcome.kind = Outcome::Kind::ready;
            outcome.version = version;
            outcome.buildId = build.id;
            break;
        // The outcome keeps its initial kind, pending, and the caller polls again.
        case BuildProcessingState::processing:
            break;
    }
    return outcome;
}

void ProcessingWatch::declareExempt(const ASCClientProtocol& client,
                                    const ASCResource<BuildAttributes>& build, bool declare, Outcome& outcome,
                                    std::stop_token stop) {
    const ComplianceStep step = declareCompliance(client, build, declare, stop);
    if (step.kind == ComplianceStep::Kind::declared) {
        // Only a success is remembered. After a failure the id stays out of the set, so the next
        // poll tries again and may log the failure again.
        outcome.memory.declared.insert(build.id);
        outcome.lines.push_back("Declared usesNonExemptEncryption: false on build " + shortId(build.id) +
                                " \u2014 TestFlight will no longer show 'Missing Compliance'.");
    } else if (step.kind == ComplianceStep::Kind::failed) {
        const std::string reason = errorDescription(step.error, "");
        logger().notice("Could not auto-set encryption-exempt flag: " + reason);
        outcome.lines.push_back("Auto-compliance PATCH failed: " + reason +
                                " \u2014 set it manually in App Store Connect.");
    }
}

void ProcessingWatch::attach(const ASCClientProtocol& client, const Inputs& inputs,
                             const std::string& buildId, const std::string& version, Outcome& outcome,
                             std::stop_token stop) {
    if (inputs.appStoreId.empty())
        return;
    const std::string platform = VersionPreflight::ascPlatform(inputs.platform);
    const std::string platformName(displayName(inputs.platform));
    try {
        const auto versions = client.getEditableAppStoreVersions(inputs.appStoreId, stop);
        if (versions.empty()) {
            outcome.lines.push_back("No editable AppStoreVersion found \u2014 skip auto-attach.");
            return;
        }
        // Points into `versions`, which must therefore outlive the last use of the target below.
        // The list can hold several platforms, so the first entry for this build's platform is
        // taken.
        const ASCResource<AppStoreVersionAttributes>* target = nullptr;
        for (const auto& candidate : versions)
            if (candidate.attributes.platform == platform) {
                target = &candidate;
                break;
            }
        if (!target) {
            outcome.lines.push_back("No editable " + platformName +
                                    " version found \u2014 skip auto-attach. Bump the version first.");
            return;
        }
        client.attachBuildToAppStoreVersion(target->id, buildId, stop);
        outcome.lines.push_back("Attached " + platformName + " build " + shortId(buildId) + " (v" + version +
                                ") to AppStoreVersion " + shortId(target->id) +
                                " \u2014 Submit-for-Review is now unblocked.");
        // Set only after the request has returned, so a filled value means the attach went
        // through.
        outcome.attached = Attached{target->id, platform};
    } catch (const std::exception& error) {
        // Nothing is rethrown, because the build itself is valid and a failed attach must not turn
        // the outcome into a failure.
        logger().notice("Auto-attach failed: " + std::string(error.what()));
        outcome.lines.push_back("Auto-attach to AppStoreVersion failed: " + std::string(error.what()) +
                                " \u2014 Submit will retry the attach.");
    }
}

}  // namespace vantrel::app
