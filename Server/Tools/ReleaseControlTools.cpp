/*
 * Carries out the last steps of an App Store release through an App Store Connect client: starting
 * a waiting release, setting how a version goes out, and steering a phased rollout. Each run()
 * checks its arguments against an ArgumentList, resolves the app, picks one version of the
 * requested platform, applies the change if one is asked for, and answers with JSON that includes
 * a readable summary. descriptor() publishes the schema of the same list that run() checks
 * against, so the two stay in step. Which version is picked depends on the order in which the
 * client returns them.
 */
#include "Server/Tools/ReleaseControlTools.hpp"

#include <optional>
#include <string>
#include <vector>

#include "Core/Foundation/Text.hpp"
#include "Server/Release/SubmissionSteps.hpp"
#include "Server/ToolContract/Tool.hpp"
#include "Server/ToolSupport/AppResolution.hpp"
#include "Server/ToolSupport/PlatformArgument.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

namespace {

using Version = ASCResource<AppStoreVersionAttributes>;
using Phased = ASCResource<AppStoreVersionPhasedReleaseAttributes>;

// Tells the caller the default but does not apply it: the platform used comes from platformArg(),
// so the two must change together.
const char* const kPlatformDefault = "ASC platform. Default IOS.";

// Lowercases the value so that run() can compare it with lowercase literals: "Phased" matches
// "phased". It does not map the older words itself, and the comparisons in run() therefore accept
// "auto", "delete" and "complete" too.
std::string requiredLowered(const ToolArguments& arguments, const char* key) {
    return text::lowercased(requireString(arguments, key));
}

// The choice a strategy or an action names, in any case and by its older words.
std::optional<std::string> strategyChoice(std::string_view given) {
    // "AUTO" gives "automatic" and "Manual" gives "manual". An unknown word comes back lowercased
    // rather than as nullopt, so nothing is refused here.
    const std::string word = text::lowercased(given);
    return word == "auto" ? "automatic" : word;
}

// "Delete" gives "cancel" and "complete" gives "release_to_all"; other words pass through
// lowercased. An older word added here also needs its comparison in
// PhasedReleaseControlTool::run().
std::optional<std::string> phasedActionChoice(std::string_view given) {
    const std::string word = text::lowercased(given);
    if (word == "delete")
        return "cancel";
    return word == "complete" ? "release_to_all" : word;
}

// Keeps a missing number as JSON null, so the reader can tell "no day reported" from day 0.
JSON nullOr(const std::optional<std::int64_t>& value) {
    return value ? JSON(*value) : JSON(nullptr);
}

// The function-local static is built once, on the first call, and the returned reference stays
// valid for later calls from both descriptor() and run().
const ArgumentList& releaseNowArguments() {
    static const ArgumentList list =
        ArgumentList{
            appArgument(),
            platformArgument(kPlatformDefault),
        }
            .refusingUndeclared();
    return list;
}

}  // namespace

ToolDescriptor ReleaseNowTool::descriptor() {
    return ToolDescriptor{"vantrel_release_now",
                          "Trigger developer-driven release for the\n"
                          "AppStoreVersion sitting in\n"
                          "PENDING_DEVELOPER_RELEASE on the requested\n"
                          "platform. Use after Apple approves a version\n"
                          "that has `releaseType: MANUAL`. Errors with\n"
                          "helpful state info if no version is waiting.",
                          JSONValue(releaseNowArguments().schema())};
}

// No argument names a version: the first one of the platform in PENDING_DEVELOPER_RELEASE is
// released. The states of the platform's versions are gathered in the same pass, so the error can
// show what was found instead.
ToolOutcome ReleaseNowTool::run(const ASCClientProtocol& client, const JSONValue& given) {
    const ToolArguments arguments(releaseNowArguments(), given);
    const std::string query = requireAppQuery(arguments);
    const std::string platform = platformArg(arguments);
    const auto app = resolveApp(client, query, AppUse::write);
    const auto versions = client.getRecentAppStoreVersions(app.id);
    // Points into `versions`, which must stay alive and unchanged until the answer is built.
    const Version* waiting = nullptr;
    std::vector<std::string> states;
    for (const auto& version : versions) {
        if (version.attributes.platform != platform)
            continue;
        // A version without a state is left out of the list. It cannot be the waiting one either,
        // because an empty optional never equals a string.
        if (version.attributes.appStoreState)
            states.push_back(*version.attributes.appStoreState);
        // The test on `waiting` keeps the first match; the loop goes on without replacing it.
        if (!waiting && version.attributes.appStoreState == "PENDING_DEVELOPER_RELEASE")
            waiting = &version;
    }
    // With states READY_FOR_SALE and IN_REVIEW the message shows "[READY_FOR_SALE, IN_REVIEW]";
    // with no version of the platform, or none that has a state, it shows "[none]".
    if (!waiting) {
        throw ToolError::badArgument("No " + platform + " version waiting in PENDING_DEVELOPER_RELEASE for " +
                                     app.attributes.name.value_or(query) + ". Recent " + platform +
                                     " states: [" +
                                     (states.empty() ? std::string("none") : text::joined(states, ", ")) +
                                     "]. release_now works only after Apple approves the version.");
    }
    // The only write of this tool. The state is not read again afterwards, so success means that
    // the request went through, not that the version is already on sale.
    client.requestReleaseForVersion(waiting->id);
    return ToolOutcome::success(prettyJSON(
        JSON{{"app", appNameAndBundle(app)},
             {"versionId", waiting->id},
             {"versionString", waiting->attributes.versionString.value_or("")},
             {"platform", platform},
             {"summary", "Triggered release for v" + waiting->attributes.versionString.value_or("?") +
                             " on " + platform +
                             ". Apple should flip the state to READY_FOR_SALE within a few minutes."}}));
}

namespace {

// The date is not marked required because only one strategy needs it; run() enforces that. A new
// strategy listed here also needs a branch in run(), or it ends in the "Unknown strategy" error
// there.
const ArgumentList& setReleaseStrategyArguments() {
    static const ArgumentList list =
        ArgumentList{
            appArgument(),
            platformArgument(kPlatformDefault),
            ToolArgument::oneOf("strategy", {"manual", "automatic", "phased", "scheduled"},
                                "Release strategy. Required.")
                .spelledBy(&strategyChoice)
                .required(),
            ToolArgument::string(
                "earliest_release_date",
                "Required for strategy=scheduled. ISO 8601 timestamp, e.g. '2026-06-01T12:00:00Z'."),
        }
            .refusingUndeclared();
    return list;
}

}  // namespace

// The table in this text describes what the branches of run() do, so a change to one belongs in
// the other.
ToolDescriptor SetReleaseStrategyTool::descriptor() {
    return ToolDescriptor{"vantrel_set_release_strategy",
                          "Configure how the editable AppStoreVersion is\n"
                          "released once Apple approves it. PATCHes\n"
                          "`releaseType` on the version and creates or\n"
                          "deletes a phased-release resource so the on-ASC\n"
                          "state matches the strategy you pick:\n"
                          "\n"
                          "  · manual    → MANUAL, no phased rollout\n"
                          "  · automatic → AFTER_APPROVAL, no phased\n"
                          "  · phased    → AFTER_APPROVAL + 7-day phased\n"
                          "  · scheduled → SCHEDULED + earliest_release_date\n"
                          "\n"
                          "Operates on whichever version is currently\n"
                          "editable for the requested platform.",
                          JSONValue(setReleaseStrategyArguments().schema())};
}

// Settles the target version and the strategy first, then updates the release type, and last
// brings the phased release into line. If that last step fails, the new release type is already
// set; a repeated call with the same strategy starts from whatever phased release it then finds.
ToolOutcome SetReleaseStrategyTool::run(const ASCClientProtocol& client, const JSONValue& given) {
    const ToolArguments arguments(setReleaseStrategyArguments(), given);
    const std::string query = requireAppQuery(arguments);
    const std::string platform = platformArg(arguments);
    const std::string strategy = requiredLowered(arguments, "strategy");
    const auto date = optionalString(arguments, "earliest_release_date");

    const auto app = resolveApp(client, query, AppUse::write);
    // The first editable version of the platform wins. The pointer refers into `versions`, so that
    // container has to outlive the last use of `target`.
    const Version* target = nullptr;
    const auto versions = client.getEditableAppStoreVersions(app.id);
    for (const auto& version : versions) {
        if (version.attributes.platform == platform) {
            target = &version;
            break;
        }
    }
    if (!target) {
        throw ToolError::badArgument("No editable " + platform +
                                     " AppStoreVersion. Create one with vantrel_create_version first.");
    }

    std::string releaseType;
    // Kept apart from the release type because "automatic" and "phased" both use AFTER_APPROVAL;
    // the phased release is the only thing that tells them apart.
    bool wantPhased = false;
    if (strategy == "manual") {
        releaseType = "MANUAL";
    } else if (strategy == "automatic" || strategy == "auto") {
        releaseType = "AFTER_APPROVAL";
    } else if (strategy == "phased") {
        releaseType = "AFTER_APPROVAL";
        wantPhased = true;
    } else if (strategy == "scheduled") {
        // An empty date counts as a missing one. The check comes before the update, so a refused
        // call leaves the release type as it was.
        if (!date || date->empty()) {
            throw ToolError::badArgument(
                "`strategy: scheduled` requires `earliest_release_date` (ISO 8601, e.g. "
                "'2026-06-01T12:00:00Z').");
        }
        releaseType = "SCHEDULED";
    } else {
        throw ToolError::badArgument("Unknown strategy '" + argumentExcerpt(strategy) +
                                     "'. Use manual / automatic / phased / scheduled.");
    }

    client.updateAppStoreVersionReleaseType(target->id, releaseType, date);
    // The current phased release decides the step: wanted and missing is "created", wanted and
    // present "kept", unwanted and present "deleted", unwanted and missing "noop". Going from
    // phased to manual thus sets MANUAL and then reports "deleted".
    const auto phased = client.getPhasedRelease(target->id);
    std::string word = "noop";
    if (wantPhased && !phased) {
        // Created as INACTIVE, the rollout is prepared but not running; PhasedReleaseControlTool
        // counts only ACTIVE and PAUSED as running.
        client.createPhasedRelease(target->id, "INACTIVE");
        word = "created";
    } else if (wantPhased) {
        word = "kept";
    } else if (phased) {
        // Deletion takes the id of the phased release itself, while lookup and creation take the
        // version's id.
        client.deletePhasedRelease(phased->id);
        word = "deleted";
    }

    const std::string versionText = target->attributes.versionString.value_or("");
    return ToolOutcome::success(
        prettyJSON(JSON{{"app", appNameAndBundle(app)},
                        {"versionId", target->id},
                        {"versionString", versionText},
                        {"platform", platform},
                        {"strategy", strategy},
                        {"releaseType", releaseType},
                        {"earliestReleaseDate", date.value_or("")},
                        {"phasedRelease", word},
                        {"summary", "Set release strategy to " + strategy + " (releaseType: " + releaseType +
                                        ") on v" + target->attributes.versionString.value_or("?") + "/" +
                                        platform + ". Phased resource: " + word + "."}}));
}

namespace {

// A choice added here needs its own handling in run(), otherwise it is refused there as an unknown
// action.
const ArgumentList& phasedReleaseControlArguments() {
    static const ArgumentList list =
        ArgumentList{
            appArgument(),
            platformArgument(kPlatformDefault),
            ToolArgument::oneOf("action", {"status", "pause", "resume", "release_to_all", "cancel"},
                                "Action to perform. Required.")
                .spelledBy(&phasedActionChoice)
                .required(),
        }
            .refusingUndeclared();
    return list;
}

}  // namespace

ToolDescriptor PhasedReleaseControlTool::descriptor() {
    return ToolDescriptor{"vantrel_phased_release_control",
                          "Inspect or control an active phased rollout.\n"
                          "Auto-discovers the version that has a\n"
                          "phased-release resource attached on the\n"
                          "requested platform, then applies the action:\n"
                          "\n"
                          "  · status         → fetch current state + day\n"
                          "  · pause          → PATCH state=PAUSED\n"
                          "  · resume         → PATCH state=ACTIVE\n"
                          "  · release_to_all → PATCH state=COMPLETE\n"
                          "  · cancel         → DELETE the phased resource\n"
                          "\n"
                          "`release_to_all` ships the new version to all\n"
                          "users early. `cancel` skips the staged rollout\n"
                          "entirely (next App Store visit serves the new\n"
                          "version to everyone).",
                          JSONValue(phasedReleaseControlArguments().schema())};
}

// Walks the platform's recent versions to find a phased release, then patches, deletes or just
// reads it. Say 2.1 has an INACTIVE rollout and 2.0, returned after it, an ACTIVE one: "pause"
// goes to 2.0, while "status" and "cancel" go to 2.1.
ToolOutcome PhasedReleaseControlTool::run(const ASCClientProtocol& client, const JSONValue& given) {
    const ToolArguments arguments(phasedReleaseControlArguments(), given);
    const std::string query = requireAppQuery(arguments);
    const std::string platform = platformArg(arguments);
    const std::string action = requiredLowered(arguments, "action");

    const auto app = resolveApp(client, query, AppUse::write);
    const std::string noPhased = "No phased release found on any recent " + platform + " version for " +
                                 app.attributes.name.value_or(query) +
                                 ". Enable phased rollout first via vantrel_set_release_strategy with "
                                 "strategy=phased.";
    // Set only for the three actions that patch a state. It also steers the search: when it is
    // empty, the loop stops at the first phased release and `running` is not used as the target.
    std::optional<std::string> patchState;
    const bool cancels = action == "cancel" || action == "delete";
    if (action == "pause")
        patchState = "PAUSED";
    else if (action == "resume")
        patchState = "ACTIVE";
    else if (action == "release_to_all" || action == "complete")
        patchState = "COMPLETE";

    // The newest phased release is the target. Pause, resume and release-to-all look further for a
    // running rollout, so a newer version's planned one does not stand in for it; cancel never does,
    // so it cannot delete the live rollout while the planned one is meant.
    std::optional<std::pair<Version, Phased>> first;
    // May hold the same release as `first`, when the first one found is already running.
    std::optional<std::pair<Version, Phased>> running;
    for (const auto& version : client.getRecentAppStoreVersions(app.id)) {
        if (version.attributes.platform != platform)
            continue;
        // One request for each version of the platform, so the breaks below also save calls.
        const auto phased = client.getPhasedRelease(version.id);
        if (!phased)
            continue;
        // The pair holds copies, because `phased` ends with this pass of the loop and the target
        // is needed after it.
        if (!first)
            first.emplace(version, *phased);
        const auto state = phased->attributes.phasedReleaseState.value_or("");
        // A missing state reads as "" and, like INACTIVE or COMPLETE, does not count as running.
        if (state == "ACTIVE" || state == "PAUSED") {
            running.emplace(version, *phased);
            break;
        }
        if (!patchState)
            break;
    }
    if (!first)
        throw ToolError::badArgument(noPhased);
    // The names refer into the chosen optional without copying, so neither optional may be reset
    // or refilled from here on.
    const auto& [version, phased] = (patchState && running) ? *running : *first;
    // This check has to stay ahead of the branch below, where an unknown action would otherwise be
    // answered like "status".
    if (!patchState && !cancels && action != "status") {
        throw ToolError::badArgument("Unknown action '" + argumentExcerpt(action) +
                                     "'. Use status / pause / resume / release_to_all / cancel.");
    }

    const std::string stateBefore = phased.attributes.phasedReleaseState.value_or("");
    // The tool's own word for the answer: after a deletion there is no state to read back, and the
    // day number stays null.
    std::string stateAfter = "CANCELLED";
    JSON dayNumber = nullptr;
    if (cancels) {
        client.deletePhasedRelease(phased.id);
    } else {
        if (patchState)
            client.updatePhasedRelease(phased.id, *patchState);
        // Reads the release again so that the answer shows what App Store Connect now holds, not
        // what was asked for. If none comes back, the copy from the search stands in, and the
        // state after equals the state before.
        const auto after = client.getPhasedRelease(version.id).value_or(phased);
        stateAfter = after.attributes.phasedReleaseState.value_or("");
        dayNumber = nullOr(after.attributes.currentDayNumber);
    }
    // A pause of 2.0 on IOS gives the summary "Phased release for v2.0/IOS: pause → PAUSED." A
    // missing version or state shows as "?" there but as an empty string in its own field.
    return ToolOutcome::success(
        prettyJSON(JSON{{"app", appNameAndBundle(app)},
                        {"versionId", version.id},
                        {"versionString", version.attributes.versionString.value_or("")},
                        {"platform", platform},
                        {"action", action},
                        {"stateBefore", stateBefore},
                        {"stateAfter", stateAfter},
                        {"currentDayNumber", dayNumber},
                        {"summary", "Phased release for v" + version.attributes.versionString.value_or("?") +
                                        "/" + platform + ": " + action + " → " +
                                        (stateAfter.empty() ? std::string("?") : stateAfter) + "."}}));
}

}  // namespace vantrel::mcp
