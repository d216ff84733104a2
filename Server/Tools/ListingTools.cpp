/*
 * Lists what an App Store Connect account holds: its apps, and the in-app purchases and in-app
 * events of one app. The app list needs no arguments and is the starting point, since its names
 * and bundle ids can be used to pick the app for the other two. Those two follow the same steps:
 * check the arguments, resolve the app, fetch up to a limit and turn each record into a row.
 * Nothing is caught here, so an error from the client or from resolving the app goes to the
 * caller.
 */
#include "Server/Tools/ListingTools.hpp"

#include <algorithm>

#include "Server/ToolSupport/AppResolution.hpp"
#include "Server/ToolSupport/MarketRows.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

namespace {

// A missing name or bundle id becomes an empty string, so both keys are present in the answer
// whatever the app record lacks.
JSON appNameAndBundle(const ASCResource<ASCAppAttributes>& app) {
    return JSON{{"name", app.attributes.name.value_or("")},
                {"bundleId", app.attributes.bundleId.value_or("")}};
}

}  // namespace

ToolDescriptor ListAppsTool::descriptor() {
    // An empty ArgumentList still supplies a schema, one that declares no arguments.
    return ToolDescriptor{"vantrel_list_apps",
                          "List every app the configured App Store Connect API key\n"
                          "can see. Use this first to discover what's available\n"
                          "before calling pull/push/expand on a specific app.\n"
                          "Returns app id, name, bundle id, and SKU per row.",
                          JSONValue(ArgumentList().schema())};
}

// The arguments parameter is unnamed because it is not read: whatever a caller passes has no
// effect on the result.
ToolOutcome ListAppsTool::run(const ASCClientProtocol& client, const JSONValue&) {
    // Every page: a team with more apps than one page holds sees them all.
    const auto apps = client.getAllApps();
    JSON rows = JSON::array();
    for (const auto& app : apps)
        rows.push_back(appRow(app));

    std::string summary;
    // An empty account is a success with count 0 and an empty apps array; the summary carries the
    // hints on what to check.
    if (apps.empty()) {
        summary =
            "No apps returned for the configured ASC API key. Either\n"
            "the key has no roles on any app, or the underlying\n"
            "account is empty. Check Vantrel → Settings → App Store\n"
            "Connect and confirm the Issuer ID / Key ID match the\n"
            "account that owns the apps you expect to see.";
    } else {
        summary =
            "Found " + std::to_string(apps.size()) + " app" + (apps.size() == 1 ? "" : "s") + ". Sample: ";
        // The summary names at most five apps, while the apps array has a row for every one. With
        // 7 apps it says "Found 7 apps", lists five of them separated by commas and ends in " ….",
        // whereas exactly 5 get no ellipsis.
        for (std::size_t i = 0; i < apps.size() && i < 5; ++i) {
            if (i > 0)
                summary += ", ";
            summary += apps[i].attributes.name.value_or("?") + " (" +
                       apps[i].attributes.bundleId.value_or("?") + ")";
        }
        if (apps.size() > 5)
            summary += " …";
        summary += ".";
    }
    return ToolOutcome::success(prettyJSON(JSON{
        {"summary", summary}, {"count", static_cast<std::int64_t>(apps.size())}, {"apps", std::move(rows)}}));
}

namespace {

const ArgumentList& listIAPsArguments() {
    static const ArgumentList list{
        appArgument(),
        ToolArgument::integer("limit", "Max IAPs to return. Default 50, capped at 200."),
    };
    return list;
}

}  // namespace

ToolDescriptor ListIAPsTool::descriptor() {
    return ToolDescriptor{"vantrel_list_iaps",
                          "List the app's in-app purchases via the\n"
                          "`inAppPurchasesV2` endpoint — one-time\n"
                          "consumables, non-consumables, and\n"
                          "non-renewing subscriptions. Auto-renewing\n"
                          "subscriptions live under a separate resource\n"
                          "family (subscriptionGroups → subscriptions)\n"
                          "and are not listed here.",
                          JSONValue(listIAPsArguments().schema())};
}

ToolOutcome ListIAPsTool::run(const ASCClientProtocol& client, const JSONValue& given) {
    const ToolArguments arguments(listIAPsArguments(), given);
    const std::string query = requireAppQuery(arguments);
    // The numbers are the default and the cap, 50 and 200. They are repeated in the text of the
    // limit argument, so change both together.
    const std::int64_t limit = limitArgument(arguments, "limit", 50, 200);
    const auto app = resolveApp(client, query, AppUse::read);
    JSON rows = JSON::array();
    for (const auto& purchase : client.getInAppPurchases(app.id, limit))
        rows.push_back(purchaseRow(purchase));
    // Counts the rows in this answer, not what the app owns: an app with more purchases than the
    // limit can have others that are not shown. It is read before rows is moved.
    const auto count = static_cast<std::int64_t>(rows.size());
    return ToolOutcome::success(prettyJSON(JSON{
        {"app", appNameAndBundle(app)},
        {"iaps", std::move(rows)},
        {"count", count},
        {"summary",
         "Found " + std::to_string(count) + " in-app purchase(s) for " + app.attributes.name.value_or(query) +
             ". (Auto-renewing subscriptions are a separate resource family — not listed here.)"}}));
}

namespace {

const ArgumentList& listAppEventsArguments() {
    static const ArgumentList list{
        appArgument(),
        ToolArgument::integer("limit", "Max events to return. Default 50, capped at 50 server-side."),
    };
    return list;
}

}  // namespace

ToolDescriptor ListAppEventsTool::descriptor() {
    return ToolDescriptor{"vantrel_list_in_app_events",
                          "List the app's in-app events (IAEs) — Apple's\n"
                          "time-bounded App Store promotions. Returns\n"
                          "each event's badge, state, primary locale,\n"
                          "deep-link URL, purchase requirement, and the\n"
                          "event/publish time windows.",
                          JSONValue(listAppEventsArguments().schema())};
}

ToolOutcome ListAppEventsTool::run(const ASCClientProtocol& client, const JSONValue& given) {
    const ToolArguments arguments(listAppEventsArguments(), given);
    const std::string query = requireAppQuery(arguments);
    // Default and cap are both 50 here, so the argument serves to ask for fewer events, not for
    // more. The argument's description states the same numbers.
    const std::int64_t limit = limitArgument(arguments, "limit", 50, 50);
    const auto app = resolveApp(client, query, AppUse::read);
    JSON rows = JSON::array();
    for (const auto& event : client.getAppEvents(app.id, limit))
        rows.push_back(eventRow(event));
    // As with purchases, this is the number of rows returned under the limit, and it has to be
    // taken before the move below.
    const auto count = static_cast<std::int64_t>(rows.size());
    return ToolOutcome::success(
        prettyJSON(JSON{{"app", appNameAndBundle(app)},
                        {"events", std::move(rows)},
                        {"count", count},
                        {"summary", "Found " + std::to_string(count) + " in-app event(s) for " +
                                        app.attributes.name.value_or(query) + "."}}));
}

}  // namespace vantrel::mcp
