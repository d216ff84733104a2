/*
 * Looks up where an app stands in the public store search and keeps those ranks as a history per
 * app, keyword and storefront. A tool call is first checked against its argument list, then apps
 * are resolved through App Store Connect; the app's id goes to the search, its bundle id to the
 * tracking store. Tracking creates entries, refreshing adds snapshots to them, listing reads them
 * and untracking drops them, while the one-shot rank check leaves the store alone. The tool
 * classes hold no state: what lasts between calls is behind context.store, which is used through a
 * const context.
 */
#include "Server/Tools/KeywordTrackingTools.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "Core/Client/ASCError.hpp"
#include "Core/Client/CurlHTTPClient.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/PublicStore/ASOError.hpp"
#include "Server/Foundation/ServerLog.hpp"
#include "Server/ToolSupport/AppResolution.hpp"
#include "Server/ToolSupport/MarketRows.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

namespace {

// The outcome of one search, with three readings. A rank means the app was found at that place;
// both members empty means the search worked but the app was not among the results; an error means
// nothing is known about the rank. Look at error before taking an empty rank as an answer.
struct Probe {
    std::optional<std::int64_t> rank;
    std::optional<std::string> error;
};

// Turns an exception from the search into text, so that a loop over many keywords goes on after
// one of them fails. The one-shot rank tool calls rankPosition directly instead and lets the
// exception out.
Probe probeRank(const KeywordToolContext& context, const std::string& appId, const std::string& keyword,
                const std::string& country) {
    try {
        return {context.search->rankPosition(appId, keyword, country), std::nullopt};
    } catch (const std::exception& error) {
        return {std::nullopt, "rank check failed: " + failureText(error)};
    }
}

// Lower case makes 'US' and 'us' the same value, which matters because the country is part of what
// identifies a stored entry. The list tool reads its country without this function, since a
// missing one there means no country filter rather than 'us'.
std::string countryArgument(const ToolArguments& arguments) {
    return text::lowercased(optionalString(arguments, "country").value_or("us"));
}

// The tracking store identifies an app by its bundle id, so adding or removing an entry cannot go
// on without one. A missing id and an empty one are treated alike: both end in a bad-argument
// error before the store is touched.
std::string requireBundleId(const ASCResource<ASCAppAttributes>& app) {
    const std::string bundleId = app.attributes.bundleId.value_or("");
    if (bundleId.empty())
        throw ToolError::badArgument("App resolved but has no bundleId on ASC.");
    return bundleId;
}

// The limits are inclusive and must be tested in rising order: 10 is still first page, 11 falls to
// the second band, 100 is findable and 101 reaches the last return. The wording of that last band
// relies on the search ending at 200. The caller must have a rank, as there is no band for an
// absent one.
std::string rankBand(std::int64_t rank) {
    if (rank <= 10)
        return "first page (top 10)";
    if (rank <= 30)
        return "page 2 territory (top 30)";
    if (rank <= 100)
        return "findable (top 100)";
    return "deep in the tail (101-200)";
}

// latestRank is null both for an entry without snapshots and for one whose last snapshot did not
// find the app. The other keys tell them apart: without snapshots, snapshotCount is 0 and
// latestSnapshotAt is missing. The last element of the vector is taken as the newest, so the row
// is right only while snapshots are kept in order of time.
JSON trackedRow(const TrackedKeywordEntry& entry, bool includeHistory) {
    JSON row{{"bundleId", entry.bundleId},
             {"keyword", entry.keyword},
             {"country", entry.country},
             {"addedAt", iso8601(entry.addedAt)},
             {"snapshotCount", static_cast<std::int64_t>(entry.snapshots.size())},
             {"latestRank", entry.snapshots.empty() ? JSON(nullptr) : rankJSON(entry.snapshots.back().rank)}};
    if (!entry.snapshots.empty())
        row["latestSnapshotAt"] = iso8601(entry.snapshots.back().ts);
    // When history is asked for, an entry without snapshots still gets the key, with an empty
    // array.
    if (includeHistory) {
        JSON history = JSON::array();
        for (const auto& snapshot : entry.snapshots)
            history.push_back(JSON{{"ts", iso8601(snapshot.ts)}, {"rank", rankJSON(snapshot.rank)}});
        row["history"] = std::move(history);
    }
    return row;
}

}  // namespace

KeywordToolContext KeywordToolContext::standard() {
    // The values fill the members in the order of their declaration: store, search, clock.
    // Reordering the struct means reordering this list.
    return {KeywordTrackingStore(), std::make_shared<ITunesSearchClient>(CurlHTTPClient::shared()),
            std::make_shared<SystemClock>()};
}

namespace {

const ArgumentList& keywordRankArguments() {
    static const ArgumentList list{
        appArgument("App name, bundle id, or numeric App Store id. Required."),
        ToolArgument::string("keyword", "The search term to check rank for, e.g. 'habit tracker'. Required.")
            .required(),
        ToolArgument::string("country",
                             "Two-letter storefront code. Default 'us'. Note: search is country-scoped, "
                             "not locale-scoped — 'us' and 'gb' return different result sets even though "
                             "both are English."),
    };
    return list;
}

}  // namespace

ToolDescriptor KeywordRankTool::descriptor() {
    return ToolDescriptor{"vantrel_keyword_rank",
                          "Live rank check: for the given app + keyword + country\n"
                          "storefront, hit Apple's public iTunes Search API and\n"
                          "return where the app currently sits in the top 200 of\n"
                          "Apple's search results. One-shot, no history — for\n"
                          "daily tracking + multi-day trend charts, set up\n"
                          "keyword tracking inside the Vantrel desktop app (Settings\n"
                          "→ ASO → Add Keyword). Returns rank `null` when the\n"
                          "app isn't in the top 200 for that term.",
                          JSONValue(keywordRankArguments().schema())};
}

ToolOutcome KeywordRankTool::run(const KeywordToolContext& context, const ASCClientProtocol& client,
                                 const JSONValue& given) {
    const ToolArguments arguments(keywordRankArguments(), given);
    const std::string query = requireAppQuery(arguments);
    const std::string keyword = requireString(arguments, "keyword");
    const std::string country = countryArgument(arguments);
    // Resolving comes first because the query may be a name or a bundle id, while rankPosition is
    // given the app's id.
    const auto app = resolveApp(client, query, AppUse::read);
    // The public store's own error says what failed: no connection, a storefront it does not know.
    const std::optional<std::int64_t> rank = context.search->rankPosition(app.id, keyword, country);
    const std::string name = app.attributes.name.value_or("(unknown)");
    const std::string upper = text::uppercased(country);
    // An empty rank is a finding here, not a failure, since a failed search has already left the
    // function by exception. A rank of 37 gives "ranks #37" and the "findable (top 100)" band; an
    // empty one takes the second branch, where rank is not dereferenced.
    const std::string summary = rank ? name + " ranks #" + std::to_string(*rank) + " for '" + keyword +
                                           "' in " + upper + " storefront — " + rankBand(*rank) + "."
                                     : name + " is NOT in the top 200 for '" + keyword + "' in " + upper +
                                           " storefront. Either Apple's index doesn't surface it for this "
                                           "term, or competition pushed it "
                                           "past page 5+.";
    return ToolOutcome::success(prettyJSON(
        JSON{{"app", {{"name", name}, {"appId", app.id}, {"bundleId", app.attributes.bundleId.value_or("")}}},
             {"keyword", keyword},
             {"country", country},
             {"rank", rankJSON(rank)},
             {"inTop200", rank.has_value()},
             {"summary", summary}}));
}

namespace {

const ArgumentList& trackKeywordArguments() {
    // Neither keyword nor keywords is marked required, because either of them is enough; run()
    // makes that check itself.
    static const ArgumentList list =
        ArgumentList{
            appArgument(),
            ToolArgument::string("keyword", "Single keyword to track. Use `keywords` for multiple."),
            ToolArgument::strings("keywords", "Multiple keywords at once."),
            ToolArgument::string("country",
                                 "Two-letter storefront code. Default 'us'. Ranks are country-scoped."),
            ToolArgument::boolean("snapshot", "Take an initial rank snapshot. Default true."),
        }
            .refusingUndeclared();
    return list;
}

}  // namespace

ToolDescriptor TrackKeywordTool::descriptor() {
    return ToolDescriptor{"vantrel_track_keyword",
                          "Add one or more keywords to MCP's tracking store\n"
                          "for an app + country, persisting in a JSON file\n"
                          "under `~/.local/share/Pondrel/`.\n"
                          "By default the tool also takes an initial rank\n"
                          "snapshot — set `snapshot: false` to skip if you\n"
                          "plan to refresh shortly anyway.\n"
                          "\n"
                          "Tracking is MCP-side only for now. The desktop app's\n"
                          "database-backed keyword tracker is a separate\n"
                          "store; a future version may unify them.\n"
                          "\n"
                          "Idempotent — re-tracking the same (keyword,\n"
                          "country) just appends another snapshot to the\n"
                          "existing history rather than duplicating it.",
                          JSONValue(trackKeywordArguments().schema())};
}

// Works through the keywords one at a time, probing and then storing each before the next is
// searched. If upsert throws, the run ends there, and keywords already handed to the store are not
// taken back.
ToolOutcome TrackKeywordTool::run(const KeywordToolContext& context, const ASCClientProtocol& client,
                                  const JSONValue& given) {
    const ToolArguments arguments(trackKeywordArguments(), given);
    const std::string query = requireAppQuery(arguments);
    // Both arguments may be given together; the single keyword then goes first and the array
    // follows in its own order.
    std::vector<std::string> asked;
    if (auto one = optionalString(arguments, "keyword"))
        asked.push_back(std::move(*one));
    if (auto many = optionalStringArray(arguments, "keywords"))
        asked.insert(asked.end(), many->begin(), many->end());
    std::vector<std::string> keywords;
    for (const auto& keyword : asked) {
        std::string trimmed = text::trimmedWhiteSpace(keyword);
        if (!trimmed.empty())
            keywords.push_back(std::move(trimmed));
    }
    // Tested after trimming, so a call with nothing but blanks is refused like a call with no
    // keyword, and before the app is looked up.
    if (keywords.empty())
        throw ToolError::badArgument("Provide `keyword` or `keywords[]`.");
    const std::string country = countryArgument(arguments);
    const bool probe = optionalBool(arguments, "snapshot").value_or(true);
    const auto app = resolveApp(client, query, AppUse::write);
    const std::string bundleId = requireBundleId(app);

    JSON rows = JSON::array();
    std::size_t added = 0;
    for (const auto& keyword : keywords) {
        std::optional<KeywordSnapshot> snapshot;
        // Stays empty when snapshot is false. The row then has a null rank and no error, which in
        // that case means that no search was made.
        Probe result;
        if (probe) {
            result = probeRank(context, app.id, keyword, country);
            // The test is on error, not on rank: a search that worked without finding the app is
            // worth a snapshot with an empty rank, while a failed search passes none. The keyword
            // is handed to upsert in both cases.
            if (!result.error)
                snapshot = KeywordSnapshot{context.clock->now(), result.rank};
        }
        const bool created = context.store.upsert(bundleId, keyword, country, snapshot);
        added += created ? 1 : 0;
        JSON row{{"keyword", keyword},
                 {"country", country},
                 {"newlyAdded", created},
                 {"rank", rankJSON(result.rank)}};
        if (result.error)
            row["error"] = *result.error;
        rows.push_back(std::move(row));
    }
    // The label falls back to the bundle id for an app without a name. In the summary below, added
    // has grown by at most one per keyword, so the unsigned subtraction keywords.size() - added
    // cannot wrap.
    const std::string label = app.attributes.name.value_or(bundleId);
    return ToolOutcome::success(prettyJSON(JSON{
        {"app", {{"name", app.attributes.name.value_or("")}, {"bundleId", bundleId}}},
        {"country", country},
        {"tracked", std::move(rows)},
        {"summary", "Tracking " + std::to_string(keywords.size()) + " keyword(s) in " +
                        text::uppercased(country) + " for " + label + " — " + std::to_string(added) +
                        " newly added, " + std::to_string(keywords.size() - added) + " snapshot-only."}}));
}

namespace {

const ArgumentList& untrackKeywordArguments() {
    static const ArgumentList list =
        ArgumentList{
            appArgument(),
            ToolArgument::string("keyword", "Keyword to stop tracking. Required.").required(),
            ToolArgument::string("country", "Two-letter storefront code. Default 'us'."),
        }
            .refusingUndeclared();
    return list;
}

}  // namespace

ToolDescriptor UntrackKeywordTool::descriptor() {
    return ToolDescriptor{"vantrel_untrack_keyword",
                          "Stop tracking a (keyword, country) pair for an\n"
                          "app. Removes the entry and discards its rank\n"
                          "history — there's no soft-archive.",
                          JSONValue(untrackKeywordArguments().schema())};
}

ToolOutcome UntrackKeywordTool::run(const KeywordToolContext& context, const ASCClientProtocol& client,
                                    const JSONValue& given) {
    const ToolArguments arguments(untrackKeywordArguments(), given);
    const std::string query = requireAppQuery(arguments);
    const std::string keyword = requireString(arguments, "keyword");
    const std::string country = countryArgument(arguments);
    const auto app = resolveApp(client, query, AppUse::write);
    const std::string bundleId = requireBundleId(app);
    // Finding nothing to remove is not an error: the outcome is a success with removed set to
    // false, and the summary says so. A repeated call therefore ends well too, as long as the app
    // still resolves.
    const bool removed = context.store.remove(bundleId, keyword, country);
    const std::string upper = text::uppercased(country);
    return ToolOutcome::success(prettyJSON(JSON{
        {"app", {{"bundleId", bundleId}}},
        {"keyword", keyword},
        {"country", country},
        {"removed", removed},
        {"summary", removed ? "Stopped tracking '" + keyword + "' (" + upper + ")."
                            : "'" + keyword + "' (" + upper + ") wasn't being tracked — nothing to do."}}));
}

namespace {

const ArgumentList& listTrackedKeywordsArguments() {
    static const ArgumentList list{
        ToolArgument::string("app", "Optional. Filter by app — name, bundle id, or numeric ASC id."),
        ToolArgument::string("keyword", "Optional. Filter to one keyword."),
        ToolArgument::string("country", "Optional. Filter to one storefront (2-letter code)."),
        ToolArgument::boolean("include_history",
                              "Include the full snapshot history per entry. Default false."),
    };
    return list;
}

}  // namespace

ToolDescriptor ListTrackedKeywordsTool::descriptor() {
    return ToolDescriptor{"vantrel_list_tracked_keywords",
                          "List currently tracked keywords with their\n"
                          "latest rank and snapshot count. Filterable by\n"
                          "app / keyword / country. Set `include_history:\n"
                          "true` to return the full per-entry snapshot\n"
                          "list (can grow large after many refreshes).\n"
                          "\n"
                          "Visualization tip: the history payload is\n"
                          "chart-ready. In clients with React artifact\n"
                          "support (Claude web, Claude Desktop), render\n"
                          "directly as a multi-line recharts artifact\n"
                          "(one line per keyword, x = ts, y = rank,\n"
                          "remember rank is inverted — lower is better).\n"
                          "In artifact-less clients (Claude Code,\n"
                          "Cursor, Windsurf), pipe through\n"
                          "`vantrel_render_chart` for an SVG file.",
                          JSONValue(listTrackedKeywordsArguments().schema())};
}

// The app filter is applied by the store, by bundle id, while keyword and country are filtered
// here. The filters combine, so an entry has to pass each one that was given. An app that cannot
// be resolved ends the call through the exception from resolveApp.
ToolOutcome ListTrackedKeywordsTool::run(const KeywordToolContext& context, const ASCClientProtocol& client,
                                         const JSONValue& given) {
    const ToolArguments arguments(listTrackedKeywordsArguments(), given);
    const auto query = optionalString(arguments, "app");
    auto keyword = optionalString(arguments, "keyword");
    auto country = optionalString(arguments, "country");
    const bool includeHistory = optionalBool(arguments, "include_history").value_or(false);
    std::optional<std::string> bundleId;
    if (query) {
        const auto app = resolveApp(client, *query, AppUse::read);
        if (app.attributes.bundleId && !app.attributes.bundleId->empty())
            bundleId = app.attributes.bundleId;
    }
    JSON rows = JSON::array();
    for (const auto& entry : context.store.filter(bundleId)) {
        // Both sides are lowered, so "Habit Tracker" matches an entry stored as "habit tracker".
        // The whole keyword has to match; "habit" alone does not.
        if (keyword && text::lowercased(entry.keyword) != text::lowercased(*keyword))
            continue;
        if (country && text::lowercased(entry.country) != text::lowercased(*country))
            continue;
        rows.push_back(trackedRow(entry, includeHistory));
    }
    // Taken before rows is moved into the answer, where its size could no longer be relied on.
    const auto count = static_cast<std::int64_t>(rows.size());
    std::string summary =
        std::to_string(count) + (count == 1 ? " tracked keyword entry" : " tracked keyword entries");
    if (bundleId)
        summary += " for " + *bundleId;
    summary += ".";
    return ToolOutcome::success(
        prettyJSON(JSON{{"entries", std::move(rows)}, {"count", count}, {"summary", summary}}));
}

namespace {

const ArgumentList& refreshTrackedRanksArguments() {
    // Marked refusingUndeclared like the lists for tracking and untracking; the tools that leave
    // the store unchanged do without it.
    static const ArgumentList list =
        ArgumentList{
            ToolArgument::string("app",
                                 "Optional. Refresh only the keywords for this app — name, bundle id, "
                                 "or numeric ASC id."),
        }
            .refusingUndeclared();
    return list;
}

}  // namespace

ToolDescriptor RefreshTrackedRanksTool::descriptor() {
    return ToolDescriptor{"vantrel_refresh_tracked_ranks",
                          "For every tracked keyword (optionally scoped to\n"
                          "one app), hit Apple's search API and append a\n"
                          "fresh rank snapshot. The on-disk store is\n"
                          "written ONCE at the end after all polls finish\n"
                          "— partial-failure runs preserve whatever\n"
                          "snapshots completed before the interruption.\n"
                          "\n"
                          "Best run on a cadence (manual or via a\n"
                          "scheduled task) to build up rank history.",
                          JSONValue(refreshTrackedRanksArguments().schema())};
}

// Runs in three steps: find the app id for each bundle id, probe the selected entries while
// collecting snapshots in memory, then hand those to the store in one call. A failed lookup or
// probe costs its own rows an error and lets the rest go on. An exception that escapes before the
// last step leaves the store without any snapshot from this run.
ToolOutcome RefreshTrackedRanksTool::run(const KeywordToolContext& context, const ASCClientProtocol& client,
                                         const JSONValue& given) {
    const ToolArguments arguments(refreshTrackedRanksArguments(), given);
    std::optional<std::string> filter;
    if (const auto query = optionalString(arguments, "app")) {
        const auto app = resolveApp(client, *query, AppUse::read);
        if (app.attributes.bundleId && !app.attributes.bundleId->empty())
            filter = app.attributes.bundleId;
    }
    const auto selected = context.store.filter(filter);
    // Returning here also guarantees that rows is not empty further down, which the use of
    // rows.front() depends on.
    if (selected.empty()) {
        return ToolOutcome::success(prettyJSON(JSON{
            {"refreshed", 0}, {"summary", "No tracked keywords match the filter — nothing to refresh."}}));
    }

    std::map<std::string, std::string> appIds;
    // Holds the bundle ids already tried, whether or not they were found. Five entries over two
    // apps therefore cost two lookups, and a failed one is not repeated for the app's other
    // keywords.
    std::set<std::string> looked;
    for (const auto& entry : selected) {
        if (!looked.insert(entry.bundleId).second)
            continue;
        // A failed lookup is logged and leaves no id in the map. An empty result leaves none
        // either, but without a log line; both show up below as rows with an error.
        try {
            const auto apps = client.getApps(entry.bundleId, 1);
            if (!apps.empty())
                appIds[entry.bundleId] = apps.front().id;
        } catch (const std::exception& error) {
            log("refresh_tracked_ranks: bundleId resolve failed for " + entry.bundleId + " — " +
                failureText(error));
        }
    }

    // One time for the whole run, taken before the first probe, so the snapshots of a run line up
    // on the same point in a chart however long the searches take.
    const TimePoint runTime = context.clock->now();
    JSON rows = JSON::array();
    std::vector<SnapshotForEntry> snapshots;
    for (const auto& entry : selected) {
        JSON row{{"bundleId", entry.bundleId}, {"keyword", entry.keyword}, {"country", entry.country}};
        const auto found = appIds.find(entry.bundleId);
        // The search needs the app's id, so without one the entry is reported as failed and no
        // probe is made.
        if (found == appIds.end()) {
            row["rank"] = nullptr;
            row["error"] = "Could not resolve bundleId on ASC — keyword skipped.";
        } else {
            const Probe result = probeRank(context, found->second, entry.keyword, entry.country);
            row["rank"] = rankJSON(result.rank);
            // An entry gets either an error or a snapshot, never both. An app that was searched
            // for and not found counts as a snapshot with an empty rank.
            if (result.error)
                row["error"] = *result.error;
            else
                snapshots.push_back({entry.bundleId, entry.keyword, entry.country, {runTime, result.rank}});
        }
        rows.push_back(std::move(row));
    }
    // The number comes from the store, not from snapshots.size(), so the summary reports what was
    // in fact appended.
    const std::size_t appended = context.store.appendSnapshots(snapshots);
    const auto count = static_cast<std::int64_t>(rows.size());
    // The error key marks failure, and both an unresolved app and a failed search set it. With 4
    // entries, 1 unresolved and 1 failed search, failed is 2 and 2 snapshots were collected. A new
    // kind of failure must set the same key to be counted.
    const std::size_t failed =
        std::count_if(rows.begin(), rows.end(), [](const JSON& row) { return row.contains("error"); });
    const std::string summary = "Refreshed " + std::to_string(count) + " tracked keyword(s); " +
                                std::to_string(appended) + " snapshot(s) appended, " +
                                std::to_string(failed) + " probe(s) failed.";
    // The call as a whole fails only if no row succeeded; with a single good probe it is a success
    // whose rows carry the errors. Since failed equals the number of rows here, the first row is
    // sure to have an error to quote.
    if (appended == 0 && failed == rows.size())
        return ToolOutcome::error(summary + " First failure: " + rows.front().at("error").get<std::string>());
    return ToolOutcome::success(
        prettyJSON(JSON{{"refreshed", count}, {"results", std::move(rows)}, {"summary", summary}}));
}

}  // namespace vantrel::mcp
