/*
 * Offers two TestFlight tools: one lists an app's beta groups, the other submits a build to
 * testers. The listing makes a single groups read and counts internal and external groups while
 * building its rows. The submission only prepares work: it reads all arguments, resolves the app,
 * looks up the local compliance setting, and packs everything into one request for
 * submitForBetaReviewCore, whose result becomes the reply. Group ids or names from the first tool
 * can be passed to the second.
 */
#include "Server/Tools/TestFlightTools.hpp"

#include "Server/Release/BetaSubmissionCore.hpp"
#include "Server/Release/BuildConfigResolution.hpp"
#include "Server/Release/ReleaseArguments.hpp"
#include "Server/ToolSupport/AppResolution.hpp"
#include "Server/ToolSupport/LocaleArgument.hpp"
#include "Server/ToolSupport/PlatformArgument.hpp"
#include "Server/ToolSupport/PublicText.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

namespace {

const ArgumentList& listBetaGroupsArguments() {
    static const ArgumentList list{
        appArgument(),
    };
    return list;
}

}  // namespace

ToolDescriptor ListBetaGroupsTool::descriptor() {
    return ToolDescriptor{"vantrel_list_beta_groups",
                          "List every TestFlight beta-tester group on an app —\n"
                          "both internal (team-only) and external (public). Use\n"
                          "this to discover group ids before calling\n"
                          "vantrel_submit_for_beta_review with a specific\n"
                          "`groups` list. Read-only.",
                          JSONValue(listBetaGroupsArguments().schema())};
}

// Read-only counterpart of the submission below: it resolves the app for reading and changes
// nothing.
ToolOutcome ListBetaGroupsTool::run(const ASCClientProtocol& client, const JSONValue& given) {
    const ToolArguments arguments(listBetaGroupsArguments(), given);
    const std::string query = requireAppQuery(arguments);
    const auto app = resolveApp(client, query, AppUse::read);
    const auto groups = client.listBetaGroups(app.id);
    JSON rows = JSON::array();
    std::size_t internal = 0;
    for (const auto& group : groups) {
        // A group without the flag is treated as external, both in its row and in the totals.
        const bool isInternal = group.attributes.isInternalGroup.value_or(false);
        // The bool adds 1 or 0, so internal can never exceed the number of groups and the
        // subtraction in the summary cannot wrap around.
        internal += isInternal;
        rows.push_back(JSON{{"id", group.id},
                            {"name", group.attributes.name.value_or("")},
                            {"isInternal", isInternal},
                            {"publicLinkOpen", group.attributes.publicLinkEnabled.value_or(false)}});
    }
    // Also picks the plural: 1 gives "1 beta group", while 0 and 3 give "beta groups". Three
    // groups with one internal read "1 internal, 2 external".
    const std::size_t n = groups.size();
    return ToolOutcome::success(prettyJSON(
        JSON{{"app", appNameAndBundle(app)},
             {"groups", rows},
             {"summary", "Found " + std::to_string(n) + " beta group" + (n == 1 ? "" : "s") + " on " +
                             app.attributes.name.value_or("this app") + " — " + std::to_string(internal) +
                             " internal, " + std::to_string(n - internal) + " external."}}));
}

namespace {

// The defaults named in these descriptions are plain text. Those for locale and
// submit_for_external_review are set by value_or in run, and the others by the helpers that read
// them or by the submission core, so a changed default needs its description changed too.
const ArgumentList& submitForBetaReviewArguments() {
    static const ArgumentList list =
        ArgumentList{
            appArgument(),
            platformArgument("ASC platform code. Defaults to IOS."),
            ToolArgument::string(
                "build_id",
                "Optional. ASC build id to submit. If omitted, the newest VALID build on the "
                "platform is auto-picked."),
            ToolArgument::strings("groups",
                                  "Beta group names or ids. Empty / omitted → every internal group on "
                                  "the app."),
            ToolArgument::string(
                "whats_new",
                "'What to test' text shown to TestFlight users. Optional — omit to leave the "
                "build's existing localization untouched."),
            ToolArgument::string(
                "locale",
                "Locale for the 'What to test' text. Defaults to en-US (Apple's fallback locale "
                "for international testers)."),
            ToolArgument::boolean(
                "submit_for_external_review",
                "If any selected group is external, also POST betaAppReviewSubmissions so external testers "
                "see the build once Apple approves. Default true."),
            waitForProcessingArgument(
                "If true, poll until the newest build for this platform reaches VALID. If false, fail fast "
                "when there's no VALID build yet. Default true."),
            pollMinutesArgument(),
        }
            .refusingUndeclared();
    return list;
}

}  // namespace

// The numbered steps describe work done behind submitForBetaReviewCore, not in run. This text is
// what the assistant plans with, so it should change whenever that sequence or a default does.
ToolDescriptor SubmitForBetaReviewTool::descriptor() {
    return ToolDescriptor{"vantrel_submit_for_beta_review",
                          "Submit a build to TestFlight beta testers. Mirrors\n"
                          "the Submit-to-TestFlight sheet in the Vantrel desktop\n"
                          "app:\n"
                          "\n"
                          "  1. Resolve the target build — explicit `build_id`,\n"
                          "     or auto-pick the newest VALID build for the\n"
                          "     requested platform (polling until ASC finishes\n"
                          "     processing).\n"
                          "  2. PATCH `usesNonExemptEncryption: false` on the\n"
                          "     build if compliance isn't declared.\n"
                          "  3. POST/PATCH the \"What to test\" localization\n"
                          "     (`whats_new` text, `locale` defaults to en-US).\n"
                          "  4. Attach the build to each requested beta group\n"
                          "     (resolves names case-insensitively, or take\n"
                          "     ids verbatim). Empty list → defaults to every\n"
                          "     internal group on the app.\n"
                          "  5. If any selected group is external AND\n"
                          "     `submit_for_external_review` is true (default),\n"
                          "     POST `betaAppReviewSubmissions` so external\n"
                          "     testers can see the build once Apple approves.\n"
                          "\n"
                          "Internal groups don't need Beta App Review — they\n"
                          "see the build immediately after attach. External\n"
                          "groups only see APPROVED builds. The default\n"
                          "behaviour is \"submit external groups for review so\n"
                          "they see this build automatically once approved\" —\n"
                          "set `submit_for_external_review: false` to attach\n"
                          "without queueing for review (useful when you want\n"
                          "to gate the external rollout manually).\n"
                          "\n"
                          "Runs synchronously. The poll loop for build VALID\n"
                          "dominates wall time; cap with `poll_minutes`.",
                          JSONValue(submitForBetaReviewArguments().schema())};
}

// Every argument is read before resolveApp, so a bad one fails the call before App Store Connect
// is contacted. There is no catch here: errors from the resolution or the submission reach the
// caller as they are. The call blocks until the core returns, which may include waiting for a
// build to finish processing.
ToolOutcome SubmitForBetaReviewTool::run(const ASCClientProtocol& client, const JSONValue& given,
                                         const MCPBuildConfigStore& store, const PollPacing& pacing) {
    const ToolArguments arguments(submitForBetaReviewArguments(), given);
    const std::string query = requireAppQuery(arguments);
    // Omitted and empty both end up as an empty list, which the tool's description defines as
    // every internal group on the app. The choice of groups is left to the core.
    const auto groups = optionalStringArray(arguments, "groups").value_or(std::vector<std::string>{});
    // An omitted text becomes an empty string, the form in which the request says that no new text
    // was given.
    const std::string whatsNew = optionalString(arguments, "whats_new").value_or("");
    requirePublicText("whats_new", whatsNew);
    // The default is filled in even when whats_new is empty, so the request carries a locale in
    // either case.
    const std::string locale = optionalLocaleArg(arguments, "locale").value_or("en-US");
    const bool wait = waitsForProcessing(arguments);
    // The caller gives minutes, but the request counts in seconds, the same unit as the poll
    // interval.
    const std::int64_t budget = waitBudgetSeconds(arguments);
    // Kept optional so that the core can tell an explicit build from a request to pick the newest
    // valid one.
    const auto buildId = optionalString(arguments, "build_id");
    const std::string platform = platformArg(arguments);
    // Leaving the argument out means true, so holding external groups back from review takes an
    // explicit false. According to the description it matters only when a selected group is
    // external.
    const bool external = optionalBool(arguments, "submit_for_external_review").value_or(true);

    // Resolved for writing, unlike in the listing tool, because the submission changes the app's
    // builds and groups.
    const auto app = resolveApp(client, query, AppUse::write);
    // Comes from the stored build configuration for this bundle id and platform, not from a tool
    // argument, so it has to wait until the app is resolved. It decides whether the core may
    // declare encryption compliance on the build.
    const bool declare = declaresComplianceFor(store, app.attributes.bundleId, platform);
    // Designated initializers must follow the order in which the struct declares its fields, so a
    // reordering there has to be repeated here. Naming the fields also keeps the three bools, and
    // the two second counts, from being swapped unnoticed.
    const BetaSubmissionRequest request{.platform = platform,
                                        .buildId = buildId,
                                        .waitForProcessing = wait,
                                        .maxWaitSec = budget,
                                        .pollIntervalSec = kPollIntervalSec,
                                        .groups = groups,
                                        .whatToTest = whatsNew,
                                        .locale = locale,
                                        .submitForExternalReview = external,
                                        .declareCompliance = declare};
    // The core's JSON is returned without changes, so the shape of the reply is decided there.
    // pacing travels beside the request and is not part of it.
    return ToolOutcome::success(prettyJSON(submitForBetaReviewCore(client, app, request, pacing)));
}

}  // namespace vantrel::mcp
