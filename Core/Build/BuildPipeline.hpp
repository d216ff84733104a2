// Core/Build/BuildPipeline.hpp
//
// Ships a build with Xcode's tools, one operation per step, each started through the launcher of
// tools::xcrunPath() by the process runner: preflight (the launcher exists), the scheme list, archive
// (xcodebuild archive), export (xcodebuild -exportArchive with a written ExportOptions.plist) and
// upload (altool, with API_PRIVATE_KEYS_DIR naming the caller's key folder). The steps keep no state
// between them; what one leaves for the next lies in the plan's working folder.
//
// Errors: BuildError (toolMissing, invalidScheme before any tool runs, commandFailed with the step's
// stage, exit status and tail). An upload fails on altool's first error as AltoolOutputScan tells it,
// whatever altool's exit status; the runner's ProcessLaunchError and file errors of the options file
// pass through unchanged. A stop sends the running tool SIGTERM (and its process group SIGKILL after
// the runner's grace); the step then fails like any other.
//
// Thread-safety: no shared state. `onLog` receives the tool's output lines of archive, export and
// upload (both streams, unchanged) and the pipeline's own messages, all on the calling thread.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Build/BuildPlan.hpp"
#include "Core/Build/BuildStage.hpp"
#include "Core/Foundation/ProcessRunner.hpp"

namespace vantrel {

class BuildPipeline {
public:
    using LogHandler = std::function<void(std::string_view message, BuildStage stage)>;

    explicit BuildPipeline(const ProcessRunner& runner = defaultProcessRunner()) : runner_(&runner) {}

    void preflight(const LogHandler& onLog) const;
    std::vector<std::string> listSchemes(const std::filesystem::path& projectURL,
                                         std::stop_token stop = {}) const;
    std::filesystem::path archive(const BuildPlan& plan, const LogHandler& onLog,
                                  std::stop_token stop = {}) const;
    std::filesystem::path exportIPA(const BuildPlan& plan, const LogHandler& onLog,
                                    std::stop_token stop = {}) const;
    void uploadIPA(const std::filesystem::path& ipa, const std::string& type, const std::string& apiKeyId,
                   const std::string& apiIssuerId, const std::filesystem::path& apiKeyDir,
                   const LogHandler& onLog, std::stop_token stop = {}) const;

    // The build number an archive was made with: CFBundleVersion of the application properties in
    // its Info.plist; absent when the file is missing, unreadable or names none.
    static std::optional<std::string> archivedBuildNumber(const std::filesystem::path& archive);

private:
    std::filesystem::path writeExportOptionsPlist(const BuildPlan& plan) const;

    const ProcessRunner* runner_;
};

}  // namespace vantrel
