/*
 * Drives Xcode's command-line tools to turn a project into an uploaded app, and turns the ending
 * of each tool into a result or a BuildError. The operations do not call one another, so the
 * caller keeps the order: preflight, archive, exportIPA, uploadIPA. Archive and export meet
 * through paths derived from the plan, which must therefore stay the same between the two calls;
 * the upload is given its file directly. Exit status 0 is not enough for archive and export: they
 * also look for the product on disk.
 */
#include "Core/Build/BuildPipeline.hpp"

#include <system_error>

#include "Core/Build/AltoolOutputScan.hpp"
#include "Core/Build/BuildError.hpp"
#include "Core/Build/ToolPaths.hpp"
#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/PropertyList.hpp"
#include "Core/Foundation/Text.hpp"

namespace vantrel {
namespace {

// Prefers standard error and falls back to standard output when a tool wrote its complaint there.
// The reference points into the result, which must outlive its use; the callers copy it into the
// error at once.
const std::string& failureTail(const ProcessRunner::Result& result) {
    return result.stderrTail.empty() ? result.stdoutTail : result.stderrTail;
}

// Adapts the log handler to the runner's line callback, dropping which stream a line came from and
// adding the stage. It holds onLog by reference, so the returned handler must not outlive the
// caller's handler. An empty onLog is allowed and discards the lines.
ProcessRunner::LineHandler forwardTo(const BuildPipeline::LogHandler& onLog, BuildStage stage) {
    return [&onLog, stage](std::string_view line, ProcessRunner::Stream) {
        if (onLog)
            onLog(line, stage);
    };
}

void log(const BuildPipeline::LogHandler& onLog, const std::string& message, BuildStage stage) {
    if (onLog)
        onLog(message, stage);
}

// The scheme names the archive and export file and, with cleanWorkdir, what is removed.
void requirePlainScheme(const BuildPlan& plan) {
    // The scheme becomes part of a path: "../x" would place the archive beside the working folder
    // instead of in it, and remove_all would act there. Both callers check this before they touch
    // the disk.
    if (!files::isPlainPathComponent(plan.scheme))
        throw BuildError::invalidScheme(plan.scheme);
}

std::string trimmedSpacesAndTabs(std::string_view line) {
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    // A character other than space or tab exists here, so last is at least first. For "  App "
    // first is 2 and last is 4, which gives a length of 3.
    const auto last = line.find_last_not_of(" \t");
    return std::string(line.substr(first, last - first + 1));
}

// Finds the product by extension because its file name need not be the scheme. Iteration order is
// unspecified, so with several matches the one listed first is taken. A folder that cannot be
// opened counts as having no match.
std::optional<std::filesystem::path> locateProducedArtifact(const std::filesystem::path& folder,
                                                            std::string_view extension) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error)
        return std::nullopt;
    // path::extension() includes the dot, so "ipa" must become ".ipa" to compare equal.
    const auto wanted = "." + std::string(extension);
    for (const auto& entry : entries)
        if (entry.path().extension() == wanted)
            return entry.path();
    return std::nullopt;
}

}  // namespace

// Checks the launcher without starting it. The other steps do not repeat this check, so calling it
// first gives a clear message instead of a failed launch.
void BuildPipeline::preflight(const LogHandler& onLog) const {
    const auto xcrun = tools::xcrunPath();
    if (!tools::isExecutableFile(xcrun))
        throw BuildError::toolMissing("xcrun not found at " + xcrun +
                                      " \u2014 install Xcode command-line tools.");
    log(onLog, "Using xcrun at " + xcrun, BuildStage::preflight);
}

std::vector<std::string> BuildPipeline::listSchemes(const std::filesystem::path& projectURL,
                                                    std::stop_token stop) const {
    // No line handler is passed: the list is parsed from the captured output after the tool has
    // ended, and nothing reaches a log.
    const auto result =
        runner_->run(tools::xcrunPath(), {"xcodebuild", "-list", projectFlag(projectURL), projectURL},
                     std::nullopt, std::nullopt, {}, stop);
    if (!result.succeeded)
        throw BuildError::commandFailed(BuildStage::preflight, result, failureTail(result));
    std::vector<std::string> schemes;
    // Skips everything up to the "Schemes:" heading, so targets and configurations listed before
    // it are not taken for schemes.
    bool inList = false;
    for (const auto piece : text::lines(result.stdoutTail)) {
        const auto line = trimmedSpacesAndTabs(piece);
        if (!inList) {
            inList = line == "Schemes:";
            continue;
        }
        // A blank line or the next heading ends the list. "Schemes:", "App", "AppTests" and a
        // blank line give App and AppTests; without the heading the result is empty.
        if (line.empty() || line.back() == ':')
            break;
        schemes.push_back(line);
    }
    return schemes;
}

std::filesystem::path BuildPipeline::archive(const BuildPlan& plan, const LogHandler& onLog,
                                             std::stop_token stop) const {
    requirePlainScheme(plan);
    log(onLog, "Starting archive of " + plan.scheme + " (" + plan.configuration + ")", BuildStage::archiving);
    // Passing an error code keeps the folder calls from throwing; the step is judged by the tool's
    // ending and the existence check after it.
    std::error_code ignored;
    std::filesystem::create_directories(plan.workdir, ignored);
    // Clears the archive and export folder of this scheme and platform, so that an earlier run's
    // files are not found as this run's products. Other contents of the working folder stay.
    if (plan.cleanWorkdir) {
        std::filesystem::remove_all(plan.archiveURL(), ignored);
        std::filesystem::remove_all(plan.exportDir(), ignored);
    }
    const auto archivePath = plan.archiveURL();
    const auto result =
        runner_->run(tools::xcrunPath(),
                     {"xcodebuild", projectFlag(plan.projectURL), plan.projectURL, "-scheme", plan.scheme,
                      "-configuration", plan.configuration, "-destination",
                      std::string(xcodebuildDestination(plan.platform)), "-archivePath", archivePath,
                      "archive", "-quiet", "-disableAutomaticPackageResolution"},
                     std::nullopt, std::nullopt, forwardTo(onLog, BuildStage::archiving), stop);
    if (!result.succeeded)
        throw BuildError::commandFailed(BuildStage::archiving, result, failureTail(result));
    // The tool has already exited with status 0 here, so the error carries 0 and its text explains
    // the failure.
    if (!std::filesystem::exists(archivePath, ignored))
        throw BuildError::commandFailed(
            BuildStage::archiving, 0,
            "Archive command exited 0 but no .xcarchive at " + archivePath.string() + ".");
    log(onLog, "Archive created at " + archivePath.string(), BuildStage::archiving);
    return archivePath;
}

// Writes the options anew for each export, so the method follows the current plan. The file lies
// beside the export folder, not in it.
std::filesystem::path BuildPipeline::writeExportOptionsPlist(const BuildPlan& plan) const {
    const plist::Dictionary options{
        {"method", plan.exportMethod}, {"destination", std::string("export")},
        {"stripSwiftSymbols", true},   {"uploadSymbols", true},
        {"compileBitcode", false},     {"signingStyle", std::string("automatic")}};
    const auto path = plan.workdir / "ExportOptions.plist";
    files::writeFileAtomically(path, plist::xmlPropertyList(options), 0644);
    return path;
}

std::filesystem::path BuildPipeline::exportIPA(const BuildPlan& plan, const LogHandler& onLog,
                                               std::stop_token stop) const {
    requirePlainScheme(plan);
    const auto optionsPath = writeExportOptionsPlist(plan);
    const auto exportDir = plan.exportDir();
    std::error_code ignored;
    std::filesystem::create_directories(exportDir, ignored);
    const std::string extension(artifactExtension(plan.platform));
    log(onLog,
        "Exporting ." + extension + " using " + plan.exportMethod + " method (" +
            std::string(displayName(plan.platform)) + ")",
        BuildStage::exporting);
    const auto result =
        runner_->run(tools::xcrunPath(),
                     {"xcodebuild", "-exportArchive", "-archivePath", plan.archiveURL(), "-exportPath",
                      exportDir, "-exportOptionsPlist", optionsPath, "-quiet"},
                     std::nullopt, std::nullopt, forwardTo(onLog, BuildStage::exporting), stop);
    if (!result.succeeded)
        throw BuildError::commandFailed(BuildStage::exporting, result, failureTail(result));
    // The returned path may differ from plan.artifactURL(), so callers should go on with the
    // returned one.
    auto artifact = locateProducedArtifact(exportDir, extension);
    if (!artifact) {
        // A tool that exits 0 without its product must not pass as a finished export.
        if (!std::filesystem::exists(plan.artifactURL(), ignored))
            throw BuildError::commandFailed(
                BuildStage::exporting, 0,
                "Export command exited 0 but no ." + extension + " in " + exportDir.string());
        artifact = plan.artifactURL();
    }
    log(onLog, text::uppercased(extension) + " exported to " + artifact->string(), BuildStage::exporting);
    return *artifact;
}

void BuildPipeline::uploadIPA(const std::filesystem::path& ipa, const std::string& type,
                              const std::string& apiKeyId, const std::string& apiIssuerId,
                              const std::filesystem::path& apiKeyDir, const LogHandler& onLog,
                              std::stop_token stop) const {
    log(onLog, "Uploading " + ipa.filename().string() + " to App Store Connect\u2026", BuildStage::uploading);
    AltoolOutputScan scan;
    const auto forward = forwardTo(onLog, BuildStage::uploading);
    // The callback borrows scan and forward from this frame, which works because run() returns its
    // result only after the tool has ended. Each line is judged before it is logged.
    const auto result = runner_->run(
        tools::xcrunPath(),
        {"altool", "--upload-app", "-f", ipa, "-t", type, "--apiKey", apiKeyId, "--apiIssuer", apiIssuerId,
         "--output-format", "json"},
        ProcessRunner::Environment{{"API_PRIVATE_KEYS_DIR", apiKeyDir}}, std::nullopt,
        [&](std::string_view line, ProcessRunner::Stream stream) {
            scan.judge(line, stream);
            forward(line, stream);
        },
        stop);
    // Tested before the exit status, so a reported error fails the step even after exit status 0,
    // and its specific text is used instead of the general tail.
    if (auto error = scan.firstError(result.stdoutTail, result.stderrTail))
        throw BuildError::commandFailed(BuildStage::uploading, result, std::move(*error));
    if (!result.succeeded)
        throw BuildError::commandFailed(BuildStage::uploading, result, failureTail(result));
    log(onLog, "Upload to ASC complete.", BuildStage::uploading);
}

// Reads the archive's own Info.plist, at its top level, where the version is nested under
// ApplicationProperties.
std::optional<std::string> BuildPipeline::archivedBuildNumber(const std::filesystem::path& archive) {
    std::optional<std::string> text;
    try {
        text = files::readFileIfExists(archive / "Info.plist");
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!text)
        return std::nullopt;
    return plist::stringAt(*text, {"ApplicationProperties", "CFBundleVersion"});
}

}  // namespace vantrel
