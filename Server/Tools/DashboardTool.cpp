/*
 * Gathers what is known about one app into a single JSON payload for a dashboard. After the app is
 * resolved, versions, builds and reviews are read in parallel; the phased release follows, because
 * it needs the id of the version chosen from the first read. Tracked keywords come from the local
 * store and sales are fetched only when a vendor number is known. Problems with the rollout or the
 * sales report are absorbed into their own sections, so they do not cost the caller the rest.
 * Small helpers shape the sections, and the run joins them with a one-line summary.
 */
#include "Server/Tools/DashboardTool.hpp"

#include <cstdio>
#include <map>

#include "Core/Client/ASCError.hpp"
#include "Core/Client/SalesReportVersion.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Revenue/SalesReportParser.hpp"
#include "Server/ToolSupport/AppResolution.hpp"
#include "Server/ToolSupport/MarketRows.hpp"
#include "Server/ToolSupport/ParallelReads.hpp"
#include "Server/ToolSupport/PlatformArgument.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

namespace {

// 30 days of 86,400 seconds each, the distance that "delta30d" looks back.
constexpr auto kThirtyDays = std::chrono::seconds(2'592'000);

// Sent along with the payload and refers to its keys by name, so renaming a key in run means
// changing this text too.
const char* const kRenderingHints =
    "This payload is built for one-shot dashboard rendering. In artifact-capable clients (Claude web, Claude "
    "Desktop), generate a single React + recharts artifact with: (1) header card showing app name + current "
    "version + state + platform, (2) build queue bar from buildStateCounts, (3) tracked-keywords table with "
    "sparkline per row built from `trackedKeywords[].recent`, (4) reviews card with rating-distribution bar "
    "from "
    "`reviews.ratingDistribution` plus the most recent N reviews, (5) optional sales card from "
    "`sales.totals` if "
    "non-null, (6) phased-release callout if `phasedRelease` is non-null. In terminal clients, summarise "
    "each "
    "section in markdown and optionally pipe `trackedKeywords[].recent` through `vantrel_render_chart` for "
    "individual SVG sparklines.";

// Missing attributes appear in the payload as empty strings, not as null.
std::string text(const std::optional<std::string>& value) {
    return value.value_or("");
}

JSON versionItem(const ASCResource<AppStoreVersionAttributes>& version, const std::string& platform) {
    const auto& a = version.attributes;
    return JSON{{"versionString", text(a.versionString)},
                {"state", text(a.appStoreState)},
                {"releaseType", text(a.releaseType)},
                {"createdDate", text(a.createdDate)},
                {"platform", a.platform.value_or(platform)}};
}

// "complianceSet" tells whether the encryption question was answered, not what the answer was: a
// stored false still gives true here.
JSON buildItem(const ASCResource<BuildAttributes>& build) {
    const auto& a = build.attributes;
    return JSON{{"id", build.id},
                {"version", text(a.version)},
                {"state", text(a.processingState)},
                {"uploadedDate", text(a.uploadedDate)},
                {"complianceSet", a.usesNonExemptEncryption.has_value()}};
}

// Builds the review section and hands the average back through the reference, because the summary
// line needs it as well. Reviews without a rating count towards "totalReturned" but not towards
// the average: ratings 5, 4 and none give 9 / 2 = 4.5 with three returned.
JSON reviewsSection(const std::vector<ASCResource<CustomerReviewAttributes>>& reviews, std::int64_t limit,
                    double& average) {
    std::int64_t sum = 0;
    std::int64_t rated = 0;
    std::map<std::int64_t, std::int64_t> tally;
    for (const auto& review : reviews) {
        if (const auto rating = review.attributes.rating) {
            sum = checkedSum(sum, *rating);
            ++rated;
            ++tally[*rating];
        }
    }
    // With no rated review the average is 0.0, which avoids a division by zero.
    average = rated == 0 ? 0.0 : static_cast<double>(sum) / static_cast<double>(rated);
    JSON distribution = JSON::array();
    // Goes through all five star values, so the histogram has a bar for each; tally[stars] yields
    // 0 for a value that did not occur.
    for (std::int64_t stars = 1; stars <= 5; ++stars)
        distribution.push_back(JSON{{"stars", stars}, {"count", tally[stars]}});
    JSON recent = JSON::array();
    // The average and the histogram cover the whole list, while the rows stop at the limit.
    for (std::size_t i = 0; i < reviews.size() && i < static_cast<std::size_t>(limit); ++i)
        recent.push_back(customerReviewRow(reviews[i]));
    return JSON{{"averageRating", average},
                {"ratingDistribution", std::move(distribution)},
                {"totalReturned", static_cast<std::int64_t>(reviews.size())},
                {"recent", std::move(recent)}};
}

// Does not let a failed download, unpacking or parsing escape: the section then says "available":
// false with the reason. Readers therefore meet three forms of "sales": null without a vendor
// number, totals, or this notice.
JSON salesSection(const ASCClientProtocol& client, const std::string& vendor, TimePoint now) {
    const std::string date = defaultSalesReportDate(now);
    try {
        const auto body = client.getSalesReport(vendor, "SALES", "SUMMARY", "DAILY", date,
                                                SalesReportVersion::current("SALES", "SUMMARY"));
        const auto rows = SalesReportParser::parseTSV(SalesReportParser::gunzip(body));
        // The ToolError handler has to stay ahead of the general one, since handlers are tried in
        // order and the general one would take it too.
        return JSON{{"reportDate", date},
                    {"rowCount", static_cast<std::int64_t>(rows.size())},
                    {"totals", totalsJSON(rows)}};
    } catch (const ToolError& error) {
        // Totals that leave the range: the caller's arguments were fine, so no "Invalid argument".
        return JSON{{"reportDate", date}, {"available", false}, {"reason", error.payload()}};
    } catch (const std::exception& error) {
        return JSON{{"reportDate", date}, {"available", false}, {"reason", failureText(error)}};
    }
}

// Turns a state code into words for the summary: "WAITING_FOR_REVIEW" becomes "waiting for
// review", and a missing state becomes "?".
std::string spokenState(const std::optional<std::string>& state) {
    std::string spoken = state.value_or("?");
    for (char& c : spoken) {
        if (c == '_')
            c = ' ';
    }
    return text::lowercased(spoken);
}

}  // namespace

// Relies on the snapshots being ordered from oldest to newest: the last one is taken as the
// current rank and the backward walk depends on the same order.
JSON DashboardTool::keywordItem(const TrackedKeywordEntry& entry, TimePoint now) {
    const auto& snapshots = entry.snapshots;
    JSON latestRank = nullptr;
    JSON delta = nullptr;
    // If the newest snapshot has no rank, both the latest rank and the delta stay null, even when
    // older snapshots have one.
    if (!snapshots.empty() && snapshots.back().rank) {
        const std::int64_t latest = *snapshots.back().rank;
        latestRank = latest;
        const TimePoint cutoff = now - kThirtyDays;
        // Walking back from the newest, the first snapshot at or before the cutoff is the one
        // closest to 30 days ago. If it has no rank the delta stays null; the search does not go
        // on to older ones.
        for (auto it = snapshots.rbegin(); it != snapshots.rend(); ++it) {
            if (it->ts <= cutoff) {
                // Old rank minus new rank, so a positive number is a climb: from 18 to 12 gives 6.
                if (it->rank)
                    delta = *it->rank - latest;
                break;
            }
        }
    }
    JSON recent = JSON::array();
    // Start of the last 60 snapshots. 75 snapshots start at index 15; the comparison keeps the
    // unsigned subtraction from wrapping when there are fewer than 60.
    const std::size_t first = snapshots.size() > 60 ? snapshots.size() - 60 : 0;
    for (std::size_t i = first; i < snapshots.size(); ++i)
        recent.push_back(JSON{{"ts", iso8601(snapshots[i].ts)}, {"rank", rankJSON(snapshots[i].rank)}});
    return JSON{{"keyword", entry.keyword},
                {"country", entry.country},
                {"latestRank", std::move(latestRank)},
                {"delta30d", std::move(delta)},
                {"snapshotCount", static_cast<std::int64_t>(snapshots.size())},
                {"recent", std::move(recent)}};
}

namespace {

const ArgumentList& dashboardArguments() {
    static const ArgumentList list{
        appArgument(),
        platformArgument("ASC platform. Default IOS."),
        ToolArgument::integer("review_limit", "Max recent reviews to include. Default 10, capped at 50."),
        ToolArgument::integer("build_limit", "Max recent builds to include. Default 5, capped at 50."),
        ToolArgument::string("vendor_number",
                             "Optional. Adds yesterday's SALES SUMMARY to the dashboard. Falls back to "
                             "VANTREL_ASC_VENDOR_NUMBER env var."),
    };
    return list;
}

}  // namespace

ToolDescriptor DashboardTool::descriptor() {
    return ToolDescriptor{"vantrel_dashboard",
                          "Composite \"executive summary\" for one app —\n"
                          "fans out 4-6 ASC + local reads in parallel\n"
                          "and returns a single payload sized for one\n"
                          "dashboard render. Sections:\n"
                          "\n"
                          "  · app identity + current version state\n"
                          "  · recent builds + processing-state counts\n"
                          "  · tracked keywords with latest rank,\n"
                          "    30-day delta, and last-60-snapshot\n"
                          "    series for sparklines\n"
                          "  · reviews: average rating, 1-5 star\n"
                          "    distribution histogram, last N reviews\n"
                          "  · phased rollout (if active on the\n"
                          "    current version)\n"
                          "  · daily sales totals (if vendor_number\n"
                          "    provided or VANTREL_ASC_VENDOR_NUMBER\n"
                          "    env set)\n"
                          "\n"
                          "Designed for one-shot dashboard rendering:\n"
                          "in Claude web / Claude Desktop, the LLM\n"
                          "should generate a single React artifact with\n"
                          "one card per section (recharts for the\n"
                          "sparklines + distribution). In terminal\n"
                          "clients, summarise in markdown sections.\n"
                          "\n"
                          "Wall time ≈ slowest single ASC call (~500ms)\n"
                          "thanks to parallel fan-out, not the sum of\n"
                          "all reads.",
                          JSONValue(dashboardArguments().schema())};
}

// Runs with the default keyword store and the system clock; the overload below takes both from its
// caller, which allows a fixed time and prepared keyword data.
ToolOutcome DashboardTool::run(const ASCClientProtocol& client, const JSONValue& arguments) {
    return run(client, arguments, KeywordTrackingStore(), SystemClock());
}

ToolOutcome DashboardTool::run(const ASCClientProtocol& client, const JSONValue& given,
                               const KeywordTrackingStore& store, const Clock& clock) {
    const ToolArguments arguments(dashboardArguments(), given);
    const std::string query = requireAppQuery(arguments);
    const std::string platform = platformArg(arguments);
    const std::int64_t reviewLimit = limitArgument(arguments, "review_limit", 10, 50);
    const std::int64_t buildLimit = limitArgument(arguments, "build_limit", 5, 50);
    const auto vendor = vendorNumberArgument(arguments);
    // Has to finish before the parallel reads, which all need the app's id.
    const auto app = resolveApp(client, query, AppUse::read);

    std::vector<ASCResource<AppStoreVersionAttributes>> versions;
    std::vector<ASCResource<BuildAttributes>> builds;
    std::vector<ASCResource<CustomerReviewAttributes>> reviews;
    {
        // All three reads are started before the first is collected; collecting right after each
        // start would run them one after another. The lambdas hold references to the locals above,
        // and the results are declared outside the block so that they outlive it.
        ParallelReads reads;
        auto versionsRead =
            reads.start([&](std::stop_token stop) { return client.getRecentAppStoreVersions(app.id, stop); });
        auto buildsRead = reads.start([&](std::stop_token stop) {
            return client.getRecentBuilds(app.id, platform, std::nullopt, buildLimit, stop);
        });
        auto reviewsRead = reads.start([&](std::stop_token stop) {
            return client.getCustomerReviews(app.id, reviewLimit, std::nullopt, stop);
        });
        versions = reads.collect(versionsRead);
        builds = reads.collect(buildsRead);
        reviews = reads.collect(reviewsRead);
    }

    // Points into versions, so that vector must not be changed from here on. The versions were
    // read without a platform filter, and the first one in the returned order that matches the
    // platform counts as the current one.
    const ASCResource<AppStoreVersionAttributes>* current = nullptr;
    for (const auto& version : versions) {
        if (version.attributes.platform && *version.attributes.platform == platform) {
            current = &version;
            break;
        }
    }
    JSON phased = nullptr;
    // Without a version on this platform there is nothing to ask about, and "phasedRelease" stays
    // null.
    if (current != nullptr) {
        try {
            if (const auto release = client.getPhasedRelease(current->id)) {
                phased = JSON{{"state", text(release->attributes.phasedReleaseState)},
                              {"startDate", text(release->attributes.startDate)},
                              {"currentDayNumber", rankJSON(release->attributes.currentDayNumber)}};
            }
        } catch (const std::exception&) {
            phased = nullptr;  // the rollout is an extra: the version itself is still reported
        }
    }

    const TimePoint now = clock.now();
    JSON keywords = JSON::array();
    const std::string bundleId = text(app.attributes.bundleId);
    // Keywords are stored under the bundle id; without one the store is not asked and the list
    // stays empty.
    if (!bundleId.empty()) {
        for (const auto& entry : store.filter(bundleId))
            keywords.push_back(keywordItem(entry, now));
    }

    JSON recentBuilds = JSON::array();
    JSON stateCounts = JSON::object();
    for (const auto& build : builds) {
        recentBuilds.push_back(buildItem(build));
        const std::string state = build.attributes.processingState.value_or("UNKNOWN");
        // value() supplies 0 for a state not seen before, so VALID, VALID, PROCESSING gives
        // {"PROCESSING": 1, "VALID": 2}. A build without a state is counted as "UNKNOWN", although
        // its own row shows an empty string.
        stateCounts[state] = stateCounts.value(state, std::int64_t{0}) + 1;
    }

    double average = 0;
    // Sets average, so it has to run before the summary below uses it.
    JSON reviewsObject = reviewsSection(reviews, reviewLimit, average);
    JSON sales = vendor ? salesSection(client, *vendor, clock.now()) : JSON(nullptr);

    // The summary is put together before the payload, because the return statement moves the
    // keywords away and their number is needed here.
    std::vector<std::string> lines;
    lines.push_back(app.attributes.name.value_or(query));
    if (current != nullptr) {
        lines.push_back("v" + current->attributes.versionString.value_or("?") + " on " + platform + " is " +
                        spokenState(current->attributes.appStoreState));
    } else {
        lines.push_back("no version found on " + platform);
    }
    lines.push_back(std::to_string(builds.size()) + " recent build(s)");
    lines.push_back(std::to_string(keywords.size()) + " tracked keyword(s)");
    // Left out when there are no reviews, as the average of 0.0 would read like a real rating. The
    // text looks like "3 recent review(s) avg 4.5★", and snprintf keeps it within the buffer.
    if (!reviews.empty()) {
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "%zu recent review(s) avg %.1f\u2605", reviews.size(), average);
        lines.emplace_back(buffer);
    }
    if (vendor)
        lines.emplace_back("sales included");

    return ToolOutcome::success(prettyJSON(
        JSON{{"app", {{"name", text(app.attributes.name)}, {"bundleId", bundleId}, {"appStoreId", app.id}}},
             {"platform", platform},
             {"currentVersion", current == nullptr ? JSON(nullptr) : versionItem(*current, platform)},
             {"recentBuilds", std::move(recentBuilds)},
             {"buildStateCounts", std::move(stateCounts)},
             {"trackedKeywords", std::move(keywords)},
             {"reviews", std::move(reviewsObject)},
             {"phasedRelease", std::move(phased)},
             {"sales", std::move(sales)},
             {"summary", text::joined(lines, " \u00B7 ")},
             {"renderingHints", kRenderingHints}}));
}

}  // namespace vantrel::mcp
