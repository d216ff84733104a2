/*
 * Ships an app in two halves that meet in the job store. run() checks the arguments, stores them
 * as JSON text under a new job id, starts a worker and returns; runWithProgress(), which jobKind()
 * wraps for the worker, reads the same arguments again and does the archive, export, upload and
 * optional submission. Each stage starts with a checkpoint that reads the stored cancel flag, so a
 * job can be ended between stages. Up to the upload a failure throws; after it, a failed
 * submission becomes part of a successful result, because the build is already with Apple.
 */
#include "Server/Tools/BuildAndShipTool.hpp"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "Core/Build/BuildPipeline.hpp"
#include "Core/Build/BuildPlan.hpp"
#include "Core/Client/ASCClient.hpp"
#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/Time.hpp"
#include "Server/Foundation/ServerLog.hpp"
#include "Server/Jobs/JobLauncher.hpp"
#include "Server/Release/BuildConfigResolution.hpp"
#include "Server/Release/KeyStaging.hpp"
#include "Server/Release/ReleaseArguments.hpp"
#include "Server/Release/ReviewSubmissionCore.hpp"
#include "Server/ToolContract/Tool.hpp"
#include "Server/ToolSupport/AppResolution.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

namespace {

// One constant feeds the descriptor, the stored job and jobKind(), so the name a job is saved
// under cannot drift from the one its code is registered with.
const char* const kTool = "vantrel_build_and_ship";

double secondsBetween(TimePoint from, TimePoint to) {
    return std::chrono::duration<double>(to - from).count();
}

// Cancellation arrives in two ways: the stop token within this process and the flag in the stored
// status. The token is tested first, as it needs no read of the store. A job with no stored status
// carries on.
void checkpoint(const JobStore& store, const std::string& jobID, std::stop_token stop) {
    if (stop.stop_requested())
        throw JobCancelledError();
    std::optional<JobStatus> status;
    try {
        status = store.loadStatus(jobID);
    } catch (const std::exception&) {
        return;  // an unreadable status file carries on
    }
    if (status && status->cancelRequested)
        throw JobCancelledError();
}

void message(ProgressEmitter& progress, const std::string& text) {
    progress.emit(std::nullopt, text, std::nullopt, std::nullopt, std::nullopt, true);
}

// The job's own working folder beside the project, "vantrel-ship/<bundle id>/<platform>/<job id>", so
// two jobs never share an archive or a package. It stays after the job: the result names the archive
// and the package in it.
std::filesystem::path jobFolder(const std::filesystem::path& project, const std::string& bundleId,
                                std::string_view platform, const std::string& jobID) {
    // Both names become folders in a path whose neighbours removeOtherJobFolders() later deletes,
    // so a value such as ".." or one with a slash must not get into it.
    if (!files::isPlainPathComponent(jobID, false))
        throw ToolError::badArgument("job id '" + argumentExcerpt(jobID) + "' cannot name a folder");
    if (!files::isPlainPathComponent(bundleId, false))
        throw ToolError::badArgument("bundle id '" + argumentExcerpt(bundleId) + "' cannot name a folder");
    // The project path names the project file itself, hence parent_path().
    // /work/app/Demo.xcodeproj with bundle id com.example.demo, platform iOS and job id ship_1
    // gives /work/app/vantrel-ship/com.example.demo/iOS/ship_1.
    return project.parent_path() / "vantrel-ship" / bundleId / std::string(platform) / jobID;
}

// A job without a stored status counts as finished, so a folder whose job record is gone can be
// removed.
bool isUnfinished(const JobStore& store, const std::string& jobID) {
    const auto status = store.loadStatus(jobID);
    return status && !status->isTerminal();
}

// An archive and its package take hundreds of megabytes: once a job has shipped, the folders of the
// other jobs of its app and platform go, but never one of a job still queued or running.
void removeOtherJobFolders(const std::filesystem::path& shipped, const JobStore& store) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(shipped.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        // Three kinds of entry stay: the folder just shipped, names that are not generated job ids
        // and so may be the user's own, and jobs still in progress. The id test comes before the
        // store lookup, so a foreign name is not looked up as a job.
        if (name == shipped.filename().string() || !isGeneratedJobID(name) || isUnfinished(store, name))
            continue;
        std::error_code removal;
        // A failed removal is logged and the walk goes on, as leftover files are no reason to fail
        // a job whose upload is done.
        std::filesystem::remove_all(entry.path(), removal);
        if (removal)
            log("could not remove the earlier job folder " + entry.path().string() + ": " +
                removal.message());
    }
}

}  // namespace

// Below a minute one decimal is kept, 12.34 as "12.3s". From 60 on the fraction is cut, not
// rounded, and minutes do not roll over into hours: 75.9 gives "1m 15s" and 3725 gives "62m 5s".
std::string BuildAndShipTool::fmtSec(double seconds) {
    if (seconds < 60) {
        char out[32];
        std::snprintf(out, sizeof out, "%.1fs", seconds);
        return out;
    }
    const auto whole = static_cast<std::int64_t>(seconds);
    return std::to_string(whole / 60) + "m " + std::to_string(whole % 60) + "s";
}

BuildAndShipTool::WorkerSpawner BuildAndShipTool::defaultSpawner() {
    return [](const std::string& jobID, const JobStore& store) { spawnDetachedWorker(jobID, store); };
}

namespace {

// Read twice per job, by run() before the job is stored and by runWithProgress() in the worker, so
// both halves hold the arguments to the same rules.
const ArgumentList& buildAndShipArguments() {
    static const ArgumentList list =
        ArgumentList{
            appArgument(),
            ToolArgument::boolean(
                "submit",
                "If true, after upload poll ASC until the build is VALID, then declare export "
                "compliance, attach to the editable AppStoreVersion, and submit for review. "
                "Defaults to false (upload only)."),
            pollMinutesArgument("Only honoured with submit:true. Maximum minutes to wait for ASC to finish "
                                "processing the build before submit. Clamped to [1, 90]. Default 30."),
            ToolArgument::string(
                "platform",
                "Which platform's saved build config to ship ('iOS' or 'macOS'). Optional — omit when only "
                "one is configured. Required if the app has both an iOS and a macOS pick saved; otherwise "
                "the tool errors with a list of configured platforms so you can re-call with the right "
                "one."),
        }
            .refusingUndeclared();
    return list;
}

}  // namespace

ToolDescriptor BuildAndShipTool::descriptor() {
    return ToolDescriptor{kTool,
                          "Run the App Store Connect ship pipeline as an\n"
                          "async background job: xcodebuild archive →\n"
                          "exportArchive → altool upload, plus optional\n"
                          "submit-for-review. Per-app build config (Xcode\n"
                          "project path, scheme, platform, configuration)\n"
                          "is read from the handoff file the Vantrel desktop\n"
                          "app writes via Settings → <app> → Build & Ship.\n"
                          "\n"
                          "Returns INSTANTLY with `{ jobId, status: \"queued\" }`\n"
                          "— the real work runs in a detached worker process\n"
                          "that survives MCP server restarts and client\n"
                          "disconnects. Poll `vantrel_job_status(jobId)`\n"
                          "every 20-60 seconds until `state` is \"succeeded\"\n"
                          "(read `result`) or \"failed\" (read `error`).\n"
                          "Cancel with `vantrel_cancel_job(jobId)`.\n"
                          "\n"
                          "Wall time per phase: archive 1-3 min, export 30s,\n"
                          "altool upload 2-10 min, submit-for-review wait\n"
                          "5-20 min when `submit:true`. Total can exceed 30\n"
                          "minutes; the async-job model means MCP client\n"
                          "timeouts (Claude Desktop, Claude mobile dispatch)\n"
                          "don't matter — the work finishes regardless.\n"
                          "\n"
                          "Set `submit: true` to chain straight into the\n"
                          "submit step after upload — the worker polls ASC\n"
                          "until the build is VALID, declares export\n"
                          "compliance, attaches to the editable\n"
                          "AppStoreVersion, and submits for review.\n"
                          "\n"
                          "Keeps one archive and package per app and\n"
                          "platform, the latest success's, in vantrel-ship/\n"
                          "<bundle id>/<platform>/<job id> beside the project.",
                          JSONValue(buildAndShipArguments().schema())};
}

// Checks only what the arguments themselves can show. An unknown app, a missing build config or a
// moved project turns up later as a failed job, not as an error of this call.
ToolOutcome BuildAndShipTool::run(const JSONValue& given, const JobStore& store, const WorkerSpawner& spawn) {
    const ToolArguments arguments(buildAndShipArguments(), given);
    requireAppQuery(arguments);
    const std::string jobID = "ship_" + shortJobID();
    std::string encoded;
    // Encoding comes before the job is created, so arguments that cannot be serialised leave no
    // job behind.
    try {
        encoded = jsonEncode(given);
    } catch (const std::exception& error) {
        throw ToolError::badArgument(std::string("could not serialise arguments: ") + error.what());
    }
    JobStore jobs = store;
    // The job must be stored before the spawn, as the spawner is handed only the id and the store,
    // not the arguments.
    jobs.create(JobSpec{jobID, kTool, encoded, iso8601(std::chrono::system_clock::now())});
    try {
        spawn(jobID, jobs);
    } catch (const std::exception& error) {
        // Never leave a job queued with nobody to run it.
        const std::string text = error.what();
        jobs.update(jobID, [&](JobStatus& status) {
            status.state = JobState::failed;
            status.error = text;
            status.log.push_back({jobs.now(), JobLogEntry::Level::error, text});
        });
        return ToolOutcome::error(text);
    }
    return ToolOutcome::success(prettyJSON(
        JSON{{"jobId", jobID},
             {"status", "queued"},
             {"message", "Build & ship started in the background. Poll vantrel_job_status(jobId: \"" + jobID +
                             "\") every 20-60s until state is \"succeeded\" or \"failed\". Cancel with "
                             "vantrel_cancel_job."},
             {"pollHint", JSON{{"tool", "vantrel_job_status"}, {"argument", "jobId"}, {"value", jobID}}}}));
}

// Cheap checks come first: app, bundle id, build config and project file are settled before the
// key is staged and before minutes go into an archive. Once the package is uploaded, a failed
// submission still returns a success outcome, while a cancellation throws even then.
ToolOutcome BuildAndShipTool::runWithProgress(const ASCClientProtocol& client, const JSONValue& given,
                                              ProgressEmitter& progress, const JobStore& store,
                                              const std::string& jobID,
                                              const BuildAndShipServices& services) {
    const ToolArguments arguments(buildAndShipArguments(), given);
    const std::string query = requireAppQuery(arguments);
    const bool submit = optionalBool(arguments, "submit") == true;
    const auto platformArg = optionalString(arguments, "platform");
    const std::int64_t minutes = waitBudgetMinutes(arguments);

    progress.beginStage("Resolving app on ASC");
    checkpoint(store, jobID, services.stop);
    const auto app = resolveApp(client, query, AppUse::write);
    // The bundle id is the key to the saved build config and a part of the job folder's path, so
    // an app without one cannot go further.
    const std::string bundleId = app.attributes.bundleId.value_or("");
    if (bundleId.empty()) {
        throw ToolError::badArgument(
            "app '" + query + "' resolved but has no bundle id on ASC — cannot determine build config");
    }
    const MCPBuildConfigStore configs = services.configs.value_or(MCPBuildConfigStore());
    const auto [config, platform] = resolveBuildConfig(configs, bundleId, app.attributes.name, platformArg);
    const std::string word(rawValue(config.platform));
    if (!config.isComplete()) {
        throw ToolError::badArgument(
            "Build config for " + bundleId + " (platform: " + word + ") is incomplete.\nOpen Vantrel → " +
            app.attributes.name.value_or("this app") + " → Settings → Build & Ship,\nflip to " + word +
            ", and finish the project/scheme pick.");
    }
    const auto project = config.projectURL();
    if (!project) {
        throw ToolError::badArgument("Build config for " + bundleId + " has an invalid project path: '" +
                                     config.projectPath + "'");
    }
    std::error_code ignored;
    if (!std::filesystem::exists(*project, ignored)) {
        throw ToolError::badArgument("Project file at '" + project->string() +
                                     "' doesn't exist on disk. Re-pick it in Vantrel settings.");
    }

    const RawASCCredentials key = services.loadKey();
    // The staged key must outlive uploadIPA(), which is given its folder, so the object is held by
    // name; a temporary would be gone at the end of its statement.
    const StagedKey staged = stageP8(key);  // removed on every way out of this body
    const auto workdir = jobFolder(*project, bundleId, rawValue(config.platform), jobID);

    BuildPlan plan;
    plan.projectURL = *project;
    plan.scheme = config.scheme;
    plan.configuration = config.effectiveConfiguration();
    // The result reports the method in use, so an empty setting shows up there as "app-store".
    plan.exportMethod = config.exportMethod.empty() ? "app-store" : config.exportMethod;
    plan.workdir = workdir;
    plan.cleanWorkdir = true;
    plan.platform = config.platform;
    const BuildPipeline pipeline(*services.runner);
    // Output lines of the build steps go to the server log with their stage in front; the job's
    // progress gets only the stage names and short messages.
    const auto onLog = [](std::string_view line, BuildStage stage) {
        log("[" + std::string(rawValue(stage)) + "] " + std::string(line));
    };
    const Clock& clock = *services.clock;

    pipeline.preflight(onLog);

    progress.beginStage("Archiving (xcodebuild)");
    checkpoint(store, jobID, services.stop);
    const TimePoint archiveStart = clock.now();
    // The stop token goes into each of the three long steps, so a stop can act within one; the
    // stored cancel flag is read here only between them.
    const auto archive = pipeline.archive(plan, onLog, services.stop);
    const double archiveSec = secondsBetween(archiveStart, clock.now());
    message(progress, "Archive complete (" + fmtSec(archiveSec) + ")");

    progress.beginStage("Exporting .ipa");
    checkpoint(store, jobID, services.stop);
    const TimePoint exportStart = clock.now();
    const auto package = pipeline.exportIPA(plan, onLog, services.stop);
    const double exportSec = secondsBetween(exportStart, clock.now());
    message(progress, "Export complete (" + fmtSec(exportSec) + ")");

    progress.beginStage("Uploading to App Store Connect (altool)");
    checkpoint(store, jobID, services.stop);
    const TimePoint uploadStart = clock.now();
    pipeline.uploadIPA(package, word, key.keyID, key.issuerID, staged.folder(), onLog, services.stop);
    const TimePoint uploadEnd = clock.now();
    const double uploadSec = secondsBetween(uploadStart, uploadEnd);
    message(progress, "Upload complete (" + fmtSec(uploadSec) + "). Apple is now processing the build.");

    // Runs from the start of the archive to the end of the upload, so it includes the gaps between
    // phases and can exceed their sum: 90, 30 and 200 seconds with 1 second of gaps give 321,
    // shown as "5m 21s".
    const double totalSec = secondsBetween(archiveStart, uploadEnd);
    const std::string display = app.attributes.name.value_or(bundleId);
    const std::string base = "Shipped " + display + " (" + std::string(displayName(config.platform)) +
                             "): archive " + fmtSec(archiveSec) + ", export " + fmtSec(exportSec) +
                             ", upload " + fmtSec(uploadSec) + " (total " + fmtSec(totalSec) + ").";
    JSON result = JSON{{"app", JSON{{"name", app.attributes.name.value_or("")}, {"bundleId", bundleId}}},
                       {"plan", JSON{{"projectPath", project->string()},
                                     {"scheme", plan.scheme},
                                     {"configuration", plan.configuration},
                                     {"exportMethod", plan.exportMethod},
                                     {"platform", word}}},
                       {"phases", JSON::array({JSON{{"phase", "archive"}, {"durationSec", archiveSec}},
                                               JSON{{"phase", "export"}, {"durationSec", exportSec}},
                                               JSON{{"phase", "upload"}, {"durationSec", uploadSec}}})},
                       {"totalDurationSec", totalSec},
                       {"archiveURL", archive.string()},
                       {"ipaURL", package.string()}};
    if (!submit) {
        result["summary"] =
            base +
            " Build is on Apple's CDN — call vantrel_submit_for_review (or pass submit:true) to "
            "finish the pipeline.";
        // Reached only after the upload, so a job that fails earlier leaves the folders of
        // previous jobs in place.
        removeOtherJobFolders(workdir, store);
        return ToolOutcome::success(prettyJSON(result));
    }

    log("submit=true — polling ASC for build → VALID then submit-for-review (up to " +
        std::to_string(minutes) + "m)");
    progress.beginStage("Waiting for Apple to process build, then submitting for review");
    checkpoint(store, jobID, services.stop);
    // App Store Connect has its own platform names, so the config's word, as used for the upload,
    // is not passed on. Whatever is not macOS becomes IOS.
    const std::string code = config.platform == TargetPlatform::macOS ? "MAC_OS" : "IOS";
    ReviewSubmissionOptions options;
    options.declareCompliance = config.autoDeclareEncryptionExempt;
    // The archive's own build number ties the submission to the build just uploaded, not to
    // another one of the same version. Without a number the job goes on instead of failing.
    options.buildNumber = BuildPipeline::archivedBuildNumber(archive);
    if (!options.buildNumber)
        log("build number of " + archive.string() +
            " unknown; submitting the newest VALID build of the version");
    try {
        // The budget is held in minutes and passed in seconds: 30 becomes 1800.
        JSON submitted = submitForReviewCore(client, app, code, true, minutes * 60, kPollIntervalSec, options,
                                             services.pacing);
        message(progress, "Submitted for review.");
        // Read before the object is moved into the result below, after which its content can no
        // longer be relied on. A missing or non-text version shows as "?".
        const std::string version =
            submitted.contains("versionString") && submitted["versionString"].is_string()
                ? submitted["versionString"].get<std::string>()
                : "?";
        result["submit"] = std::move(submitted);
        result["summary"] =
            base + " Submitted v" + version + " for review — Apple will email when the review state changes.";
    } catch (const std::exception& error) {
        // A stop during the wait can surface as an exception too, so the token tells it apart from
        // a real failure and the job ends as cancelled.
        if (services.stop.stop_requested())
            throw JobCancelledError();  // a stopped wait is no failed submission
        const std::string text = error.what();
        // The error goes into the result instead of being thrown: only the submission is left to
        // repeat, and a failed job would suggest a new archive and upload. A client has to read
        // submit.submitted to notice.
        result["submit"] = JSON{{"submitted", false},
                                {"error", text},
                                {"hint",
                                 "Build uploaded successfully. Resolve the error and retry with "
                                 "vantrel_submit_for_review."}};
        result["summary"] = base + " Submit-for-review FAILED: " + text +
                            " — build is uploaded; re-run vantrel_submit_for_review once resolved.";
    }
    // Also reached after a failed submission, since the package is uploaded either way.
    removeOtherJobFolders(workdir, store);
    return ToolOutcome::success(prettyJSON(result));
}

JobKind BuildAndShipTool::jobKind() {
    return JobKind{kTool, [](const std::shared_ptr<ASCClient>& client, const JSONValue& arguments,
                             ProgressEmitter& progress, JobStore& store, const std::string& jobID,
                             std::stop_token stop) {
                       BuildAndShipServices services;
                       services.stop = stop;
                       services.pacing.stop = stop;
                       return runWithProgress(*client, arguments, progress, store, jobID, services);
                   }};
}

}  // namespace vantrel::mcp
