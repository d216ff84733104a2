/*
 * Writes one set of field texts for one locale to a list of apps, taking them in the given order.
 * The run checks its arguments first, and a problem there throws before App Store Connect is
 * contacted; after that one app per query is resolved and updated, and whatever goes wrong with it
 * is turned into an entry of the result. The argument list is built once and serves both the
 * published schema and the reading of a call, so the two cannot drift apart. Locale, texts and
 * platform are shared by the whole batch.
 */
#include "Server/Tools/BulkPushMetadataTool.hpp"

#include "Core/Foundation/Text.hpp"
#include "Server/ToolContract/Tool.hpp"
#include "Server/ToolSupport/AppResolution.hpp"
#include "Server/ToolSupport/FieldLimits.hpp"
#include "Server/ToolSupport/FieldPush.hpp"
#include "Server/ToolSupport/LocaleArgument.hpp"
#include "Server/ToolSupport/PlatformArgument.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

namespace {

// The app queries in the given order, duplicates kept; non-strings and empty strings are dropped.
std::vector<std::string> readAppQueries(const ToolArguments& arguments) {
    // Entries of whitespace alone pass through here and are turned down later in pushOneApp, so
    // they appear in the result as failures. For example ["A", "", 7, " "] gives two queries, "A"
    // and " ".
    const JSON* apps = arguments.member("apps");
    if (apps == nullptr || !apps->is_array() || apps->empty())
        throw ToolError::badArgument(
            "`apps` is required and must be a non-empty array of app names / bundle ids.");
    std::vector<std::string> queries;
    for (const auto& entry : *apps) {
        if (entry.is_string() && !entry.get_ref<const std::string&>().empty())
            queries.push_back(entry.get<std::string>());
    }
    // An array such as ["", 7] is not empty but leaves nothing to push, so it fails the call
    // instead of reporting 0/0 apps.
    if (queries.empty())
        throw ToolError::badArgument("`apps` must contain at least one non-empty string.");
    return queries;
}

// Builds the success entry of one app and throws on failure, leaving the catching to run. "app" is
// the resolved name here, with the query as fallback, while a failure entry carries the query as
// it was given.
JSON pushOneApp(const ASCClientProtocol& client, const std::string& query, const std::string& locale,
                const FieldTexts& texts, ASCPlatform platform) {
    // A blank query would resolve to an arbitrary app and write to it.
    if (text::trimmedWhiteSpace(query).empty())
        throw ToolError::badArgument("a blank entry names no app");
    const auto app = resolveApp(client, query, AppUse::write);
    // The entry is built only once the push has returned, so its actions describe finished work; a
    // throw gives a failure entry, which has an error text and no actions.
    const auto actions = pushFieldsForOneApp(client, app, locale, texts, platform);
    return JSON{{"app", app.attributes.name.value_or(query)},
                {"bundleId", app.attributes.bundleId.value_or("")},
                {"ok", true},
                {"actions", actions}};
}

JSON failure(const std::string& query, const std::string& error) {
    return JSON{{"app", query}, {"ok", false}, {"error", error}};
}

const ArgumentList& bulkPushMetadataArguments() {
    static const ArgumentList list =
        ArgumentList{
            ToolArgument::strings("apps", "Apps to update — names, bundle ids, or numeric ASC ids. Required.")
                .required(),
            ToolArgument::string("locale", "ASC locale code, e.g. 'en-US'. Required.").required(),
            platformArgument("Target platform: IOS (default), MAC_OS, TV_OS, or VISION_OS. Applies to all "
                             "apps in the batch."),
        }
            .with(FieldTexts::arguments())
            .refusingUndeclared();
    return list;
}

}  // namespace

ToolDescriptor BulkPushMetadataTool::descriptor() {
    return ToolDescriptor{"vantrel_bulk_push_metadata",
                          "Apply the same field updates to one locale\n"
                          "across multiple apps in one call. Useful for\n"
                          "rolling out a uniform promo / whatsNew across\n"
                          "a portfolio. Per-app failures don't abort the\n"
                          "run — each is collected and returned at the\n"
                          "end so the caller can retry just the failures.",
                          JSONValue(bulkPushMetadataArguments().schema())};
}

ToolOutcome BulkPushMetadataTool::run(const ASCClientProtocol& client, const JSONValue& given) {
    const ToolArguments arguments(bulkPushMetadataArguments(), given);
    const std::vector<std::string> queries = readAppQueries(arguments);
    const std::string locale = requireLocaleArg(arguments, "locale");
    const FieldTexts texts = FieldTexts::fromArguments(arguments);
    const std::string platformCode = platformArg(arguments);
    // Dereferenced without a check: platformArg must only return codes that platformFromRawValue
    // knows.
    const ASCPlatform platform = *platformFromRawValue(platformCode);
    if (!texts.hasAppInfoTexts() && !texts.hasVersionTexts()) {
        throw ToolError::badArgument(
            "must include at least one of name, subtitle, description, keywords, promotionalText, whatsNew");
    }
    // The same texts go to the whole batch, so one check before the loop is enough, and a text
    // over its limit stops the call before any app is written.
    requireWithinLimits(locale, texts.appInfoTexts(), texts.versionTexts());

    // One entry per app, whatever happens to it, so the caller can retry just the failures.
    JSON results = JSON::array();
    std::int64_t successes = 0;
    for (const auto& query : queries) {
        try {
            // A throw skips both the entry and the count below, so successes matches the number of
            // "ok": true entries.
            results.push_back(pushOneApp(client, query, locale, texts, platform));
            ++successes;
        } catch (const std::exception& error) {
            // App Store Connect and tool errors give their user-facing description as what().
            results.push_back(failure(query, error.what()));
        }
    }
    // The total counts the accepted queries, not the raw array. With three queries and one failure
    // the summary ends "2/3 app(s). 1 failure(s)."
    const auto total = static_cast<std::int64_t>(queries.size());
    const std::string summary = "Pushed " + locale + " (" + platformCode + ") to " +
                                std::to_string(successes) + "/" + std::to_string(total) + " app(s). " +
                                std::to_string(total - successes) + " failure(s).";
    // The outcome is a success even when every app failed; callers have to look at the "ok" of the
    // entries.
    return ToolOutcome::success(prettyJSON(JSON{{"locale", locale},
                                                {"platform", platformCode},
                                                {"results", std::move(results)},
                                                {"summary", summary}}));
}

}  // namespace vantrel::mcp
