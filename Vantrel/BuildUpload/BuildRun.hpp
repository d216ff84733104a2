// Vantrel/BuildUpload/BuildRun.hpp
//
// The blocking steps of one build, up to and including the upload, on one worker with one stop token:
// the tool check, the version preflight, archive, export, then the upload with the key staged in an
// owner-only folder that is gone on every way out. Before the upload it notes the builds App Store
// Connect already lists (the watch looks past them) and after it makes the client the watch polls with.
// The configuration is the one read when the build started; every step takes its platform from it.
//
// Errors: none thrown; the result carries the first failure. A stop ends the run at the next step, and
// a tool stopped half-way counts as a stop, not as the tool's failure.
//
// Thread-safety: run() blocks on its worker; `phase` and `log` are called there.
#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>

#include <QString>

#include "Core/Build/BuildConfig.hpp"
#include "Core/Build/BuildPipeline.hpp"
#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Core/Foundation/ProcessRunner.hpp"
#include "Vantrel/Foundation/ASCClientFactory.hpp"

namespace vantrel::app {

class BuildRun {
public:
    enum class Phase { building, exporting, uploading };

    struct Cancelled : std::exception {
        const char* what() const noexcept override { return "Cancelled."; }
    };

    struct Inputs {
        BuildConfig config;
        std::filesystem::path projectURL;
        std::filesystem::path workdir;
        std::string appStoreId;
        std::string nameSpace;
        std::string keyFolderPrefix;
    };

    struct Services {
        const ProcessRunner* runner = &defaultProcessRunner();
        StoredKeyClients clients;
        std::function<ASCCredentialsLoader::RawCredentials(const std::string& nameSpace)> loadKey;
        BuildPipeline::LogHandler log;
        std::function<void(Phase)> phase;
    };

    struct Result {
        std::optional<std::filesystem::path> ipa;
        // The build number the archive was made with, when its Info.plist tells.
        std::optional<std::string> buildNumber;
        std::set<std::string> snapshot;
        std::shared_ptr<const ASCClientProtocol> watchClient;
        std::string watchClientError;
        std::exception_ptr error;  // none when the upload succeeded
    };

    static constexpr const char* xcrunHint =
        "On Linux, Xcode's tools run behind VANTREL_XCRUN (see the README).";

    BuildRun(Inputs inputs, Services services);
    Result run(std::stop_token stop) const;

    // The failed status's text for an error of the run.
    static QString failureMessage(std::exception_ptr error);

private:
    void runSteps(Result& result, std::stop_token stop) const;
    void upload(Result& result, const BuildPipeline& pipeline, std::stop_token stop) const;
    std::set<std::string> snapshotExistingBuildIds(std::stop_token stop) const;
    void makeWatchClient(Result& result) const;

    Inputs inputs_;
    Services services_;
};

}  // namespace vantrel::app
