/*
 * Runs the project's release script and, on request, its feed script, then turns the manifest the
 * release leaves on disk into one JSON report. run() settles the project root and vets the texts
 * that become script arguments first, so bad input ends the call before a process starts.
 * runScript() starts both scripts and throws for a failed one, so the code after it can take
 * success for granted. The manifest is read before the feed script runs, so a release that left
 * none never touches the feed.
 */
#include "Server/Tools/BuildAndDistributeDirectTool.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Paths.hpp"
#include "Core/Foundation/Text.hpp"
#include "Server/ToolContract/Tool.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

namespace {

namespace fs = std::filesystem;

const char* const kRootRequired =
    "project_root is required. Pass the absolute path to your local Vantrel repo (the directory containing "
    "Pondrel.xcodeproj), or set the VANTREL_PROJECT_ROOT env var before launching the MCP server.";

// A caller's project_root may only name the server's own project, so without one it names nothing.
const char* const kRootUnset =
    "can be used only when the server's VANTREL_PROJECT_ROOT is set to that folder. Set "
    "VANTREL_PROJECT_ROOT to it in the MCP server's configuration and restart the server.";

// Only a bare "~" or a leading "~/" is expanded: "~/src/app" becomes the home folder plus
// "/src/app", while "~other/app" passes through unchanged.
std::string expandHome(const std::string& path) {
    if (path == "~" || path.rfind("~/", 0) == 0)
        return paths::homeFolder().string() + path.substr(1);
    return path;
}

// Resolves links and dot segments, which requires the path to exist. A missing folder gives
// nullopt instead of an exception, and projectRoot() counts that as no match.
std::optional<fs::path> realPath(const std::string& path) {
    std::error_code error;
    auto real = fs::canonical(path, error);
    if (error)
        return std::nullopt;
    return real;
}

// The environment variable decides the root; the argument can only agree with it. If the variable
// names "~/app" and the caller passes a link to that folder, both resolve to one real path and the
// call goes on. An empty argument counts as not given, an empty variable as unset.
std::string projectRoot(const ToolArguments& arguments) {
    const char* configured = std::getenv("VANTREL_PROJECT_ROOT");
    const auto asked = optionalString(arguments, "project_root");
    if (!configured || !*configured) {
        if (asked && !asked->empty())
            throw ToolError::badArgument("project_root '" + *asked + "' " + kRootUnset);
        throw ToolError::badArgument(kRootRequired);
    }
    const std::string root = expandHome(configured);
    if (asked && !asked->empty()) {
        const auto askedReal = realPath(expandHome(*asked));
        const auto rootReal = realPath(root);
        // The tests for nullopt come first because an empty optional must not be dereferenced. A
        // path that does not resolve is refused even when its text equals the configured one.
        if (!askedReal || !rootReal || *askedReal != *rootReal) {
            throw ToolError::badArgument("project_root '" + *asked +
                                         "' is not this server's project (VANTREL_PROJECT_ROOT).");
        }
    }
    return root;
}

// A text that reaches a script as an argument must not read as an option or carry control characters.
std::optional<std::string> scriptArgument(const ToolArguments& arguments, const char* key) {
    auto value = optionalString(arguments, key);
    if (!value)
        return value;
    bool control = false;
    // The bytes are read as unsigned because plain char may be signed: the 0xC3 that starts a
    // UTF-8 "é" would become -61, fall below 0x20 and be refused as a control character.
    for (const unsigned char c : *value)
        control = control || c < 0x20 || c == 0x7f;
    if (control || value->rfind("-", 0) == 0)
        throw ToolError::badArgument(std::string(key) +
                                     " must not begin with '-' or hold control characters.");
    return value;
}

// Bash gets the script as a file and the texts as separate argv entries, so spaces or quotes in a
// value are not parsed as shell code on the way in, and the script needs no execute permission.
// The result handed back is that of a successful run.
ProcessRunner::Result runScript(const ProcessRunner& runner, const std::string& script,
                                const std::vector<std::string>& scriptArguments, const std::string& root) {
    std::vector<std::string> argv{script};
    argv.insert(argv.end(), scriptArguments.begin(), scriptArguments.end());
    const char* path = std::getenv("PATH");
    const auto result = runner.run(
        "/bin/bash", argv,
        ProcessRunner::Environment{{"PATH", BuildAndDistributeDirectTool::scriptPath(path ? path : "")}},
        fs::path(root), {});
    if (!result.succeeded) {
        throw ToolError::badArgument(
            failureSentence(fs::path(script).filename().string(), result.exitCode, result.terminationSignal) +
            "\nLast 30 lines of stdout:\n" + BuildAndDistributeDirectTool::tail(result.stdoutTail, 30) +
            "\nLast 20 lines of stderr:\n" + BuildAndDistributeDirectTool::tail(result.stderrTail, 20));
    }
    return result;
}

// A missing key or a value of another type gives the fallback instead of an exception. A manifest
// with "buildNumber": 42 therefore reports "?", since a number is not taken for a string.
template <class T>
T member(const JSON& object, const char* key, T fallback) {
    const auto it = object.find(key);
    if (it == object.end())
        return fallback;
    if constexpr (std::is_same_v<T, std::string>) {
        return it->is_string() ? it->template get<std::string>() : fallback;
    } else if constexpr (std::is_same_v<T, bool>) {
        return it->is_boolean() ? it->template get<bool>() : fallback;
    } else {
        return it->is_number_integer() ? it->template get<T>() : fallback;
    }
}

}  // namespace

// The pieces are views into the given text, so the distance from its start to the first wanted
// piece is the cut position. For "a", "b" and "c" joined by line feeds and a count of 2, pieces[1]
// begins at offset 2 and the result is "b" and "c" with the line feed between them.
std::string BuildAndDistributeDirectTool::tail(const std::string& whole, std::size_t count) {
    const auto pieces = text::lines(whole);
    if (pieces.size() <= count)
        return whole;
    // Without this test a count of 0 would index one past the last piece.
    if (count == 0)
        return {};
    return whole.substr(static_cast<std::size_t>(pieces[pieces.size() - count].data() - whole.data()));
}

// The fixed folders stand first, so a tool of the same name in another of the server's folders
// does not take precedence. "/opt/x::/bin" appends ":/opt/x:/bin"; a repeated folder changes
// nothing, since the lookup takes the first match.
std::string BuildAndDistributeDirectTool::scriptPath(const std::string& serverPath) {
    std::string path = "/usr/bin:/bin:/usr/sbin:/sbin:/usr/local/bin:/opt/homebrew/bin";
    for (const auto entry : text::split(serverPath, ':'))
        if (!entry.empty())
            path.append(":").append(entry);
    return path;
}

namespace {

// Built once and shared by descriptor() and run(), so the schema a client sees and the arguments a
// call reads come from one list.
const ArgumentList& buildAndDistributeDirectArguments() {
    static const ArgumentList list =
        ArgumentList{
            ToolArgument::string(
                "project_root",
                "Absolute path to the local Vantrel source repo (the directory containing "
                "Pondrel.xcodeproj). Falls back to the VANTREL_PROJECT_ROOT env var. One of the two must be "
                "set."),
            ToolArgument::string(
                "version",
                "Marketing version (e.g. \"1.0.1\"). If omitted, uses the current MARKETING_VERSION "
                "from the pbxproj. CFBundleVersion is auto-bumped on every run."),
            ToolArgument::boolean(
                "skip_notarize",
                "Skip notarytool submit + staple. Result: signed DMG that runs locally but fails Gatekeeper "
                "on other Macs. Useful for fast iteration. Default false."),
            ToolArgument::boolean(
                "update_appcast",
                "After the DMG is built, prepend a new <item> to dist/appcast.xml. Default false unless "
                "release_notes_path or download_url is set."),
            ToolArgument::string(
                "release_notes_path",
                "Path to a markdown file whose contents become the <description> of the new appcast "
                "<item>. Implies update_appcast: true."),
            ToolArgument::string(
                "download_url",
                "Override the appcast enclosure URL (default: $APPCAST_BASE_URL/$dmgName from env). Implies "
                "update_appcast: true."),
        }
            .refusingUndeclared();
    return list;
}

}  // namespace

ToolDescriptor BuildAndDistributeDirectTool::descriptor() {
    return ToolDescriptor{"vantrel_build_and_distribute_direct",
                          "Direct-distribution counterpart to vantrel_build_and_ship —\n"
                          "drives the notarized-DMG pipeline that ships Vantrel itself\n"
                          "(outside the Mac App Store, because Vantrel's\n"
                          "subprocess-spawning core is incompatible with App Sandbox).\n"
                          "\n"
                          "Pipeline (shelled to scripts/release.sh +\n"
                          "scripts/append-appcast.sh):\n"
                          "  1. xcodebuild archive (Release config, Developer ID signed)\n"
                          "  2. xcodebuild -exportArchive → Vantrel.app\n"
                          "  3. hdiutil create → DMG, codesign with Developer ID\n"
                          "  4. notarytool submit + wait (keychain profile AC_NOTARY)\n"
                          "  5. stapler staple → DMG is Gatekeeper-passable offline\n"
                          "  6. the updater's sign_update → EdDSA signature for appcast\n"
                          "  7. Optionally update dist/appcast.xml with a new <item>\n"
                          "\n"
                          "Long-running: 4-10 minutes typical. The notarytool wait\n"
                          "phase dominates wall time. Pass `skip_notarize: true` for\n"
                          "a faster local dry run (DMG is signed but not notarized;\n"
                          "won't pass Gatekeeper on other Macs).",
                          JSONValue(buildAndDistributeDirectArguments().schema())};
}

ToolOutcome BuildAndDistributeDirectTool::run(const JSONValue& given, const ProcessRunner& runner) {
    const ToolArguments arguments(buildAndDistributeDirectArguments(), given);
    const std::string root = projectRoot(arguments);
    const auto version = scriptArgument(arguments, "version");
    const auto notes = scriptArgument(arguments, "release_notes_path");
    const auto downloadURL = scriptArgument(arguments, "download_url");
    const std::string release = root + "/scripts/release.sh";
    std::error_code ignored;
    if (!fs::exists(release, ignored))
        throw ToolError::badArgument("scripts/release.sh not found at " + release + ". Wrong project_root?");

    std::vector<std::string> releaseArguments;
    if (version && !version->empty())
        releaseArguments.insert(releaseArguments.end(), {"--version", *version});
    if (optionalBool(arguments, "skip_notarize") == true)
        releaseArguments.push_back("--skip-notarize");

    // steady_clock keeps the figure right if the system time changes during the run. Only the
    // release script is timed, not the feed script.
    const auto start = std::chrono::steady_clock::now();
    const auto result = runScript(runner, release, releaseArguments, root);
    const double duration = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const std::string manifestPath = root + "/dist/release-manifest.json";
    std::optional<std::string> manifestText;
    // A manifest that cannot be read ends like one that does not exist: the text stays nullopt and
    // the check below reports both. Text that is not JSON goes another way, since parseJSON()
    // stands outside this try and its error leaves run().
    try {
        manifestText = files::readFileIfExists(manifestPath);
    } catch (const std::exception&) {
    }
    std::optional<JSON> manifest;
    if (manifestText) {
        manifest = parseJSON(*manifestText);
        // Valid JSON of another shape, such as a list, is dropped here and reported like a missing
        // manifest.
        if (!manifest->is_object())
            manifest.reset();
    }
    if (!manifest) {
        // The error stream is joined after the output, so its lines are the last to be cut: with
        // 10 lines of errors, about 20 lines of output still fit.
        throw ToolError::badArgument("release.sh exited 0 but " + manifestPath +
                                     " is missing or unreadable. Last 30 lines of release stdout:\n" +
                                     tail(result.stdoutTail + "\n" + result.stderrTail, 30));
    }

    const bool updateFeed = optionalBool(arguments, "update_appcast") == true || notes || downloadURL;
    std::optional<std::string> appcast;
    if (updateFeed) {
        std::vector<std::string> feedArguments;
        if (notes && !notes->empty())
            feedArguments.insert(feedArguments.end(), {"--notes", *notes});
        if (downloadURL && !downloadURL->empty())
            feedArguments.insert(feedArguments.end(), {"--download-url", *downloadURL});
        // A failure here throws, so the caller gets the script's error and no report, although the
        // disk image is already built. The path is set only afterwards and later serves as the
        // sign that the feed was updated.
        runScript(runner, root + "/scripts/append-appcast.sh", feedArguments, root);
        appcast = root + "/dist/appcast.xml";
    }

    const std::string builtVersion = member<std::string>(*manifest, "version", "?");
    const std::string buildNumber = member<std::string>(*manifest, "buildNumber", "?");
    const std::string dmgPath = member<std::string>(*manifest, "dmgPath", "");
    const std::int64_t dmgBytes = member<std::int64_t>(*manifest, "dmgBytes", 0);
    const std::string signature = member<std::string>(*manifest, "edSignature", "");
    const bool notarized = member<bool>(*manifest, "notarized", false);

    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.0fs", duration);
    // Integer division drops the remainder in this text: 52428799 bytes show as 49 MB, while the
    // JSON carries the exact count.
    std::string summary = "Built Vantrel " + builtVersion + " (build " + buildNumber + ") — " +
                          (notarized ? "notarized" : "signed only, NOT notarized") + " in " + seconds +
                          ".\nDMG: " + dmgPath + " (" + std::to_string(dmgBytes / 1048576) + " MB)\n";
    summary += signature.empty() ? "⚠ No Sparkle signature — generate_keys not run yet?"
                                 : "Sparkle ed-signature: " + text::graphemePrefix(signature, 16) + "…";
    summary += "\n";
    summary += appcast ? "Appcast updated: " + *appcast
                       : "Appcast not updated (pass update_appcast: true or release_notes_path).";

    // appcastPath is present even without an update, as null, so a client need not test for the
    // key.
    return ToolOutcome::success(prettyJSON(JSON{{"version", builtVersion},
                                                {"buildNumber", buildNumber},
                                                {"dmgPath", dmgPath},
                                                {"dmgBytes", dmgBytes},
                                                {"notarized", notarized},
                                                {"edSignature", signature},
                                                {"appcastPath", appcast ? JSON(*appcast) : JSON(nullptr)},
                                                {"durationSec", duration},
                                                {"summary", summary}}));
}

}  // namespace vantrel::mcp
