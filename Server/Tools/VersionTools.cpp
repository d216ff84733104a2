/*
 * Implements three tools that share one shape: a static argument list feeds both the published
 * schema and the parsing in run(), then the app is resolved, the client is called and a JSON
 * answer with a readable "summary" is returned. Create looks for a matching version before making
 * one, list turns builds into rows and totals, and submit gathers its settings and hands the work
 * to submitForReviewCore. Arguments are read before the first client call, so a bad request stops
 * before anything is changed. Nothing here catches exceptions, so failures thrown by the helpers
 * or the client pass straight to the caller.
 */
#include "Server/Tools/VersionTools.hpp"

#include <algorithm>
#include <string>

#include "Core/Foundation/Text.hpp"
#include "Server/Release/BuildConfigResolution.hpp"
#include "Server/Release/ReleaseArguments.hpp"
#include "Server/Release/ReviewSubmissionCore.hpp"
#include "Server/ToolContract/Tool.hpp"
#include "Server/ToolSupport/AppResolution.hpp"
#include "Server/ToolSupport/PlatformArgument.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

namespace {

// Shared by the create and submit tools. The list tool has its own wording because leaving the
// platform out there means no filter instead of a default.
const char* const kPlatformDefaultIOS = "ASC platform code. Defaults to IOS.";

// Missing text attributes become "" and a missing "expired" becomes false, so each row has the
// same keys. "complianceSet" tells whether the encryption question was answered, not what the
// answer was: a stored false still gives true, and only an absent value gives false.
JSON buildRow(const ASCResource<BuildAttributes>& build) {
    const auto& a = build.attributes;
    return JSON{{"id", build.id},
                {"version", a.version.value_or("")},
                {"state", a.processingState.value_or("")},
                {"uploadedDate", a.uploadedDate.value_or("")},
                {"expired", a.expired.value_or(false)},
                {"complianceSet", a.usesNonExemptEncryption.has_value()}};
}

// Built on first use and kept for the life of the program, so the returned reference stays valid.
// descriptor() and run() both use it, which keeps the advertised arguments and the accepted ones
// the same.
const ArgumentList& createVersionArguments() {
    static const ArgumentList list =
        ArgumentList{
            appArgument(),
            ToolArgument::string(
                "version",
                "Marketing version string, e.g. '2.4.4'. Must be greater than the current live "
                "version. Required.")
                .required(),
            platformArgument(kPlatformDefaultIOS),
        }
            .refusingUndeclared();
    return list;
}

}  // namespace

ToolDescriptor CreateVersionTool::descriptor() {
    return ToolDescriptor{"vantrel_create_version",
                          "Create a new AppStoreVersion on ASC for an app — the\n"
                          "\"+ Version\" step before any metadata edits or build\n"
                          "submissions can happen for a new release. If a\n"
                          "version with the same string already exists for the\n"
                          "same platform, returns the existing one (idempotent).\n"
                          "Defaults to iOS; pass platform explicitly for macOS\n"
                          "/ tvOS / visionOS apps.",
                          JSONValue(createVersionArguments().schema())};
}

// Repeating a call is harmless when the version is found in the list: the answer then carries
// "created": false and no create request is sent. Both answers have the same shape, so a caller
// can read the version id without checking which case occurred.
ToolOutcome CreateVersionTool::run(const ASCClientProtocol& client, const JSONValue& given) {
    const ToolArguments arguments(createVersionArguments(), given);
    const std::string query = requireAppQuery(arguments);
    const std::string versionArg = requireString(arguments, "version");
    const std::string platform = platformArg(arguments);

    // Resolved for writing, unlike in the list tool, because this call may create a version.
    const auto app = resolveApp(client, query, AppUse::write);
    // Used in the summaries only. An app without a name is called by the query the caller typed,
    // while the "name" field in the JSON stays "".
    const std::string label = app.attributes.name.value_or(query);
    JSON appJSON = JSON{{"id", app.id},
                        {"name", app.attributes.name.value_or("")},
                        {"bundleId", app.attributes.bundleId.value_or("")}};

    // The search must come before the create call below, and only a match in this list prevents
    // that call.
    for (const auto& version : client.getRecentAppStoreVersions(app.id)) {
        const auto& a = version.attributes;
        // Version strings are compared as exact text, so "2.4" does not match an existing "2.4.0".
        // An absent version string never equals the argument, which is why it can be dereferenced
        // further down. Only the listed version's platform is uppercased; the comparison relies on
        // platformArg giving upper case. The platform has to match too: 2.4.4 on another platform
        // does not count as existing.
        if (a.versionString != versionArg || text::uppercased(a.platform.value_or("")) != platform)
            continue;
        return ToolOutcome::success(prettyJSON(JSON{
            {"app", appJSON},
            {"version", JSON{{"id", version.id},
                             {"versionString", *a.versionString},
                             {"platform", a.platform.value_or(platform)},
                             {"state", a.appStoreState.value_or("")}}},
            {"created", false},
            {"summary", label + " already has version " + versionArg + " on " + platform +
                            " (state: " + a.appStoreState.value_or("?") + ") — returning existing one."}}));
    }

    // Reached only when no listed version matched. An error from App Store Connect leaves as an
    // exception, so "created": true is reported only after the call returned.
    const auto created = client.createAppStoreVersion(app.id, platform, versionArg);
    const auto& a = created.attributes;
    // The response may lack a state; the answer then gives the one a new version normally starts
    // in. The version string and platform fall back to the requested values in the same way.
    const std::string state = a.appStoreState.value_or("PREPARE_FOR_SUBMISSION");
    return ToolOutcome::success(prettyJSON(
        JSON{{"app", appJSON},
             {"version", JSON{{"id", created.id},
                              {"versionString", a.versionString.value_or(versionArg)},
                              {"platform", a.platform.value_or(platform)},
                              {"state", state}}},
             {"created", true},
             {"summary", "Created version " + versionArg + " for " + label + " on " + platform +
                             ". State: " + state + ". Ready for metadata edits + build attach."}}));
}

namespace {

// Built without refusingUndeclared(), unlike the lists of the create and submit tools.
const ArgumentList& listBuildsArguments() {
    static const ArgumentList list{
        appArgument(),
        platformArgument("Optional. Restrict to one platform."),
        ToolArgument::string(
            "marketing_version",
            "Optional. Restrict to builds matching a specific marketing version (e.g. '2.4.4')."),
        ToolArgument::integer("limit", "Number of builds to return. Default 20. Capped at 200."),
    };
    return list;
}

}  // namespace

ToolDescriptor ListBuildsTool::descriptor() {
    return ToolDescriptor{"vantrel_list_builds",
                          "List recent uploaded builds for an app, with\n"
                          "their processing state and export-compliance\n"
                          "status. Filter by platform and/or marketing\n"
                          "version. Read-only.",
                          JSONValue(listBuildsArguments().schema())};
}

// Only reads from App Store Connect. The filters go to the client with the request, so the totals
// describe the builds that came back, not all builds of the app.
ToolOutcome ListBuildsTool::run(const ASCClientProtocol& client, const JSONValue& given) {
    const ToolArguments arguments(listBuildsArguments(), given);
    const std::string query = requireAppQuery(arguments);
    // An absent platform stays empty and is passed on as such; it is shown as "(any)" in the
    // answer. The marketing version works the same way.
    const std::optional<std::string> platform = optionalPlatformArg(arguments);
    const auto marketingVersion = optionalString(arguments, "marketing_version");
    const auto limitArg = optionalInt(arguments, "limit");
    // Values out of range are pulled to the nearest bound instead of being refused: 0 or -5
    // becomes 1, 500 becomes 200, and an absent limit becomes 20.
    const std::int64_t limit = limitArg ? std::clamp<std::int64_t>(*limitArg, 1, 200) : 20;

    const auto app = resolveApp(client, query, AppUse::read);
    const auto builds = client.getRecentBuilds(app.id, platform, marketingVersion, limit);
    JSON rows = JSON::array();
    std::int64_t valid = 0, processing = 0, failed = 0;
    for (const auto& build : builds) {
        rows.push_back(buildRow(build));
        const std::string state = build.attributes.processingState.value_or("");
        // Each comparison adds 1 or 0. The states are matched exactly, and FAILED and INVALID
        // share one counter. A build with another state or none is counted in "returned" only, so
        // the three counters can add up to less: with three VALID, one PROCESSING and one without
        // a state, the totals are 3, 1, 0 and returned 5.
        valid += state == "VALID";
        processing += state == "PROCESSING";
        failed += state == "FAILED" || state == "INVALID";
    }
    const auto returned = static_cast<std::int64_t>(builds.size());
    return ToolOutcome::success(prettyJSON(
        JSON{{"app", appNameAndBundle(app)},
             {"platform", platform.value_or("(any)")},
             {"marketingVersion", marketingVersion.value_or("(any)")},
             {"builds", rows},
             {"totals",
              JSON{{"valid", valid}, {"processing", processing}, {"failed", failed}, {"returned", returned}}},
             {"summary", "Found " + std::to_string(returned) + " build(s) — " + std::to_string(valid) +
                             " VALID, " + std::to_string(processing) + " PROCESSING, " +
                             std::to_string(failed) + " failed/invalid."}}));
}

namespace {

// The wait and poll arguments come from shared helpers, and run() reads them back with the
// matching waitsForProcessing and waitBudgetSeconds.
const ArgumentList& submitForReviewArguments() {
    static const ArgumentList list =
        ArgumentList{
            appArgument(),
            platformArgument(kPlatformDefaultIOS),
            waitForProcessingArgument(
                "If true, poll until the newest build for this platform+version reaches VALID. If false, "
                "fail fast when there's no VALID build yet. Default true."),
            pollMinutesArgument(),
        }
            .refusingUndeclared();
    return list;
}

}  // namespace

ToolDescriptor SubmitForReviewTool::descriptor() {
    return ToolDescriptor{"vantrel_submit_for_review",
                          "Finish the post-upload pipeline for an app that\n"
                          "already has an editable AppStoreVersion and an\n"
                          "uploaded build. Mirrors the Submit-for-Review flow\n"
                          "in the Vantrel desktop app:\n"
                          "\n"
                          "  1. Locate the editable AppStoreVersion for the\n"
                          "     requested platform.\n"
                          "  2. Poll `/v1/builds` until the newest build\n"
                          "     matching that platform + marketing version is\n"
                          "     VALID (or surface FAILED/INVALID terminal\n"
                          "     states).\n"
                          "  3. PATCH `usesNonExemptEncryption: false` on the\n"
                          "     build if compliance isn't declared.\n"
                          "  4. Attach the build to the AppStoreVersion.\n"
                          "  5. Find or create a draft Review Submission for\n"
                          "     the app + platform (a rejected version goes\n"
                          "     back through the submission that holds it).\n"
                          "  6. Attach the version as a submission item.\n"
                          "  7. Flip `submitted: true` — Apple takes over.\n"
                          "\n"
                          "Use this after vantrel_build_and_ship (without\n"
                          "submit:true), or when a build was uploaded via the\n"
                          "Vantrel GUI or another machine and you want Claude\n"
                          "to drive the final submit.\n"
                          "\n"
                          "Runs synchronously. The poll loop dominates wall\n"
                          "time — give it up to `poll_minutes` (default 30)\n"
                          "for Apple to finish processing the build.",
                          JSONValue(submitForReviewArguments().schema())};
}

// Prepares the submission and leaves its steps to submitForReviewCore. The pacing is handed
// through untouched, so a caller can replace the default waiting behaviour.
ToolOutcome SubmitForReviewTool::run(const ASCClientProtocol& client, const JSONValue& given,
                                     const MCPBuildConfigStore& store, const PollPacing& pacing) {
    const ToolArguments arguments(submitForReviewArguments(), given);
    const std::string query = requireAppQuery(arguments);
    const std::string platform = platformArg(arguments);
    const bool wait = waitsForProcessing(arguments);
    // The argument is given in minutes, but the budget passed on is in seconds, like the poll
    // interval.
    const std::int64_t budget = waitBudgetSeconds(arguments);

    const auto app = resolveApp(client, query, AppUse::write);
    ReviewSubmissionOptions options;
    // Has to follow resolveApp, since the stored setting is looked up by the app's bundle id and
    // the platform. The result decides whether the submission may declare export compliance
    // itself, and it must be set before the options are passed on.
    options.declareCompliance = declaresComplianceFor(store, app.attributes.bundleId, platform);
    return ToolOutcome::success(prettyJSON(
        submitForReviewCore(client, app, platform, wait, budget, kPollIntervalSec, options, pacing)));
}

}  // namespace vantrel::mcp
