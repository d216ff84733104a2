/*
 * Runs a translation call in fixed stages: the arguments become a Request, the app is resolved,
 * the source text is fetched and, with apply set, a WriteBackContext is loaded, all before the
 * first AI request. Each target locale then passes through translateOne and, when a context
 * exists, pushTranslation, and ends as one JSON entry. A failure in the early stages throws and
 * ends the call, while one met in translating or pushing a locale is caught and stays with that
 * locale. The ledger is updated once after the loop, and its own failure does not touch the
 * result.
 */
#include "Server/Tools/TranslateFieldTool.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "Core/AI/ClaudeError.hpp"
#include "Core/AI/PromptBuilder.hpp"
#include "Core/AI/TokenLedger.hpp"
#include "Core/AI/TranslationPipeline.hpp"
#include "Core/Foundation/Cancellation.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Metadata/AppleLocales.hpp"
#include "Core/Metadata/FieldType.hpp"
#include "Core/Metadata/LocalizationWriter.hpp"
#include "Core/Records/ASCPlatform.hpp"
#include "Server/ToolContract/Tool.hpp"
#include "Server/ToolSupport/AppResolution.hpp"
#include "Server/ToolSupport/FieldLimits.hpp"
#include "Server/ToolSupport/LocaleArgument.hpp"
#include "Server/ToolSupport/MetadataPayload.hpp"
#include "Server/ToolSupport/PlatformArgument.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

namespace {

// Caps the reply of a single request, not of the whole call: a shortening retry gets a fresh
// allowance of the same size.
constexpr std::int64_t kMaxOutputTokens = 1024;

// Taken once before the first translation; localizations created during the call are not added, which
// is sound since each target locale is written once.
struct WriteBackContext {
    // versionLocs is the listing fetched for this version's id, so the two have to be loaded and
    // used together.
    ASCResource<AppStoreVersionAttributes> version;
    VersionLocalizations versionLocs;
    // Absent when the client returns no editable app info; infoLocs then stays empty.
    std::optional<ASCResource<AppInfoAttributes>> appInfo;
    AppInfoLocalizations infoLocs;
};

// One answer of the AI service. The text is trimmed and not empty, since callClaude throws
// otherwise, and the token counts belong to that one request.
struct Reply {
    std::string text;
    std::int64_t inputTokens = 0;
    std::int64_t outputTokens = 0;
};

// The final text for one locale. When a retry ran, the token counts are the sum of both requests,
// whichever reply was kept.
struct Translation {
    std::string value;
    bool wasTruncated = false;
    // Set when the text was cut or is still over the limit; absent for a text that fitted on the
    // first or second try.
    std::optional<std::string> warning;
    std::int64_t tokensIn = 0;
    std::int64_t tokensOut = 0;
};

// What one call asks for, read and checked before any request.
struct Request {
    std::string appQuery;
    FieldType field = FieldType::name;
    std::string sourceLocale;  // "" until the app is known: then its primary locale
    // Codes as requireLocaleCode returned them, without repeats and in the order first given; not
    // empty once readRequest has returned.
    std::vector<std::string> targets;
    std::vector<std::string> protectedTerms;
    std::string brandVoice;
    bool apply = false;
    // Kept as the code string because summaryText prints it; ascPlatform converts it for the
    // client calls.
    std::string platform;
};

// Decides which record holds a field: true means the app info's localizations, false those of an
// App Store version. Reading, writing back and the summary all branch on it. A third app-level
// field would also need its own case in readSourceField, which takes whatever is not the name as
// the subtitle.
bool isAppInfoField(FieldType field) {
    return field == FieldType::name || field == FieldType::subtitle;
}

// Reads the arguments one after another and leaves the checks of the field name and of an empty
// target list to the end. When several arguments are wrong, this order decides which error the
// caller sees.
Request readRequest(const ToolArguments& arguments) {
    Request request;
    request.appQuery = requireAppQuery(arguments);
    const std::string fieldText = requireString(arguments, "field");
    request.sourceLocale = optionalLocaleArg(arguments, "source_locale").value_or("");
    // A missing list becomes an empty one here, so the check at the end covers both cases.
    const auto targets =
        optionalStringArray(arguments, "target_locales").value_or(std::vector<std::string>{});
    // Walks by index so that the name handed to requireLocaleCode carries the position: the second
    // entry is target_locales[1].
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // Codes that spell one locale ("de-DE", "de_de") are one target: translated, billed and written once.
        std::string code = requireLocaleCode(targets[i], "target_locales[" + std::to_string(i) + "]");
        // The linear search keeps the caller's order, which is also the order of the entries in
        // the result.
        if (std::find(request.targets.begin(), request.targets.end(), code) == request.targets.end())
            request.targets.push_back(std::move(code));
    }
    request.protectedTerms =
        optionalStringArray(arguments, "protected_terms").value_or(std::vector<std::string>{});
    request.brandVoice = optionalString(arguments, "brand_voice").value_or("");
    // Absent counts as false, so nothing is written to App Store Connect unless the caller asks
    // for it.
    request.apply = optionalBool(arguments, "apply").value_or(false);
    request.platform = platformArg(arguments);

    const auto field = parseFieldType(fieldText);
    if (!field) {
        throw ToolError::badArgument("unknown field '" + argumentExcerpt(fieldText) +
                                     "' — expected one of name/subtitle/description/keywords/promotionalText/"
                                     "whatsNew");
    }
    request.field = *field;
    if (request.targets.empty())
        throw ToolError::badArgument("target_locales must include at least one locale");
    return request;
}

// An app written in en-GB has no en-US texts to translate from.
std::string primarySourceLocale(const ASCResource<ASCAppAttributes>& app) {
    const auto& primary = app.attributes.primaryLocale;
    // Two cases end in the default source: an app without a primary locale, and one whose code
    // AppleLocales::canonical does not recognize.
    const auto known = primary ? AppleLocales::canonical(*primary) : std::nullopt;
    return std::string(known.value_or(AppleLocales::defaultSource));
}

// Falls back to iOS for a code that platformFromRawValue does not know, so the callers have no
// absent case to handle.
ASCPlatform ascPlatform(const std::string& platform) {
    return platformFromRawValue(platform).value_or(ASCPlatform::iOS);
}

// Without writing back, a version that is no longer editable (the live one) is a fine source.
std::string readSourceField(const ASCClientProtocol& client, const ASCResource<ASCAppAttributes>& app,
                            const std::string& locale, FieldType field, const std::string& platform) {
    // An empty string stands for each way of finding nothing in this branch: no app info, no
    // localization for the locale, or an unset attribute. The version branch answers the same way,
    // and run turns the empty text into one missingSource error.
    if (isAppInfoField(field)) {
        const auto info = client.getEditableAppInfo(app.id);
        if (!info)
            return {};
        const auto localizations = client.getAppInfoLocalizations(info->id);
        const auto* localization = findLocalization(localizations, locale);
        if (localization == nullptr)
            return {};
        const auto& a = localization->attributes;
        return (field == FieldType::name ? a.name : a.subtitle).value_or("");
    }

    const auto chosen = editableOrRecentVersion(client, app.id, ascPlatform(platform));
    if (!chosen)
        return {};
    const auto localizations = client.getAppStoreVersionLocalizations(chosen->version.id);
    const auto* localization = findLocalization(localizations, locale);
    return localization == nullptr ? std::string() : versionFieldText(localization->attributes, field);
}

// Loaded for every field kind, so writing back a name still needs an editable version.
WriteBackContext loadWriteContext(const ASCClientProtocol& client, const ASCResource<ASCAppAttributes>& app,
                                  const std::string& platform) {
    auto version = client.getEditableAppStoreVersion(app.id, ascPlatform(platform));
    // Thrown before the first AI request, so a call that has nowhere to write spends no tokens.
    if (!version)
        throw ToolError::noEditableVersion();
    WriteBackContext context{*version, client.getAppStoreVersionLocalizations(version->id), std::nullopt, {}};
    context.appInfo = client.getEditableAppInfo(app.id);
    // Missing app info is tolerated at this point because the version fields do not need it;
    // pushTranslation raises the error for name and subtitle alone.
    if (context.appInfo)
        context.infoLocs = client.getAppInfoLocalizations(context.appInfo->id);
    return context;
}

// Sends the system text and one user message with no earlier turns, so a retry has to carry
// everything the model needs in its own prompt.
Reply callClaude(const ClaudeClientProtocol& claude, const std::string& model,
                 const PromptBuilder::Prompt& prompt, std::stop_token stop) {
    ClaudeRequest request;
    request.model = model;
    request.maxTokens = kMaxOutputTokens;
    request.system = prompt.system;
    request.messages = {ClaudeRequest::Message::user(prompt.user)};
    const ClaudeResponse response = claude.send(request, std::move(stop));
    // Trimmed before the check, so a reply of nothing but white space counts as empty, and blanks
    // around the text do not count towards the field's limit.
    std::string text = text::trimmedWhiteSpace(response.combinedText());
    if (text.empty())
        throw ClaudeError::emptyResponse();
    return Reply{std::move(text), response.usage.inputTokens, response.usage.outputTokens};
}

// At most two requests: the shortening retry runs only for a first reply over the limit. Throws the
// AI client's error; a failed retry drops the first reply.
Translation translateOne(const ClaudeClientProtocol& claude, const std::string& model, const Request& request,
                         const std::string& sourceText, const std::string& targetLocale,
                         std::stop_token stop) {
    const PromptBuilder prompts;
    // Both requests share every prompt input except previousLength, which is absent the first time
    // and holds the length of the rejected reply on the retry.
    const auto ask = [&](std::optional<long long> previousLength) {
        return callClaude(
            claude, model,
            prompts.translatePrompt(sourceText, request.sourceLocale, targetLocale, request.field,
                                    request.brandVoice, request.protectedTerms, {}, previousLength),
            stop);
    };
    const std::size_t limit = maxLength(request.field);

    Reply first = ask(std::nullopt);
    // Lengths are counted in grapheme clusters, not bytes: an accented letter built from two code
    // points counts once. Everything compared with the limit has to use this same count.
    const std::size_t firstLength = text::graphemeCount(first.text);
    if (firstLength <= limit)
        return Translation{std::move(first.text), false, std::nullopt, first.inputTokens, first.outputTokens};

    // Passes the measured length, not the limit: a name of 36 characters against a limit of 30
    // sends 36.
    Reply retry = ask(static_cast<long long>(firstLength));
    Translation result;
    // Both requests used tokens, so both are added up even when the first reply is the one kept.
    result.tokensIn = first.inputTokens + retry.inputTokens;
    result.tokensOut = first.outputTokens + retry.outputTokens;
    const std::size_t retryLength = text::graphemeCount(retry.text);
    // The shorter reply wins, and a tie keeps the first. With a limit of 30, a first reply of 36
    // and a retry of 33, the retry goes on to be cut; a retry of 40 would leave the first reply in
    // place.
    std::string better = retryLength < firstLength ? std::move(retry.text) : std::move(first.text);
    const std::size_t betterLength = std::min(retryLength, firstLength);
    // The first reply is known to be over the limit here, so only the retry can pass this test. It
    // is returned whole and without a warning.
    if (betterLength <= limit) {
        result.value = std::move(better);
        return result;
    }

    std::string cut = TranslationPipeline::trimToBoundary(better, limit);
    const std::size_t cutLength = text::graphemeCount(cut);
    // The cut is accepted only if it fits and is really shorter. With a limit of 30 and a best
    // reply of 33, a cut of 27 is taken and marked as truncated.
    if (cutLength <= limit && cutLength < betterLength) {
        result.value = std::move(cut);
        result.wasTruncated = true;
        result.warning =
            "Trimmed to fit " + std::to_string(limit) + " chars at a word boundary — review before pushing.";
    } else {
        // The trimmer keeps within the limit, so this guards only against a cut that does not shorten.
        result.value = std::move(better);
        // The text stays whole and wasTruncated stays false, so the entry reports the excess
        // through overLimit and this warning.
        result.warning = "Translation is over the " + std::to_string(limit) + "-char limit even after retry.";
    }
    return result;
}

// Sends only the translated attribute, so App Store Connect keeps every other value.
void pushTranslation(const ASCClientProtocol& client, const WriteBackContext& context,
                     const std::string& locale, FieldType field, const std::string& value) {
    // Gives the value to the one attribute being translated and nullopt to the others. Both
    // patches are built whichever branch follows, and one of them has no attribute set at all.
    const auto only = [&](FieldType wanted) { return field == wanted ? OptionalText(value) : std::nullopt; };
    const AppInfoLocalizationPatchAttributes appInfoTexts{.name = only(FieldType::name),
                                                          .subtitle = only(FieldType::subtitle)};
    const VersionLocalizationPatchAttributes versionTexts{.description = only(FieldType::description),
                                                          .keywords = only(FieldType::keywords),
                                                          .promotionalText = only(FieldType::promotionalText),
                                                          .whatsNew = only(FieldType::releaseNotes)};
    // Runs before the writer is created, so a text refused here does not reach App Store Connect.
    requireWithinLimits(locale, appInfoTexts, versionTexts);
    const LocalizationWriter writer(client, {});

    if (isAppInfoField(field)) {
        // The loop in run catches this, so it becomes the locale's warning and the translated text
        // is still returned.
        if (!context.appInfo)
            throw ToolError::badArgument("no editable appInfo — cannot push name/subtitle for " + locale);
        writer.writeAppInfo(context.appInfo->id, context.infoLocs, locale, appInfoTexts);
        return;
    }
    // The id and the listing come from the one context loaded before the loop, so each locale is
    // written to the same version.
    writer.writeVersion(context.version.id, context.versionLocs, locale, versionTexts);
}

// Builds the entry of a locale that was translated; a failed one gets a smaller object in run. The
// warning is a separate parameter because run may have replaced the translation's own with a push
// failure.
JSON translationEntry(const std::string& locale, const Translation& translation, std::size_t limit,
                      bool applied, const std::optional<std::string>& warning) {
    // Counted on the final value, so overLimit is right for cut and uncut texts alike: 30
    // characters against a limit of 30 is not over. A missing warning is written as JSON null,
    // which keeps the key present.
    const auto count = static_cast<std::int64_t>(text::graphemeCount(translation.value));
    const auto maxChars = static_cast<std::int64_t>(limit);
    return JSON{{"locale", locale},
                {"value", translation.value},
                {"characterCount", count},
                {"limit", maxChars},
                {"wasTruncated", translation.wasTruncated},
                {"overLimit", count > maxChars},
                {"tokensIn", translation.tokensIn},
                {"tokensOut", translation.tokensOut},
                {"applied", applied},
                {"warning", warning ? JSON(*warning) : JSON()}};
}

// Expects sourceLocale to be filled already; run calls it only when at least one locale was
// translated. `pushed` counts the locales written back, out of all the targets asked for.
std::string summaryText(const Request& request, std::size_t pushed) {
    const std::size_t total = request.targets.size();
    const std::string head = "Translated " + std::string(rawValue(request.field)) + " from " +
                             request.sourceLocale + " into " + std::to_string(total) + " locale(s)";
    if (!request.apply)
        return head + ". Review then call again with apply: true to push to ASC.";
    // Name and subtitle belong to the app, the other fields to the platform's version.
    const std::string target = isAppInfoField(request.field) ? "ASC" : "ASC (" + request.platform + ")";
    // The target list is never empty here, so this cannot match with nothing pushed. With three
    // targets, 3 pushed ends here, 0 takes the next branch, and 2 reads "pushed 2 of 3".
    if (pushed == total)
        return head + " — pushed to " + target + ".";
    if (pushed == 0)
        return head + " — no locales pushed (all failed).";
    // A partial write-back must not read as a full one.
    return head + " — pushed " + std::to_string(pushed) + " of " + std::to_string(total) + " locale(s) to " +
           target + ".";
}

}  // namespace

// Only stores its arguments. An empty ledgerDirectory is kept as it is and resolved in run;
// `claude` must not be null, because run dereferences it for each target.
TranslateFieldTool::TranslateFieldTool(std::shared_ptr<const ClaudeClientProtocol> claude, std::string model,
                                       std::filesystem::path ledgerDirectory, std::stop_token stop)
    : claude_(std::move(claude)),
      model_(std::move(model)),
      ledgerDirectory_(std::move(ledgerDirectory)),
      stop_(std::move(stop)) {}

namespace {

// "releaseNotes" is the release notes' other name.
std::optional<std::string> fieldChoice(std::string_view given) {
    // Any other word is passed through unchanged, so nullopt is never returned; this function does
    // not judge whether the word is allowed.
    return given == "releaseNotes" ? "whatsNew" : std::string(given);
}

// One declaration serves both the schema published by descriptor and the reading of arguments in
// run, so a change here alters both. The list is built on first use and lives until the program
// ends, which makes returning a reference sound.
const ArgumentList& translateFieldArguments() {
    static const ArgumentList list =
        ArgumentList{
            appArgument("App name or bundle ID. Required."),
            ToolArgument::oneOf(
                "field", {"name", "subtitle", "description", "keywords", "promotionalText", "whatsNew"},
                "Which metadata field to translate.")
                .spelledBy(&fieldChoice)
                .required(),
            ToolArgument::string(
                "source_locale",
                "Source ASC locale, e.g. 'en-US'. Default: the app's primary locale on ASC."),
            ToolArgument::strings("target_locales", "Target ASC locales, e.g. ['de-DE','fr-FR']. Required.")
                .required(),
            ToolArgument::strings(
                "protected_terms",
                "Optional. Terms to preserve verbatim (brand names, product names like 'Vantrel')."),
            ToolArgument::string(
                "brand_voice",
                "Optional. Free-text guidance on tone (e.g. 'playful, concise, second-person')."),
            ToolArgument::boolean(
                "apply",
                "If true, push translations to ASC immediately. Defaults to false — review JSON first."),
            platformArgument(
                "Target platform for description/keywords/promotionalText/whatsNew: IOS (default), MAC_OS, "
                "TV_OS, or VISION_OS. Pass MAC_OS to translate the macOS version when iOS is in review. "
                "(name/subtitle are app-level and platform-agnostic.)"),
        }
            .refusingUndeclared();
    return list;
}

}  // namespace

// The character limits in this text are written by hand, while the code takes them from maxLength;
// a changed limit has to be changed in both places.
ToolDescriptor TranslateFieldTool::descriptor() {
    return ToolDescriptor{"vantrel_translate_field",
                          "Translate one App Store metadata field from a source\n"
                          "locale into one or more target locales using the\n"
                          "Anthropic API key configured in Vantrel. Respects ASC\n"
                          "character limits per field (30 for name/subtitle, 100\n"
                          "for keywords, 170 for promotional text, 4000 for\n"
                          "description/whatsNew) — auto-retries with a \"too long\"\n"
                          "hint and trims at word boundary if the model still\n"
                          "overshoots. Returns translations as JSON for review\n"
                          "by default; set `apply: true` to push directly to ASC.",
                          JSONValue(translateFieldArguments().schema())};
}

ToolOutcome TranslateFieldTool::run(const ASCClientProtocol& client, const JSONValue& given) const {
    const ToolArguments arguments(translateFieldArguments(), given);
    Request request = readRequest(arguments);
    // An empty path means that no directory was chosen.
    const TokenLedger ledger(ledgerDirectory_.empty() ? TokenLedger::defaultDirectory() : ledgerDirectory_);
    const auto app = resolveApp(client, request.appQuery, AppUse::write);
    // Has to happen before the source is read: the lookup, the prompts, the error texts and the
    // summary all use this locale.
    if (request.sourceLocale.empty())
        request.sourceLocale = primarySourceLocale(app);
    const std::string field(rawValue(request.field));

    const std::string sourceAsRead =
        readSourceField(client, app, request.sourceLocale, request.field, request.platform);
    // Both forms are kept: the trimmed text is tested for emptiness and sent to the model, while
    // the text as read is returned in the result's source.
    const std::string sourceText = text::trimmedWhiteSpace(sourceAsRead);
    if (sourceText.empty()) {
        throw ToolError::missingSource(request.sourceLocale + " / " + field +
                                       " is empty on ASC — nothing to translate");
    }

    // Stays empty without apply, and the loop tests this object instead of the flag.
    std::optional<WriteBackContext> context;
    if (request.apply)
        context = loadWriteContext(client, app, request.platform);

    const std::size_t limit = maxLength(request.field);
    JSON translations = JSON::array();
    std::size_t pushed = 0;
    std::size_t translated = 0;
    std::optional<std::string> firstFailure;
    for (const std::string& locale : request.targets) {
        // Stands outside the try block, so a cancellation ends the call instead of becoming a
        // locale's entry. The entries gathered so far are then dropped and the ledger is not
        // reached.
        throwIfCancelled(stop_);
        Translation translation;
        try {
            translation = translateOne(*claude_, model_, request, sourceText, locale, stop_);
        } catch (const std::exception& error) {
            // Every error met here gives its user-facing description as what().
            translations.push_back(
                JSON{{"locale", locale}, {"value", ""}, {"applied", false}, {"error", error.what()}});
            if (!firstFailure)
                firstFailure = locale + ": " + error.what();
            continue;
        }
        // Counted before the push, so a locale whose write-back fails still counts as translated
        // and the call can still succeed.
        ++translated;
        bool applied = false;
        std::optional<std::string> warning = translation.warning;
        if (context) {
            // A try block of its own lets a failed push keep the translated text in the entry,
            // with applied false, and lets the loop go on to the next locale.
            try {
                pushTranslation(client, *context, locale, request.field, translation.value);
                applied = true;
                ++pushed;
            } catch (const std::exception& error) {
                // Takes the place of a trimming or over-limit warning; wasTruncated and overLimit
                // in the entry still show that state.
                warning = std::string("push failed: ") + error.what();
            }
        }
        translations.push_back(translationEntry(locale, translation, limit, applied, warning));
    }

    // Counted once per call with every target locale, whatever became of each.
    std::int64_t monthlyUsed = 0;
    // A ledger that cannot be written must not cost the caller the finished translations, so the
    // failure only shows as a count of 0. Three targets are recorded as 3, and shortening retries
    // add nothing.
    try {
        monthlyUsed = ledger.recordCalls(static_cast<std::int64_t>(request.targets.size()));
    } catch (const std::exception&) {
        monthlyUsed = 0;
    }

    // With nothing translated the call failed, whatever the per-locale entries say; it must not read
    // as a success.
    if (translated == 0) {
        // Dereferencing firstFailure is sound: there is at least one target, and each locale that
        // was not translated has passed through the catch block that sets it.
        return ToolOutcome::error("Translated none of " + std::to_string(request.targets.size()) +
                                  " locale(s) of " + field + " from " + request.sourceLocale +
                                  ". First failure, " + *firstFailure);
    }

    // The outer "applied" repeats the request's flag; whether a given locale was written is told
    // by the "applied" in its own entry.
    return ToolOutcome::success(
        prettyJSON(JSON{{"app", appNameObject(app)},
                        {"field", field},
                        {"source", {{"locale", request.sourceLocale}, {"value", sourceAsRead}}},
                        {"applied", request.apply},
                        {"translations", std::move(translations)},
                        {"usage",
                         {{"monthlyUsed", monthlyUsed},
                          {"month", UsageLedgerBlob::thisMonth()},
                          {"source", "unlimited (v1.0)"}}},
                        {"summary", summaryText(request, pushed)}}));
}

}  // namespace vantrel::mcp
