/*
 * Changes the version numbers of a local Xcode project and reports them as they were and as they
 * are afterwards. The run validates its arguments, resolves the app, and uses its bundle id to
 * find the saved build configuration, which names the project and the scheme. It then reads the
 * two settings through xcodebuild, applies the requested steps through the version bumper, and
 * reads the settings again. That order matters: the first reading has to come before any edit, and
 * the checks come before both because edits are not rolled back.
 */
#include "Server/Tools/BumpXcodeVersionTool.hpp"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Core/Build/BuildPlan.hpp"
#include "Core/Build/ToolPaths.hpp"
#include "Core/Build/XcodeVersionBumper.hpp"
#include "Core/Build/XcodeVersionError.hpp"
#include "Core/Foundation/Text.hpp"
#include "Server/Foundation/ServerLog.hpp"
#include "Server/Release/BuildConfigResolution.hpp"
#include "Server/Release/ReleaseArguments.hpp"
#include "Server/Release/SubmissionSteps.hpp"
#include "Server/ToolContract/Tool.hpp"
#include "Server/ToolSupport/AppResolution.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

namespace {

// The two settings as text. A "?" that is still there after a reading means that xcodebuild
// printed no line for that setting.
struct VersionPair {
    std::string marketing = "?";
    std::string build = "?";
};

void logLine(std::string_view line, ProcessRunner::Stream) {
    log("[agvtool] " + std::string(line));
}

// Xcode's own report of the two settings: every line xcodebuild prints goes through here.
VersionPair readVersionPair(const ProcessRunner& runner, const std::filesystem::path& project,
                            const std::string& scheme, const std::string& configuration) {
    // Filled by the line callback while xcodebuild runs. If a setting is printed more than once,
    // the last line wins.
    VersionPair pair;
    const auto result =
        runner.run(tools::xcrunPath(),
                   {"xcodebuild", "-showBuildSettings", projectFlag(project), project.string(), "-scheme",
                    scheme, "-configuration", configuration},
                   std::nullopt, std::nullopt, [&](std::string_view raw, ProcessRunner::Stream stream) {
                       logLine(raw, stream);
                       // Error output is logged like the rest but never searched for settings.
                       if (stream != ProcessRunner::Stream::standardOutput)
                           return;
                       // The settings are printed with an indent, which has to go before the
                       // prefix test. "    CURRENT_PROJECT_VERSION = 41" then gives the build
                       // "41".
                       const std::string line = text::trimmedHorizontal(raw);
                       static const std::string marketing = "MARKETING_VERSION = ";
                       static const std::string build = "CURRENT_PROJECT_VERSION = ";
                       if (line.starts_with(marketing))
                           pair.marketing = line.substr(marketing.size());
                       else if (line.starts_with(build))
                           pair.build = line.substr(build.size());
                   });
    // A failed run is an error even if some settings were already seen, so a partial pair is never
    // returned.
    if (!result.succeeded)
        throw ToolError::badArgument("xcodebuild -showBuildSettings failed: " +
                                     withEnding(result.stderrTail, result));
    return pair;
}

// Two or three groups of ASCII digits joined by dots ("2.1", "2.1.0").
bool isVersionShape(std::string_view version) {
    const auto groups = text::split(version, '.');
    if (groups.size() < 2 || groups.size() > 3)
        return false;
    for (const auto group : groups)
        if (group.empty() || group.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
    return true;
}

// The version tool's failure in the words of the tool's other failures.
template <class Step>
auto bumped(Step&& step) {
    // Only XcodeVersionError is reworded. Other exceptions, such as a tool that cannot be
    // launched, pass through unchanged.
    try {
        return step();
    } catch (const XcodeVersionError& error) {
        throw ToolError::badArgument(error.errorDescription());
    }
}

// Gives "41 → 42" when the value moved and "2.1.0 (unchanged)" when it did not, so a step without
// a visible effect shows in the summary.
std::string change(const std::string& before, const std::string& after) {
    return before == after ? after + " (unchanged)" : before + " → " + after;
}

JSON pairJSON(const VersionPair& pair) {
    return JSON{{"marketingVersion", pair.marketing}, {"currentProjectVersion", pair.build}};
}

// One list, built on first use, both for the schema that clients see and for reading the call.
const ArgumentList& bumpXcodeVersionArguments() {
    static const ArgumentList list =
        ArgumentList{
            appArgument(),
            ToolArgument::string("marketing_version",
                                 "New marketing version, e.g. '2.1.0'. Must match X.Y or X.Y.Z. Optional."),
            ToolArgument::boolean("bump_build",
                                  "Increment CFBundleVersion by 1. Defaults to true when marketing_version "
                                  "isn't set, false when it is."),
            ToolArgument::string(
                "platform",
                "Which platform's saved build config to use ('iOS' or 'macOS'). Optional — omit when only "
                "one is configured. Required if the app has both an iOS and a macOS pick saved; otherwise "
                "the tool errors with a list of configured platforms."),
        }
            .refusingUndeclared();
    return list;
}

}  // namespace

ToolDescriptor BumpXcodeVersionTool::descriptor() {
    return ToolDescriptor{"vantrel_bump_xcode_version",
                          "Bump the local Xcode project's MARKETING_VERSION\n"
                          "and/or CURRENT_PROJECT_VERSION via Apple's `agvtool`.\n"
                          "Closes the last gap in phone-driven ship pipelines:\n"
                          "every other step (build, archive, upload, submit) is\n"
                          "MCP-native, but bumping the local pbxproj used to\n"
                          "require a Code Task spawning a desktop session and\n"
                          "waiting for permission prompts — none of which works\n"
                          "headlessly from mobile. This tool runs entirely\n"
                          "inside the MCP server process on the user's machine.\n"
                          "\n"
                          "The full ship now fits in three MCP calls:\n"
                          "  1. vantrel_bump_xcode_version  → updates pbxproj\n"
                          "  2. vantrel_build_and_ship      → returns jobId\n"
                          "  3. vantrel_job_status(jobId)   → poll until done\n"
                          "\n"
                          "Reads the per-app build config from the same handoff\n"
                          "file `vantrel_build_and_ship` uses; if there's no\n"
                          "config yet, the tool errors with a pointer to the\n"
                          "desktop app's Build & Ship settings panel.\n"
                          "\n"
                          "Behaviour:\n"
                          "  · marketing_version + bump_build → set marketing,\n"
                          "    bump build (full release bump)\n"
                          "  · marketing_version only         → set marketing,\n"
                          "    leave build untouched (rare)\n"
                          "  · bump_build only                → bump build only\n"
                          "    (resubmitting same marketing version after a\n"
                          "    rejection)\n"
                          "  · neither                        → defaults to\n"
                          "    bump_build (idempotent-ish)",
                          JSONValue(bumpXcodeVersionArguments().schema())};
}

ToolOutcome BumpXcodeVersionTool::run(const ASCClientProtocol& client, const JSONValue& given,
                                      const MCPBuildConfigStore& store, const ProcessRunner& runner) {
    const ToolArguments arguments(bumpXcodeVersionArguments(), given);
    const std::string query = requireAppQuery(arguments);
    const auto marketing = optionalString(arguments, "marketing_version");
    const auto bumpArg = optionalBool(arguments, "bump_build");
    const auto platformArg = optionalString(arguments, "platform");
    if (marketing && !isVersionShape(*marketing))
        throw ToolError::badArgument("marketing_version must be X.Y or X.Y.Z, got '" +
                                     argumentExcerpt(*marketing) + "'");
    // An absent bump_build does not compare equal to false, so this refuses only an explicit false
    // without a marketing version, the one combination that leaves nothing to do. Leaving out both
    // arguments is allowed and raises the build number.
    if (!marketing && bumpArg == false)
        throw ToolError::badArgument("specify at least one of marketing_version or bump_build");

    // The first use of the client; the argument checks above fail without a request.
    const auto app = resolveApp(client, query, AppUse::write);
    const std::string bundleId = app.attributes.bundleId.value_or("");
    // The saved configurations are looked up by bundle id, so an app without one cannot be taken
    // further.
    if (bundleId.empty())
        throw ToolError::badArgument("app '" + argumentExcerpt(query) +
                                     "' resolved but has no bundle id — cannot find build config");
    const auto [config, platform] = resolveBuildConfig(store, bundleId, app.attributes.name, platformArg);
    if (!config.isComplete()) {
        throw ToolError::badArgument("Build config for " + bundleId +
                                     " is incomplete (missing project path or scheme).\nOpen Vantrel → " +
                                     app.attributes.name.value_or("this app") +
                                     " → Settings → Build & Ship and finish the pick.");
    }
    const auto project = config.projectURL();
    if (!project) {
        throw ToolError::badArgument("Build config for " + bundleId + " has an invalid project path: '" +
                                     config.projectPath + "'");
    }
    // Only the folder that holds the project is checked here. With the error code overload a path
    // that cannot be examined counts as missing and gives the message below instead of a
    // filesystem exception.
    const auto folder = project->parent_path();
    std::error_code ignored;
    if (!std::filesystem::exists(folder, ignored))
        throw ToolError::badArgument("Project directory '" + folder.string() + "' doesn't exist on disk.");
    // Used for both readings, so that before and after come from the same build configuration and
    // can be compared.
    const std::string configuration = config.configuration.empty() ? "Release" : config.configuration;

    // This reading also acts as a trial: if xcodebuild cannot show the settings for this scheme,
    // the call fails while the project is still untouched.
    const VersionPair before = readVersionPair(runner, *project, config.scheme, configuration);
    const XcodeVersionBumper bumper(runner, logLine);
    std::vector<std::string> actions;
    // The marketing version goes first. If it fails, the build number is not raised either, and an
    // action is recorded only after its step returned.
    if (marketing) {
        bumped([&] { return bumper.setMarketingVersion(*marketing, *project); });
        actions.push_back("marketing_version → " + *marketing);
    }
    // An explicit bump_build decides; otherwise the build is raised only when no marketing version
    // was given. So "2.1.0" alone leaves the build, "2.1.0" with true does both, and neither
    // argument raises the build. Together with the check at the top this means at least one step
    // runs and the actions are never empty.
    if (bumpArg.value_or(!marketing)) {
        bumped([&] { return bumper.incrementBuildNumber(*project); });
        actions.push_back("build number bumped");
    }
    // Read back from Xcode rather than computed, so the report shows what the project now resolves
    // to. A failure here still fails the call, although the edits are already made.
    const VersionPair after = readVersionPair(runner, *project, config.scheme, configuration);

    // A full bump ends in a summary such as "marketing_version → 2.1.0, build number bumped.
    // MARKETING_VERSION 2.0.0 → 2.1.0, CFBundleVersion 41 → 42." The CFBundleVersion figures are
    // the CURRENT_PROJECT_VERSION values read above.
    return ToolOutcome::success(prettyJSON(JSON{
        {"app", appNameAndBundle(app)},
        {"projectPath", project->string()},
        {"before", pairJSON(before)},
        {"after", pairJSON(after)},
        {"actions", actions},
        {"summary", "Bumped " + app.attributes.name.value_or(bundleId) + ": " + text::joined(actions, ", ") +
                        ". MARKETING_VERSION " + change(before.marketing, after.marketing) +
                        ", CFBundleVersion " + change(before.build, after.build) + "."}}));
}

}  // namespace vantrel::mcp
