// Server/Tools/BuildAndShipTool.hpp
//
// "vantrel_build_and_ship": archives, exports and uploads an app with Xcode's tools as a background
// job, and on request waits for App Store Connect to process the upload and submits it for review.
// The start records a "ship_" job and launches the detached worker, answering at once; a worker that
// cannot be launched marks the job failed with the reason, which is also the answer. The worker body
// reports its stages into the job's status file and looks at the cancel flag (read through the job
// store) at five checkpoints: before resolving the app, the archive, the export, the upload and the
// submission; a phase that has begun runs to its end. A stop (a signal to the worker) instead ends
// the running tool through the process runner and the job, at once.
//
// The private key is staged for altool only for the life of the body and removed on every way out.
// Each job builds in a folder of its own, "vantrel-ship/<bundle id>/<platform>/<job id>" beside the
// project, which stays after the job, so the archive (with its debug symbols) and the package the
// result names are there. A job that succeeds removes the folders of the other jobs of its app and
// platform that are no longer queued or running, so only the latest shipped build is kept.
// The submission waits for the build number this run archived (read from the archive), not for
// whichever build of the version became valid first, and leaves export compliance to the user when
// the app's Build & Ship settings say so.
//
// Errors: the start throws ToolError for a bad "app" and the store's errors; the body throws
// ToolError, BuildError, the credentials' and file errors, App Store Connect errors of resolving the
// app and JobCancelledError. A failed submission is no failure: it is reported in the result.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "Core/Build/MCPBuildConfigStore.hpp"
#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Foundation/ProcessRunner.hpp"
#include "Server/Credentials/CredentialsResolver.hpp"
#include "Server/Foundation/JSONValue.hpp"
#include "Server/Jobs/JobRunner.hpp"
#include "Server/Jobs/JobStore.hpp"
#include "Server/Jobs/ProgressEmitter.hpp"
#include "Server/Release/SubmissionSteps.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

// What the worker body uses besides its arguments; the defaults are the real ones.
struct BuildAndShipServices {
    std::function<RawASCCredentials()> loadKey = [] { return CredentialsResolver().loadRawASC(); };
    const ProcessRunner* runner = &defaultProcessRunner();
    std::optional<MCPBuildConfigStore> configs;  // absent: the default store
    std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
    PollPacing pacing;
    std::stop_token stop;  // a signal to the worker: the running tool is stopped, the job cancelled
};

class BuildAndShipTool {
public:
    using WorkerSpawner = std::function<void(const std::string& jobID, const JobStore& store)>;

    static ToolDescriptor descriptor();
    static ToolOutcome run(const JSONValue& arguments, const JobStore& store = JobStore::defaultStore(),
                           const WorkerSpawner& spawn = defaultSpawner());
    static ToolOutcome runWithProgress(const ASCClientProtocol& client, const JSONValue& arguments,
                                       ProgressEmitter& progress, const JobStore& store,
                                       const std::string& jobID, const BuildAndShipServices& services = {});
    static JobKind jobKind();

    // 42.34 → "42.3s", 59.96 → "60.0s", 125.9 → "2m 5s".
    static std::string fmtSec(double seconds);
    static WorkerSpawner defaultSpawner();
};

}  // namespace vantrel::mcp
