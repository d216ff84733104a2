/*
 * Writes one locale's edits to App Store Connect in up to two steps, first the texts and addresses
 * of the version, then the name and subtitle in the app info. Arguments and length limits are
 * checked first, then the app and its editable version are resolved, and a pre-flight settles
 * which privacy URL a new locale would get. What the pre-flight found is handed to the app info
 * step, so that step acts on the same state the decision was based on. Each step returns a phrase
 * saying what it did, and the phrases are joined into the summary.
 */
#include "Server/Tools/PushMetadataTool.hpp"

#include "Core/Foundation/Text.hpp"
#include "Core/Metadata/LocalizationWriter.hpp"
#include "Server/ToolContract/Tool.hpp"
#include "Server/ToolSupport/AppResolution.hpp"
#include "Server/ToolSupport/FieldLimits.hpp"
#include "Server/ToolSupport/FieldPush.hpp"
#include "Server/ToolSupport/LocaleArgument.hpp"
#include "Server/ToolSupport/PlatformArgument.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

namespace {

// The parsed arguments of one call. In the optional texts, absent and empty mean different things:
// an absent value was not mentioned by the caller, while an empty one was given on purpose.
struct PushRequest {
    std::string query;
    std::string locale;
    FieldTexts texts;
    OptionalText supportUrl;
    OptionalText marketingUrl;
    OptionalText privacyUrl;
    bool useEnglishPrivacy = false;
    ASCPlatform platform = ASCPlatform::iOS;

    // Tests presence, not content, so an empty support_url counts as something to write. The
    // privacy URL is left out because it belongs to the app info; a call with privacy_url alone is
    // refused as having nothing to write.
    bool hasVersionValues() const { return texts.hasVersionTexts() || supportUrl || marketingUrl; }
};

// Reads the arguments without contacting App Store Connect, so a bad argument ends the call before
// the first request.
PushRequest readRequest(const ToolArguments& arguments) {
    PushRequest request;
    request.query = requireAppQuery(arguments);
    request.locale = requireLocaleArg(arguments, "locale");
    request.texts = FieldTexts::fromArguments(arguments);
    request.supportUrl = optionalString(arguments, "support_url");
    request.marketingUrl = optionalString(arguments, "marketing_url");
    request.privacyUrl = optionalString(arguments, "privacy_url");
    request.useEnglishPrivacy = optionalBool(arguments, "use_english_privacy").value_or(false);
    // Dereferenced unchecked, so platformArg must return a name that platformFromRawValue knows.
    request.platform = *platformFromRawValue(platformArg(arguments));
    return request;
}

// The app info and its localizations as the pre-flight found them, and the privacy URL picked for a
// create with the label the action text names it by.
struct AppInfoContext {
    // Empty when the app has no editable app info, and also when the call carries neither name nor
    // subtitle, since it is not fetched then.
    std::optional<ASCResource<AppInfoAttributes>> info;
    AppInfoLocalizations localizations;
    // Set only for a locale about to be created. For an existing one it stays empty, even if the
    // caller passed privacy_url.
    OptionalText privacyUrl;
    std::string privacyLabel;
};

// Asks back instead of creating a locale whose privacy policy nobody chose: the user decides between
// the English page and one of the language's own.
JSON needsPrivacyResult(const std::string& locale, const OptionalText& englishUrl) {
    const std::string quoted = "“" + locale + "”";
    // The wording depends on whether there is a URL to reuse. With one, both ways forward are
    // offered and the URL is quoted; without one, only privacy_url is suggested.
    const std::string message =
        isUsableURL(englishUrl)
            ? "Adding the new language " + quoted +
                  " needs a privacy policy URL. Your English (en-US) policy is " + *englishUrl +
                  ". Re-run this push and either pass use_english_privacy: true to reuse the English URL "
                  "for " +
                  locale + ", or privacy_url: \"https://…\" to set a " + locale + "-specific page."
            : "Adding the new language " + quoted +
                  " needs a privacy policy URL, and no existing locale has one to copy. Re-run this push "
                  "with "
                  "privacy_url: \"https://…\" for " +
                  locale + ".";
    // The English URL is reported as null when there is no usable one, so a caller can test the
    // field instead of reading the message.
    return JSON{{"status", "needs_privacy_policy"},
                {"locale", locale},
                {"english_privacy_url", isUsableURL(englishUrl) ? JSON(*englishUrl) : JSON()},
                {"choices",
                 {"use_english_privacy: true — reuse the English (en-US) privacy policy URL",
                  "privacy_url: \"https://…\" — set a language-specific privacy policy URL"}},
                {"message", message}};
}

// Says where the new locale's support URL came from; the second parameter is the URL the created
// localization carries. A non-empty support_url is reported as given, and a usable one the caller
// did not give as copied. An empty support_url falls through to the last text, because a given
// value stops the borrowing.
std::string versionCreatedAction(const PushRequest& request, const OptionalText& supportUrl) {
    if (request.supportUrl && !request.supportUrl->empty())
        return "created version localization (supportUrl: " + *request.supportUrl + ")";
    if (!request.supportUrl && isUsableURL(supportUrl))
        return "created version localization (supportUrl copied from source: " + *supportUrl + ")";
    return "created version localization (no supportUrl available — ASC may reject)";
}

// A given URL wins even when empty; otherwise a new locale borrows one so the create passes.
const LocalizationWriter::Policy kBorrowFromEnglish{
    .versionAddresses = LocalizationWriter::Borrowing::fromEnglish(),
    .privacyPolicyUrl = LocalizationWriter::Borrowing::fromEnglish(),
};

// Updates the locale on the version or creates it, depending on whether it is in the list fetched
// here. The writer fills in created only when it made a new localization, and that is what selects
// the phrase.
std::string pushVersionValues(const ASCClientProtocol& client, const std::string& versionId,
                              const PushRequest& request) {
    VersionLocalizationPatchAttributes values = request.texts.versionTexts();
    // The two addresses are added separately because they come from their own arguments and not
    // from the field texts.
    values.supportUrl = request.supportUrl;
    values.marketingUrl = request.marketingUrl;
    const auto written = LocalizationWriter(client, kBorrowFromEnglish)
                             .writeVersion(versionId, client.getAppStoreVersionLocalizations(versionId),
                                           request.locale, values);
    if (!written.created)
        return "updated version localization";
    return versionCreatedAction(request, written.created->supportUrl);
}

// Works on the localizations found by the pre-flight instead of fetching them again. The choice
// between create and update thus rests on the same list that decided whether a privacy URL was
// needed.
std::string pushAppInfoValues(const ASCClientProtocol& client, const AppInfoContext& context,
                              const PushRequest& request) {
    // Reported as an action rather than thrown, because the version texts of the same call may
    // already have been written. A call with name and description then lists one update and one
    // skip.
    if (!context.info)
        return "skipped name/subtitle: no editable app info";
    const auto written = LocalizationWriter(client, kBorrowFromEnglish)
                             .writeAppInfo(context.info->id, context.localizations, request.locale,
                                           request.texts.appInfoTexts(), context.privacyUrl);
    if (!written.created)
        return "updated app info localization";
    // The label is filled in whenever the pre-flight picked a URL for a new locale, so it is read
    // on this path only.
    return "created app info localization (privacy policy " + context.privacyLabel + ": " +
           context.privacyUrl.value_or("") + ")";
}

// The text fields are appended from FieldTexts, the same type readRequest parses them with, so the
// published and the accepted fields come from one place.
const ArgumentList& pushMetadataArguments() {
    static const ArgumentList list =
        ArgumentList{
            appArgument("App name or bundle ID. Required."),
            ToolArgument::string("locale", "ASC locale code, e.g. 'en-US' or 'de-DE'. Required.").required(),
            ToolArgument::string(
                "support_url",
                "Override the support URL for this locale. Optional — when omitted on a "
                "brand-new locale, en-US's value is copied to satisfy ASC's required-field rule."),
            ToolArgument::string("marketing_url",
                                 "Override the marketing URL for this locale. Optional — when omitted on a "
                                 "brand-new locale, en-US's value is copied if set."),
            ToolArgument::string(
                "privacy_url",
                "Privacy policy URL to set when CREATING this locale. Use for a language-specific "
                "policy. If omitted on a new locale, the tool asks whether to reuse the English URL."),
            ToolArgument::boolean(
                "use_english_privacy",
                "When creating a new locale, reuse the English (en-US) privacy policy URL instead of "
                "providing a language-specific one. Ignored if privacy_url is set or the locale already "
                "exists."),
            platformArgument(
                "Target platform for version-level fields: IOS (default), MAC_OS, TV_OS, or VISION_OS. "
                "Critical for multi-platform apps — when iOS is WAITING_FOR_REVIEW the editable version is "
                "macOS, so pass MAC_OS to push to it. (name/subtitle/privacy are app-level, shared across "
                "platforms.)"),
        }
            .with(FieldTexts::arguments())
            .refusingUndeclared();
    return list;
}

}  // namespace

// The status word and argument names quoted in this text are those needsPrivacyResult returns and
// the argument list declares. They have to change together, since the caller follows this text to
// answer the privacy question and run the push again.
ToolDescriptor PushMetadataTool::descriptor() {
    return ToolDescriptor{"vantrel_push_metadata",
                          "Write edits back to ASC for one locale. Pass any subset of\n"
                          "fields you want to update; omitted fields are not touched.\n"
                          "Validates against ASC's character limits before sending.\n"
                          "\n"
                          "When the locale doesn't exist on ASC yet, this creates it.\n"
                          "ASC requires `supportUrl` on every locale — if `support_url`\n"
                          "isn't passed explicitly, the en-US locale's URL is copied so\n"
                          "adding a new language doesn't fail validation. The user can\n"
                          "edit the per-locale URL later in ASC if they want a\n"
                          "language-specific support page.\n"
                          "\n"
                          "ASC also requires a privacy policy URL when creating a new\n"
                          "locale (for name/subtitle). If neither `privacy_url` nor\n"
                          "`use_english_privacy` is supplied for a brand-new locale,\n"
                          "this tool does NOT fail — it returns\n"
                          "`status: \"needs_privacy_policy\"` with the English URL on\n"
                          "file, so you can ASK the user whether to reuse the English\n"
                          "policy (`use_english_privacy: true`) or set a\n"
                          "language-specific one (`privacy_url`), then re-run.",
                          JSONValue(pushMetadataArguments().schema())};
}

// Runs the checks that need no request first, then those that only read, and writes last.
ToolOutcome PushMetadataTool::run(const ASCClientProtocol& client, const JSONValue& given) {
    const ToolArguments arguments(pushMetadataArguments(), given);
    const PushRequest request = readRequest(arguments);
    const bool hasAppInfoValues = request.texts.hasAppInfoTexts();
    if (!hasAppInfoValues && !request.hasVersionValues()) {
        throw ToolError::badArgument(
            "must include at least one of name, subtitle, description, keywords, promotionalText, whatsNew, "
            "support_url, marketing_url");
    }
    // Stands ahead of the first request, so an overlong text stops the whole push and not just the
    // step it belongs to.
    requireWithinLimits(request.locale, request.texts.appInfoTexts(), request.texts.versionTexts());
    const auto app = resolveApp(client, request.query, AppUse::write);
    // Needed even when only name or subtitle is given, so such a call also depends on an editable
    // version on the chosen platform.
    const auto version = requireEditableVersion(client, app.id, request.platform);

    // The privacy question is settled before any write, so asking back leaves App Store Connect as it was.
    AppInfoContext context;
    if (hasAppInfoValues) {
        context.info = client.getEditableAppInfo(app.id);
        if (context.info) {
            context.localizations = client.getAppInfoLocalizations(context.info->id);
            // A locale that already exists skips the privacy question altogether, since the URL is
            // needed only to create one.
            if (!findLocalization(context.localizations, request.locale)) {
                // Uses the same borrowing rule as the policy handed to the writer.
                const OptionalText englishUrl = LocalizationWriter::borrowed(
                    context.localizations, &AppInfoLocalizationAttributes::privacyPolicyUrl,
                    LocalizationWriter::Borrowing::fromEnglish());
                // An explicit URL wins over use_english_privacy when both are given. One that is
                // not usable does not end the call: it falls through to the English choice or,
                // without that, to the question.
                if (isUsableURL(request.privacyUrl)) {
                    context.privacyUrl = request.privacyUrl;
                    context.privacyLabel = "provided";
                } else if (request.useEnglishPrivacy) {
                    // The caller has already chosen to reuse a URL, so with none to reuse the call
                    // fails and names the argument that would help.
                    if (!isUsableURL(englishUrl)) {
                        throw ToolError::badArgument(
                            "use_english_privacy was set, but no existing locale has a privacy policy URL to "
                            "copy. Pass privacy_url with an explicit URL for " +
                            request.locale + ".");
                    }
                    context.privacyUrl = englishUrl;
                    context.privacyLabel = "copied from English";
                } else {
                    // Returns before either step, so version texts given in the same call are not
                    // written and have to be sent again with the answer.
                    return ToolOutcome::success(prettyJSON(needsPrivacyResult(request.locale, englishUrl)));
                }
            }
        }
    }

    std::vector<std::string> actions;
    // The version is written first. If the app info step then throws, the version's changes stay
    // in place and the caller gets the error instead of the list of actions.
    if (request.hasVersionValues())
        actions.push_back(pushVersionValues(client, version.id, request));
    if (hasAppInfoValues)
        actions.push_back(pushAppInfoValues(client, context, request));

    const std::string platform(rawValue(request.platform));
    // With both steps done, this reads like "Wrote de-DE for Sample (IOS): updated version
    // localization; updated app info localization."
    const std::string summary = "Wrote " + request.locale + " for " +
                                app.attributes.name.value_or("(unknown)") + " (" + platform +
                                "): " + text::joined(actions, "; ") + ".";
    return ToolOutcome::success(prettyJSON(JSON{
        {"summary", summary}, {"locale", request.locale}, {"platform", platform}, {"actions", actions}}));
}

}  // namespace vantrel::mcp
