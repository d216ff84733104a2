/*
 * Builds a review status report for one app. run resolves the app, reads its versions and customer
 * reviews in parallel, and takes the first version as the latest. classify looks that version's
 * state up in a fixed table, and the match shapes both the rejection object and the summary
 * sentence. The web addresses are put together from a configurable base and handed to the caller
 * as text. A failed versions read ends the call, while a failed reviews read just leaves the
 * review list empty.
 */
#include "Server/Tools/ReviewStatusTool.hpp"

#include <algorithm>
#include <cstdlib>

#include "Server/ToolSupport/AppResolution.hpp"
#include "Server/ToolSupport/MarketRows.hpp"
#include "Server/ToolSupport/ParallelReads.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

namespace {

// Built on the first call and shared by reference afterwards; C++ makes that first construction
// thread-safe. Entries are filled by position, so their order must follow RejectionInfo: state,
// label, explanation, causes, next steps. The state is the lookup key and has to match App Store
// Connect's spelling exactly. Several next steps mention resolutionCenterURL, which is a key of
// the reply built in run, so renaming that key means editing these texts as well.
const std::vector<RejectionInfo>& rejectionTable() {
    static const std::vector<RejectionInfo> table = {
        {"DEVELOPER_REJECTED",
         "Pulled by you",
         "You (the developer) cancelled the submission before Apple could review it. This is a "
         "'developer-rejected' state, not an Apple rejection.",
         {"You noticed a bug after submitting and cancelled to avoid shipping it.",
          "Marketing decided to delay the launch.", "A teammate clicked Reject by mistake."},
         {"Edit metadata or attach a new build as needed.",
          "Re-submit when ready — no Apple feedback to address."}},
        {"METADATA_REJECTED",
         "Metadata rejected",
         "Apple's reviewer rejected the metadata (description, keywords, screenshots, promotional text, "
         "in-app purchase descriptions). The binary itself is fine — only the store listing needs changes.",
         {"Keywords reference competitor app names or brand terms you don't own.",
          "Description claims features the app doesn't actually have, or exaggerates AI capabilities.",
          "Screenshots show UI that doesn't match the current build, or contain device frames Apple "
          "disallows for that template.",
          "Promotional text includes pricing details or 'sale' language Apple forbids in that field.",
          "App preview video doesn't represent app functionality accurately."},
         {"Open Resolution Center (resolutionCenterURL) — Apple's reviewer wrote exactly which field "
          "violates which guideline.",
          "Use vantrel_pull_metadata to inspect every locale's metadata; use vantrel_push_metadata or "
          "vantrel_translate_field to fix the offending field.",
          "Re-submit once the change is uploaded — no new binary required."}},
        {"INVALID_BINARY",
         "Invalid binary",
         "Apple's automated pre-review checks rejected the binary itself before it reached a human "
         "reviewer. Code-level issues, not metadata.",
         {"Missing required Info.plist entries (NSCameraUsageDescription, etc.) for an entitlement the "
          "binary requests.",
          "iOS deployment target lower than what Apple currently accepts (refresh Xcode + bump deployment "
          "target).",
          "PrivacyInfo.xcprivacy missing or incomplete for SDKs your app links to.",
          "Encryption export compliance flag not set (run vantrel_build_and_ship and let it auto-set "
          "encryption-exempt; or check Settings → Build & Ship → autoDeclareEncryptionExempt is ON).",
          "Binary signed with a wrong certificate or for the wrong distribution channel."},
         {"Read Apple's automated email — it usually lists the exact failing rule.",
          "Fix the build configuration in Xcode, archive again, run vantrel_build_and_ship to upload a fresh "
          "binary.",
          "Re-submit once the new build is processed by ASC."}},
        {"REJECTED",
         "Functionally rejected",
         "Apple's reviewer found a guideline violation in the app's actual functionality during manual "
         "review — the most serious of the rejection states. Usually requires both a metadata change AND a "
         "new binary.",
         {"App crashes during reviewer test (often due to a state the reviewer hits that real users don't).",
          "Functionality doesn't match the description (e.g. 'AI-powered' but no actual AI).",
          "Privacy issues — collects data without disclosing in privacy nutrition label, or uses sensitive "
          "permissions for non-essential features.",
          "Subscription/IAP flow doesn't comply with guideline 3.1 (terms, restore button, price clarity).",
          "Account deletion missing (required since 2022) or login wall in front of basic functionality "
          "(guideline 5.1.1(v)).",
          "Misleading marketing — promo screenshots show features the app doesn't have."},
         {"Resolution Center (resolutionCenterURL) is the only place Apple writes the specific guideline "
          "they cited — open it FIRST.",
          "Fix the code path the reviewer found, archive a new build, run vantrel_build_and_ship.",
          "Reply in Resolution Center explaining the fix BEFORE re-submitting — speeds up re-review.",
          "Re-submit; expect ~24h before the same or different reviewer takes it again."}},
    };
    return table;
}

}  // namespace

// Reads the environment on each call, so nothing is cached. A variable that is set but empty
// counts as unset and gives the default address.
std::string ascWebBaseURL() {
    const char* configured = std::getenv("VANTREL_ASC_WEB_BASE_URL");
    std::string base =
        configured != nullptr && *configured != '\0' ? configured : "https://appstoreconnect.apple.com";
    // Callers append paths that begin with a slash, so one left here would be doubled. The loop
    // removes a whole run of them: a value ending in two slashes loses both. The empty check keeps
    // back() valid when the value consists of slashes alone.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

// Takes a pointer so that an app without versions can be passed as null. The result is a copy of
// the table entry, which the caller may keep or change without touching the shared table.
std::optional<RejectionInfo> ReviewStatusTool::classify(
    const ASCResource<AppStoreVersionAttributes>* version) {
    // The null test has to come first, since the second test reads through the pointer. After this
    // line the state can be dereferenced.
    if (version == nullptr || !version->attributes.appStoreState)
        return std::nullopt;
    // Linear search with an exact, case-sensitive comparison; the first match wins, so a state
    // should appear in the table once. METADATA_REJECTED stops at the second entry, while
    // READY_FOR_SALE passes all four and ends in nullopt, which run reports as no rejection.
    for (const auto& info : rejectionTable()) {
        if (info.state == *version->attributes.appStoreState)
            return info;
    }
    return std::nullopt;
}

namespace {

// The default and maximum quoted for reviewLimit are plain text; the values in force are the 10
// and 50 passed to limitArgument in run. Change them together.
const ArgumentList& reviewStatusArguments() {
    static const ArgumentList list{
        appArgument(),
        ToolArgument::integer("reviewLimit",
                              "How many recent customer reviews to fetch. Default 10, max 50."),
    };
    return list;
}

}  // namespace

// Tells the assistant which states are explained and names the recentReviews key for charting, so
// it has to follow changes to the table and to the reply's keys.
ToolDescriptor ReviewStatusTool::descriptor() {
    return ToolDescriptor{"vantrel_review_status",
                          "Inspect an app's current App Store Connect review\n"
                          "status — especially useful for diagnosing a rejection.\n"
                          "Returns the most recent version's state (with the\n"
                          "rejection type explained if applicable —\n"
                          "DEVELOPER_REJECTED, METADATA_REJECTED, INVALID_BINARY,\n"
                          "or REJECTED), a timeline of recent version states,\n"
                          "the most recent customer reviews (which often reveal\n"
                          "what triggered Apple's reviewer), and a deep link to\n"
                          "the Resolution Center where Apple writes the actual\n"
                          "rejection message — that exact text is NOT exposed\n"
                          "via the public ASC API, only via the web UI.\n"
                          "\n"
                          "Visualization tip: `recentReviews` makes a great\n"
                          "rating-distribution chart (bar of 1-5 stars\n"
                          "counted) or a sentiment-over-time timeline. In\n"
                          "artifact-capable clients (Claude web, Claude\n"
                          "Desktop), render directly; in others pipe through\n"
                          "`vantrel_render_chart`.",
                          JSONValue(reviewStatusArguments().schema())};
}

// Arguments are read before the app is resolved, and the app before the two reads, because both
// reads need its id.
ToolOutcome ReviewStatusTool::run(const ASCClientProtocol& client, const JSONValue& given) {
    const ToolArguments arguments(reviewStatusArguments(), given);
    const std::string query = requireAppQuery(arguments);
    const std::int64_t reviewLimit = limitArgument(arguments, "reviewLimit", 10, 50);
    const auto app = resolveApp(client, query, AppUse::read);

    // Declared outside the block below so that the results outlive the ParallelReads object.
    std::vector<ASCResource<AppStoreVersionAttributes>> versions;
    std::vector<ASCResource<CustomerReviewAttributes>> reviews;
    {
        // Both reads start before either is waited for, so their waiting times overlap instead of
        // adding up. The lambdas capture client, app and reviewLimit by reference; all three are
        // declared outside this block and so outlive it. Each read gets a stop token to hand to
        // the client.
        ParallelReads reads;
        auto versionsRead =
            reads.start([&](std::stop_token stop) { return client.getRecentAppStoreVersions(app.id, stop); });
        auto reviewsRead = reads.start([&](std::stop_token stop) {
            return client.getCustomerReviews(app.id, reviewLimit, std::nullopt, stop);
        });
        // Collected outside the try below, so a failure here leaves run as the tool's error. The
        // report cannot be built without versions.
        versions = reads.collect(versionsRead);
        // Reviews are context only: without them the status is still worth reporting.
        try {
            // Catches every exception, so a failed reviews read looks the same in the reply as an
            // app without reviews: an empty list and "Pulled 0".
            reviews = reviewsRead.get();
        } catch (...) {
            reviews.clear();
        }
    }

    // Relies on the client returning the newest version first, as nothing is sorted here. The
    // pointer refers into versions, so that vector must not be changed while latest is in use.
    const auto* latest = versions.empty() ? nullptr : &versions.front();
    const auto rejection = classify(latest);
    const std::string base = ascWebBaseURL();
    // Goes into the summary of a rejected version and into the resolutionCenterURL field.
    const std::string resolutionCenter = base + "/apps/" + app.id + "/distribution/messages";
    const std::string versionPage = base + "/apps/" + app.id + "/distribution/ios/version/inflight";

    // Starting from an explicit array keeps the field a list even when no row is added.
    JSON recentVersions = JSON::array();
    // At most 15 rows: with 20 versions, indexes 0 to 14 are kept. An app with fewer stops at its
    // own size.
    for (std::size_t i = 0; i < versions.size() && i < 15; ++i)
        recentVersions.push_back(reviewVersionRow(versions[i]));
    JSON recentReviews = JSON::array();
    // The limit was already sent with the request; applying it again keeps the list within it
    // whatever number comes back.
    for (std::size_t i = 0; i < reviews.size() && i < static_cast<std::size_t>(reviewLimit); ++i)
        recentReviews.push_back(customerReviewRow(reviews[i]));

    // Falls back to what the caller typed, so the summary always has a subject. The name field in
    // the reply uses an empty string instead.
    const std::string label = app.attributes.name.value_or(query);
    const std::string count = std::to_string(reviews.size());
    std::string summary;
    // The missing version is handled first because both other branches read through latest. A
    // rejection implies a version, since classify returns nothing for null.
    if (latest == nullptr) {
        summary = label + " has no versions on ASC.";
    } else if (rejection) {
        // The table's label and state are set into the sentence, for example "version 2.1 is in
        // Metadata rejected state (METADATA_REJECTED)".
        summary = label + " version " + latest->attributes.versionString.value_or("?") + " is in " +
                  rejection->label + " state (" + rejection->state + "). " + rejection->explanation +
                  " Apple's exact message is in Resolution Center: " + resolutionCenter + ". Pulled " +
                  count + " recent customer review(s) for additional context.";
    } else {
        // Reached for a state that is not in the table; "?" fills in for a missing version string
        // or state.
        summary = label + " version " + latest->attributes.versionString.value_or("?") + " is in " +
                  latest->attributes.appStoreState.value_or("?") + " — no rejection. Pulled " + count +
                  " recent customer review(s).";
    }

    // Stays null unless a table entry matched, so the rejection key is present in every successful
    // reply and callers can test it for null.
    JSON rejectionObject = nullptr;
    if (rejection) {
        rejectionObject = JSON{{"type", rejection->state},
                               {"humanLabel", rejection->label},
                               {"explanation", rejection->explanation},
                               {"commonCauses", rejection->commonCauses},
                               {"nextSteps", rejection->nextSteps}};
    }
    // The moved values are not used again after this point. latestVersion is built by the same row
    // function as the recentVersions entries, so the two share one shape.
    return ToolOutcome::success(
        prettyJSON(JSON{{"app",
                         {{"id", app.id},
                          {"name", app.attributes.name.value_or("")},
                          {"bundleId", app.attributes.bundleId.value_or("")}}},
                        {"latestVersion", latest == nullptr ? JSON(nullptr) : reviewVersionRow(*latest)},
                        {"rejection", std::move(rejectionObject)},
                        {"recentVersions", std::move(recentVersions)},
                        {"recentReviews", std::move(recentReviews)},
                        {"resolutionCenterURL", resolutionCenter},
                        {"ascVersionPageURL", versionPage},
                        {"note",
                         "Apple's actual rejection message text is not exposed via the public ASC API — open "
                         "resolutionCenterURL to "
                         "read what the reviewer wrote."},
                        {"summary", summary}}));
}

}  // namespace vantrel::mcp
