/*
 * Sends local image files to an app's editable version as screenshots. The uploads argument is
 * first sorted by preflight into items to push and warnings, then editableContext picks the
 * receiving version, and ScreenshotPusher does the transfer. A malformed entry throws and ends the
 * call, while an unusable file only adds a warning as long as one usable file remains. The
 * warnings of both stages are merged into one list for the result.
 */
#include "Server/Tools/UploadScreenshotsTool.hpp"

#include <array>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "Core/Foundation/Text.hpp"
#include "Core/Screenshots/ScreenshotPusher.hpp"
#include "Core/Stores/PlatformContext.hpp"
#include "Server/Foundation/ServerLog.hpp"
#include "Server/ToolContract/Tool.hpp"
#include "Server/ToolSupport/AppResolution.hpp"
#include "Server/ToolSupport/LocaleArgument.hpp"
#include "Server/ToolSupport/MetadataPayload.hpp"
#include "Server/ToolSupport/PlatformArgument.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

namespace {

namespace fs = std::filesystem;

// The extension is lowercased, so "SHOT.PNG" passes. Only the last one counts: "shot.png.txt"
// yields ".txt" and is refused.
bool hasImageExtension(const fs::path& path) {
    const std::string extension = text::lowercased(path.extension().string());
    return extension == ".png" || extension == ".jpg" || extension == ".jpeg";
}

// The first bytes of a PNG or a JPEG file; a file that cannot be read shows neither.
bool hasImageSignature(const fs::path& path) {
    static constexpr std::string_view png("\x89PNG\r\n\x1A\n", 8);
    static constexpr std::string_view jpeg("\xFF\xD8\xFF", 3);
    // Eight bytes are enough for the longer of the two signatures.
    std::array<char, 8> head{};
    std::ifstream stream(path, std::ios::binary);
    stream.read(head.data(), head.size());
    // gcount limits the view to the bytes really read. A file of two bytes gives a view of two,
    // and a failed open gives an empty one, so neither can match.
    const std::string_view read(head.data(), static_cast<std::size_t>(stream.gcount()));
    return read.starts_with(png) || read.starts_with(jpeg);
}

// The reason a file cannot be uploaded, as a pre-flight warning; absent for a usable image. Only
// regular files are opened, so a fifo or a device is never read from.
std::optional<std::string> preflightProblem(const std::string& path) {
    // A path holding a NUL names no file; the system would read it only up to the NUL.
    if (path.find('\0') != std::string::npos)
        return "Skipped: file not found — " + path;
    std::error_code error;
    // The error_code overload reports a failure as a value, so a path that cannot be examined
    // becomes a warning instead of an exception. Symbolic links are followed, so a link to an
    // image is judged by its target.
    const auto status = fs::status(path, error);
    if (error || !fs::exists(status))
        return "Skipped: file not found — " + path;
    // A directory ends here too, even one named "shots.png".
    if (!fs::is_regular_file(status))
        return "Skipped: not a regular file — " + path;
    // The name is tested first, so a file with another extension is not opened. The two tests are
    // independent: PNG bytes under a ".jpg" name pass.
    if (!hasImageExtension(path) || !hasImageSignature(path))
        return "Skipped: not a PNG or JPEG image — " + path;
    return std::nullopt;
}

// Takes a pointer so that the result of a member lookup can be passed straight in; null, another
// type and an empty string all give false. The order matters, since get_ref throws on a value that
// is not a string.
bool isNonEmptyString(const JSON* value) {
    return value != nullptr && value->is_string() && !value->get_ref<const std::string&>().empty();
}

// The first editable version on the platform, with a state that has a class and a version string.
PlatformContext editableContext(const ASCClientProtocol& client, const std::string& appId,
                                const std::string& platformCode, ASCPlatform platform) {
    const auto versions = client.getEditableAppStoreVersions(appId);
    std::vector<std::string> listed;
    // Points into `versions`, so that list has to outlive it; the context returned at the end
    // holds its own values.
    const ASCResource<AppStoreVersionAttributes>* match = nullptr;
    for (const auto& version : versions) {
        const auto& code = version.attributes.platform;
        // Codes that do not match are collected as well, so the error can say where an editable
        // version exists. A request for TV_OS with versions on IOS and MAC_OS reports "[IOS,
        // MAC_OS]".
        if (code && !code->empty())
            listed.push_back(*code);
        if (match == nullptr && code && *code == platformCode)
            match = &version;
    }
    std::optional<AppStoreVersionStateClass> stateClass;
    // Stays empty when nothing matched or the match has no state. A set stateClass therefore
    // proves that appStoreState holds a value, which the dereference further down relies on.
    if (match != nullptr && match->attributes.appStoreState)
        stateClass = AppStoreVersionStateSets::classify(*match->attributes.appStoreState);
    if (match == nullptr || !stateClass || !match->attributes.versionString) {
        const std::string names = listed.empty() ? "none" : text::joined(listed, ", ");
        throw ToolError::badArgument("No editable AppStoreVersion on " + platformCode +
                                     ". Editable versions: [" + names +
                                     "]. Create one with vantrel_create_version first.");
    }
    PlatformContext context;
    // The code string chose the version and the enum value goes into the context, so the caller
    // must pass two forms of the same platform.
    context.platform = platform;
    context.stateClass = *stateClass;
    context.versionString = *match->attributes.versionString;
    context.appStoreState = *match->attributes.appStoreState;
    context.versionId = match->id;
    return context;
}

// The outcome of checking the files: each one checked lands in exactly one of the two lists, in
// the order given.
struct Preflight {
    std::vector<ScreenshotPushItem> items;
    std::vector<std::string> warnings;
};

Preflight preflight(const JSON& uploads) {
    Preflight result;
    std::size_t index = 0;
    for (const JSON& entry : uploads) {
        // The index advances here, before any check, so the name is right for the current entry:
        // the first one is uploads[0].
        const std::string where = "uploads[" + std::to_string(index++) + "]";
        // These stay null when the entry is not an object or lacks the key, so the single test
        // below covers missing, mistyped and empty members together.
        const JSON* locale = nullptr;
        const JSON* displayType = nullptr;
        const JSON* files = nullptr;
        if (entry.is_object()) {
            // Returns a pointer into the entry, not a copy; it stays usable because `uploads`
            // outlives the loop.
            auto member = [&](const char* key) {
                const auto found = entry.find(key);
                return found == entry.end() ? nullptr : &*found;
            };
            locale = member("locale");
            displayType = member("display_type");
            files = member("files");
        }
        if (!isNonEmptyString(locale) || !isNonEmptyString(displayType) || files == nullptr ||
            !files->is_array() || files->empty()) {
            throw ToolError::badArgument(
                "Each `uploads` entry needs non-empty `locale`, `display_type`, and `files`.");
        }
        // Checked once per entry and shared by all its files. The name passed along gives the
        // position, such as uploads[1].locale.
        const std::string localeCode =
            requireLocaleCode(locale->get_ref<const std::string&>(), where + ".locale");
        for (const JSON& file : *files) {
            // A relative path would be resolved against the server process's working directory,
            // which the caller may not know. This is treated as a malformed argument and throws,
            // unlike a well-formed path to an unusable file.
            if (!isNonEmptyString(&file) || !file.get_ref<const std::string&>().starts_with("/"))
                throw ToolError::badArgument("Every file entry must be a non-empty absolute path.");
            const std::string& path = file.get_ref<const std::string&>();
            if (auto problem = preflightProblem(path)) {
                result.warnings.push_back(std::move(*problem));
                continue;
            }
            // The display type is handed on as given; beyond being a non-empty string it is not
            // checked here.
            result.items.emplace_back(localeCode, displayType->get<std::string>(), fs::path(path), path);
        }
    }
    return result;
}

// A mode in any case; "replace" is replace_set's shorter name.
std::optional<std::string> modeChoice(std::string_view given) {
    // "Replace" becomes "replace_set" and "APPEND" becomes "append". An unknown word comes back in
    // lower case, so nullopt is never returned.
    const std::string word = text::lowercased(given);
    return word == "replace" ? "replace_set" : word;
}

const ArgumentList& uploadScreenshotsArguments() {
    // Has to be declared before `list`, which uses it to describe the members of each `uploads`
    // entry. Both are built once and shared by descriptor and run.
    static const ArgumentList uploadFields{
        ToolArgument::string("locale",
                             "ASC locale code, e.g. 'en-US'. The locale must already exist on the editable "
                             "version.")
            .required(),
        ToolArgument::string("display_type",
                             "ASC display type code, e.g. 'APP_IPHONE_67' or 'APP_IPAD_PRO_3GEN_129'.")
            .required(),
        ToolArgument::strings("files",
                              "Absolute file paths to PNG/JPEG screenshots. Apple validates pixel "
                              "dimensions server-side.")
            .required(),
    };
    static const ArgumentList list =
        ArgumentList{
            appArgument(),
            platformArgument("ASC platform code. Default IOS."),
            ToolArgument::oneOf(
                "mode", {"append", "replace_set"},
                "`append` (default) leaves the existing screenshots in each touched set and "
                "adds new ones; `replace_set` uploads the new ones first and then deletes the set's earlier "
                "screenshots, keeping them when a new one fails.")
                .spelledBy(&modeChoice),
            ToolArgument::objects("uploads", uploadFields, "Required. Array of upload groups.").required(),
        }
            .refusingUndeclared();
    return list;
}

}  // namespace

// As the text says, pixel dimensions are left to Apple: preflight looks only at a file's name, its
// type and its first bytes.
ToolDescriptor UploadScreenshotsTool::descriptor() {
    return ToolDescriptor{"vantrel_upload_screenshots",
                          "Upload screenshot image files to the editable\n"
                          "AppStoreVersion across any number of locales /\n"
                          "display types in one call. Each upload entry\n"
                          "bundles a locale + display type (e.g.\n"
                          "APP_IPHONE_67) + a list of absolute file paths.\n"
                          "The tool delegates to the same ScreenshotPusher\n"
                          "the desktop app uses — reservation, byte upload,\n"
                          "commit, and per-set append/replace semantics\n"
                          "behave identically.\n"
                          "\n"
                          "Apple validates pixel dimensions per\n"
                          "display_type after upload — wrong-size images\n"
                          "fail at commit, not pre-flight. Display type\n"
                          "codes are the same strings ASC uses internally\n"
                          "(APP_IPHONE_67, APP_IPHONE_65, APP_IPAD_PRO_3GEN_129,\n"
                          "APP_DESKTOP, APP_APPLE_VISION_PRO, etc.).",
                          JSONValue(uploadScreenshotsArguments().schema())};
}

ToolOutcome UploadScreenshotsTool::run(const ASCClientProtocol& client, const JSONValue& given,
                                       std::stop_token stop) {
    const ToolArguments arguments(uploadScreenshotsArguments(), given);
    const std::string query = requireAppQuery(arguments);
    const std::string platformCode = platformArg(arguments);
    const auto mode = optionalString(arguments, "mode");
    // Putting the word through modeChoice makes "replace" and "REPLACE_SET" compare equal. Without
    // a mode the result is false, which means append.
    const bool replace = mode && modeChoice(*mode) == "replace_set";
    // Points into `arguments`, which therefore has to stay alive until preflight is done.
    const JSON* uploads = arguments.member("uploads");
    if (uploads == nullptr || !uploads->is_array() || uploads->empty()) {
        throw ToolError::badArgument(
            "'uploads' is required and must be a non-empty array of {locale, display_type, files[]}.");
    }
    // Every entry is checked before App Store Connect is asked anything.
    Preflight checked = preflight(*uploads);
    // Each entry has at least one file, so an empty item list means at least one warning, and the
    // message always has a reason to show.
    if (checked.items.empty())
        throw ToolError::badArgument("No usable files. Pre-flight: " + text::joined(checked.warnings, "; "));

    const auto app = resolveApp(client, query, AppUse::write);
    // The dereference relies on platformArg returning a code that platformFromRawValue knows.
    const PlatformContext context =
        editableContext(client, app.id, platformCode, *platformFromRawValue(platformCode));

    const ScreenshotPusher pusher(context, app.id);
    // Progress goes to the server log only; the caller sees the totals, warnings and failures of
    // the returned summary.
    const auto summary = pusher.push(
        checked.items, replace ? ScreenshotPushMode::replaceSet : ScreenshotPushMode::append, client,
        [](const ScreenshotPusher::PushProgress& progress) {
            log("upload_screenshots: " + std::to_string(progress.completed) + "/" +
                std::to_string(progress.total) + " — " + progress.stage);
        },
        stop);

    // Moves the pre-flight warnings out, so checked.warnings must not be read after this. The
    // pusher's warnings follow them in the merged list.
    std::vector<std::string> warnings = std::move(checked.warnings);
    warnings.insert(warnings.end(), summary.warnings.begin(), summary.warnings.end());
    const std::string modeName = replace ? "replace_set" : "append";
    // Shares its name with the text namespace. The text::joined call below still finds the
    // namespace, because a name in front of :: is looked up without regard to variables.
    const std::string text =
        "Uploaded " + std::to_string(summary.uploaded) + " screenshot(s) to v" + context.versionString +
        " (" + platformCode + ", mode: " + modeName + "). " + std::to_string(summary.deleted) + " deleted, " +
        std::to_string(summary.setsCreated) + " set(s) created, " + std::to_string(warnings.size()) +
        " warning(s), " + std::to_string(summary.failures.size()) + " failure(s).";
    // Screenshots gone and none in their place: not a success, whatever else the summary holds.
    if (summary.uploaded == 0 && summary.deleted > 0) {
        // Takes the pusher's warnings and failures but not the pre-flight ones, which concern
        // files that were never handed to it.
        std::vector<std::string> reasons = summary.warnings;
        reasons.insert(reasons.end(), summary.failures.begin(), summary.failures.end());
        return ToolOutcome::error("Deleted " + std::to_string(summary.deleted) +
                                  " earlier screenshot(s) and uploaded none to v" + context.versionString +
                                  " (" + platformCode + ", mode: " + modeName +
                                  "): " + text::joined(reasons, " "));
    }
    // Success does not mean that each file arrived: "failures" lists what the pusher reported, and
    // "warnings" also holds the files skipped before the push.
    return ToolOutcome::success(prettyJSON(JSON{{"app", appNameObject(app)},
                                                {"platform", platformCode},
                                                {"version", context.versionString},
                                                {"mode", modeName},
                                                {"uploaded", summary.uploaded},
                                                {"deleted", summary.deleted},
                                                {"setsCreated", summary.setsCreated},
                                                {"warnings", warnings},
                                                {"failures", summary.failures},
                                                {"summary", text}}));
}

}  // namespace vantrel::mcp
