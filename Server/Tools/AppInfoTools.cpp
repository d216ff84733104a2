/*
 * Two tools that change the app info of one app: its categories, and the privacy fields of one
 * locale. Both follow the same path: check the arguments, refuse a call that changes nothing,
 * resolve the app, fetch its editable app info and send a single update. Every refusal on the way
 * is thrown before that update, so a call refused here has changed nothing. The reply is put
 * together from the caller's arguments and the record ids, not from a fresh read of the store.
 */
#include "Server/Tools/AppInfoTools.hpp"

#include <optional>
#include <string>
#include <utility>

#include "Server/ToolContract/Tool.hpp"
#include "Server/ToolSupport/AppResolution.hpp"
#include "Server/ToolSupport/LocaleArgument.hpp"
#include "Server/ToolSupport/MetadataPayload.hpp"
#include "Server/ToolSupport/PublicText.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

namespace {

// Stands in replies for an argument that was not given. It is display text only; the client
// receives the optionals themselves.
const char* const kUnchanged = "(unchanged)";

// How the summaries name the app: its record's name, else the query as the caller wrote it.
std::string appLabel(const ASCResource<ASCAppAttributes>& app, const std::string& query) {
    return app.attributes.name.value_or(query);
}

// Only an absent argument gives the marker. An empty string is a given value and is shown as
// empty.
std::string shown(const std::optional<std::string>& argument) {
    return argument.value_or(kUnchanged);
}

// Built once, on the first call, and kept for the life of the process. ToolArguments holds a
// reference to the list, so returning a temporary instead would leave that reference dangling.
const ArgumentList& categoriesArguments() {
    static const ArgumentList list =
        ArgumentList{
            appArgument(),
            ToolArgument::string("primary_category",
                                 "Apple category id (uppercase slug). Optional — omit to leave unchanged."),
            ToolArgument::string("secondary_category", "Apple category id (uppercase slug). Optional."),
        }
            .refusingUndeclared();
    return list;
}

// The schema marks the locale as required but cannot tell that one of the three privacy fields is
// needed as well; run checks that itself.
const ArgumentList& privacyArguments() {
    static const ArgumentList list =
        ArgumentList{
            appArgument(),
            ToolArgument::string("locale", "ASC locale code, e.g. 'en-US'. Required.").required(),
            ToolArgument::string("privacy_url", "URL to the privacy policy."),
            ToolArgument::string("privacy_choices_url",
                                 "Optional. URL to a privacy-choices page (data deletion / opt-out)."),
            ToolArgument::string("privacy_policy_text",
                                 "Optional. In-app privacy policy text for kids-category apps."),
        }
            .refusingUndeclared();
    return list;
}

}  // namespace

// The schema comes from the same list that run reads through, so an argument added to that list is
// both advertised and accepted.
ToolDescriptor UpdateAppCategoriesTool::descriptor() {
    return ToolDescriptor{"vantrel_update_app_categories",
                          "PATCH the editable AppInfo's primary and/or\n"
                          "secondary category. Category ids are Apple's\n"
                          "slug strings: BOOKS, BUSINESS, DEVELOPER_TOOLS,\n"
                          "EDUCATION, ENTERTAINMENT, FINANCE,\n"
                          "FOOD_AND_DRINK, GAMES, GRAPHICS_AND_DESIGN,\n"
                          "HEALTH_AND_FITNESS, LIFESTYLE,\n"
                          "MAGAZINES_AND_NEWSPAPERS, MEDICAL, MUSIC,\n"
                          "NAVIGATION, NEWS, PHOTO_AND_VIDEO,\n"
                          "PRODUCTIVITY, REFERENCE, SHOPPING,\n"
                          "SOCIAL_NETWORKING, SPORTS, STICKERS, TRAVEL,\n"
                          "UTILITIES, WEATHER.\n"
                          "\n"
                          "Works only while AppInfo is in an editable\n"
                          "state (PREPARE_FOR_SUBMISSION or a rejected\n"
                          "flavour). Game subcategories not yet exposed.",
                          JSONValue(categoriesArguments().schema())};
}

ToolOutcome UpdateAppCategoriesTool::run(const ASCClientProtocol& client, const JSONValue& given) {
    // Constructing this already refuses unknown names and wrong types, because the list is a
    // refusing one; the reads below then meet only strings, null or nothing.
    const ToolArguments arguments(categoriesArguments(), given);
    const std::string query = requireAppQuery(arguments);
    const auto primary = optionalString(arguments, "primary_category");
    const auto secondary = optionalString(arguments, "secondary_category");
    // Null reads as absent, so a call with both set to null ends here, while an empty string
    // counts as given and goes on.
    if (!primary && !secondary)
        throw ToolError::badArgument("Provide at least one of `primary_category` or `secondary_category`.");

    // From here on the app is addressed by the id of the resolved record; the query serves only as
    // a label when that record has no name.
    const auto app = resolveApp(client, query, AppUse::write);
    const std::string label = appLabel(app, query);
    const auto appInfo = client.getEditableAppInfo(app.id);
    // Without an editable app info there is no id to update, so the call ends with an explanation
    // for the caller.
    if (!appInfo) {
        throw ToolError::badArgument("No editable AppInfo for " + label +
                                     ". Categories can only be changed when the app is in "
                                     "PREPARE_FOR_SUBMISSION (or a rejected state).");
    }
    // The client refuses an empty secondary id itself, before sending anything.
    client.updateAppInfoCategories(appInfo->id, primary, secondary);

    // With only GAMES given as primary, the summary ends in "primary: GAMES, secondary:
    // (unchanged)."
    return ToolOutcome::success(
        prettyJSON(JSON{{"app", appNameObject(app)},
                        {"appInfoId", appInfo->id},
                        {"primaryCategory", shown(primary)},
                        {"secondaryCategory", shown(secondary)},
                        {"summary", "Updated categories for " + label + " — primary: " + shown(primary) +
                                        ", secondary: " + shown(secondary) + "."}}));
}

ToolDescriptor UpdateAppPrivacyTool::descriptor() {
    return ToolDescriptor{"vantrel_update_app_privacy",
                          "Set per-locale privacy fields on an\n"
                          "AppInfoLocalization: privacy_url, optional\n"
                          "privacy_choices_url, and optional\n"
                          "privacy_policy_text (some apps need an\n"
                          "in-app policy text when no URL is provided).\n"
                          "The locale must already exist on the AppInfo\n"
                          "— create it with `push_metadata` first if not.",
                          JSONValue(privacyArguments().schema())};
}

// The locale has to exist already: the method looks up its localization on the editable app info
// and updates that record by id. Its argument checks all come before the client is first used, so
// a malformed call costs no request.
ToolOutcome UpdateAppPrivacyTool::run(const ASCClientProtocol& client, const JSONValue& given) {
    const ToolArguments arguments(privacyArguments(), given);
    const std::string query = requireAppQuery(arguments);
    const std::string locale = requireLocaleArg(arguments, "locale");
    const auto policyUrl = optionalString(arguments, "privacy_url");
    const auto choicesUrl = optionalString(arguments, "privacy_choices_url");
    const auto policyText = optionalString(arguments, "privacy_policy_text");
    if (!policyUrl && !choicesUrl && !policyText) {
        throw ToolError::badArgument(
            "Provide at least one of privacy_url / privacy_choices_url / privacy_policy_text.");
    }
    // Pairs each argument's name with a pointer to its value, so the loop can name the offending
    // field in the error without copying the texts. A new privacy field needs a row here to be
    // checked for control characters.
    const std::pair<const char*, const std::optional<std::string>*> texts[] = {
        {"privacy_url", &policyUrl},
        {"privacy_choices_url", &choicesUrl},
        {"privacy_policy_text", &policyText}};
    for (const auto& [name, value] : texts) {
        // The first dereference reaches the optional, the second its string. Absent fields are
        // skipped. The loop has to stay ahead of the update, since the error it may throw says
        // that nothing was sent.
        if (*value)
            requirePublicText(name, **value);
    }

    const auto app = resolveApp(client, query, AppUse::write);
    const auto appInfo = client.getEditableAppInfo(app.id);
    if (!appInfo) {
        throw ToolError::badArgument(
            "No editable AppInfo. Privacy fields can only be changed when AppInfo is in an editable state.");
    }
    // The locale is matched exactly, and never created here: creating one needs a name and subtitle.
    const auto localizations = client.getAppInfoLocalizations(appInfo->id);
    // The result is a pointer whose id is read again for the reply, so `localizations` must stay
    // alive until then.
    const auto* localization = findLocalization(localizations, locale);
    if (localization == nullptr) {
        throw ToolError::badArgument("Locale " + locale +
                                     " doesn't exist on this AppInfo yet. Create it first with "
                                     "vantrel_push_metadata (name+subtitle required for create).");
    }
    // The three fields are passed on as optionals, so one that was not given reaches the client as
    // absent rather than as an empty text.
    client.updateAppInfoLocalizationPrivacy(
        localization->id,
        {.privacyPolicyUrl = policyUrl, .privacyChoicesUrl = choicesUrl, .privacyPolicyText = policyText});

    // "fields" names all three privacy fields, whichever were given: a call with only privacy_url
    // shows its address there and "(unchanged)" for the other two.
    return ToolOutcome::success(prettyJSON(
        JSON{{"app", appNameObject(app)},
             {"locale", locale},
             {"appInfoLocalizationId", localization->id},
             {"fields",
              {{"privacy_url", shown(policyUrl)},
               {"privacy_choices_url", shown(choicesUrl)},
               {"privacy_policy_text", shown(policyText)}}},
             {"summary", "Updated privacy fields on " + locale + " for " + appLabel(app, query) + "."}}));
}

}  // namespace vantrel::mcp
