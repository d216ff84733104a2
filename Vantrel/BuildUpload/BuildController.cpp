/*
 * Runs one app's build from configuration to a finished App Store build as a chain of callbacks.
 * startBuild() hands the blocking steps to operation_, whose result arrives in stepsFinished();
 * startWatch() then alternates a timer (schedulePoll) with one background call (poll), and
 * polled() ends the chain or sets the next timer. Once running_ is set, the chain ends in
 * finishRun(), which clears the per-run state before it reports the final status. During the watch
 * either pollToken_ is set or operation_ is running, and cancel() relies on that to know how to
 * stop.
 */
#include "Vantrel/BuildUpload/BuildController.hpp"

#include <chrono>
#include <cmath>
#include <cstdint>

#include <QFileInfo>
#include <QPointer>

#include "Core/Build/BuildPipeline.hpp"
#include "Core/Build/KeyStaging.hpp"
#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/Paths.hpp"
#include "Vantrel/BuildUpload/VersionPreflight.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Foundation/DesktopNotifications.hpp"
#include "Vantrel/Foundation/Scheduler.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"
#include "Vantrel/Foundation/UsageSignals.hpp"

namespace vantrel::app {

namespace {

const Logger& logger() {
    static const Logger instance(std::string(kLogSubsystem), "BuildController");
    return instance;
}

const Clock& systemClock() {
    static const SystemClock clock;
    return clock;
}

double secondsBetween(TimePoint from, TimePoint to) {
    return std::chrono::duration<double>(to - from).count();
}

// Fills the gaps a caller left, before the constructor builds store_ and operation_ from the
// result. The clock is a function-local static, so the pointer stored here stays valid for as long
// as any controller uses it.
BuildController::Services withDefaults(BuildController::Services services) {
    if (!services.clock)
        services.clock = &systemClock();
    if (!services.shipCompleted)
        services.shipCompleted = [](const std::string& platform) { UsageSignals::shipCompleted(platform); };
    if (services.buildsBase.empty())
        services.buildsBase = paths::cacheFolder() / "Pondrel" / "Builds";
    return services;
}

}  // namespace

void BuildController::removeLeftOverKeyFolders() {
    removeStaleStagedKeys(stagedKeyPrefix);
}

// Opens on iOS when iOS has a stored configuration or nothing is stored at all; otherwise on the
// first stored platform, so an app configured only for another platform does not open on an empty
// iOS form.
BuildController::BuildController(ManagedApp app, Services services, QObject* parent)
    : QObject(parent),
      app_(std::move(app)),
      services_(withDefaults(std::move(services))),
      store_(*services_.settings, services_.mirror),
      operation_(this, services_.pool) {
    const auto stored = store_.storedPlatforms(app_.bundleId);
    TargetPlatform platform = TargetPlatform::iOS;
    if (!stored.empty() && std::find(stored.begin(), stored.end(), TargetPlatform::iOS) == stored.end())
        platform = stored.front();
    config_ = store_.load(app_.bundleId, platform);
    connect(services_.settings, &AppSettings::changed, this, &BuildController::reloadStoredConfig);
}

// The scheme listing runs detached from operation_, so it needs its own stop request here.
BuildController::~BuildController() {
    if (discoveryStop_)
        discoveryStop_->request_stop();
}

TimePoint BuildController::now() const {
    return services_.clock->now();
}

// Unlike running_, this also counts a scheme listing as busy. A new status kind is busy unless it
// is added to the cases above the default.
bool BuildController::isBusy() const {
    switch (status_.kind) {
        case StatusKind::idle:
        case StatusKind::completed:
        case StatusKind::failed:
            return false;
        default:
            return true;
    }
}

bool BuildController::isProjectPath(const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    return suffix == QLatin1String("xcodeproj") || suffix == QLatin1String("xcworkspace");
}

// Fractions are cut, not rounded: 59.9 gives "59s" and 5400 gives "90m 0s". NaN and infinity read
// as "0s", because converting them to an integer would be undefined.
std::string BuildController::formatDuration(double seconds) {
    const auto whole = std::isfinite(seconds) && seconds > 0 ? static_cast<std::int64_t>(seconds) : 0;
    if (whole < 60)
        return std::to_string(whole) + "s";
    return std::to_string(whole / 60) + "m " + std::to_string(whole % 60) + "s";
}

void BuildController::setStatus(Status status) {
    status_ = std::move(status);
    Q_EMIT changed();
}

// saved() goes out on failure too, so that the error can be shown; lastSavedAt_ then keeps the
// time of the last good save.
void BuildController::saveConfig(const BuildConfig& config) {
    lastSaveError_ = store_.save(config, app_.bundleId, config.platform);
    if (!lastSaveError_)
        lastSavedAt_ = QDateTime::currentDateTimeUtc();
    Q_EMIT saved();
}

// Ignored during a build; finishRun() calls it again once the build has ended, to pick up what was
// skipped. The comparison ends the call when the store already matches config_, so no needless
// changed() is emitted.
void BuildController::reloadStoredConfig(const QString& key) {
    if (running_ || key != BuildConfigStore::key(app_.bundleId, config_.platform))
        return;
    const BuildConfig stored = store_.load(app_.bundleId, config_.platform);
    if (stored == config_)
        return;
    config_ = stored;
    Q_EMIT changed();
}

void BuildController::editConfig(const BuildConfig& config) {
    // config_ is set before the save, so if the save comes back through AppSettings::changed,
    // reloadStoredConfig() finds nothing different.
    config_ = config;
    Q_EMIT changed();
    saveConfig(config);
}

void BuildController::selectPlatform(TargetPlatform platform) {
    if (platform == config_.platform || running_)
        return;
    config_ = store_.load(app_.bundleId, platform);
    // The old list belongs to the other platform's project, so it goes before changed() lets
    // anyone read it beside the new configuration.
    schemes_.clear();
    Q_EMIT changed();
    discoverSchemes();
}

void BuildController::setProject(const QString& path) {
    BuildConfig config = config_;
    config.projectPath = path.toStdString();
    editConfig(config);
    discoverSchemes();
}

// Besides requesting the stop, it moves the generation on, so a listing that finishes anyway is
// dropped by its callbacks. The status returns to idle only if it still shows the listing; a
// build's status is left alone.
void BuildController::stopDiscovery() {
    if (!discoveryStop_)
        return;
    discoveryStop_->request_stop();
    discoveryStop_.reset();
    ++discoveryGeneration_;  // its answer, when it comes, is no one's
    if (status_.kind == StatusKind::discoveringSchemes)
        setStatus({});
}

void BuildController::discoverSchemes() {
    if (running_)
        return;
    const auto project = config_.projectURL();
    if (!project) {
        schemes_.clear();
        Q_EMIT changed();
        return;
    }
    stopDiscovery();
    // Both callbacks compare this number with the current one. If listing 5 is still out when
    // listing 6 starts, the answer to 5 changes neither schemes_ nor the status.
    const unsigned generation = ++discoveryGeneration_;
    discoveryStop_ = std::make_shared<std::stop_source>();
    setStatus({StatusKind::discoveringSchemes, {}});
    const ProcessRunner* runner = services_.runner;
    // The work captures the runner pointer, a copy of the project path and a stop token, not the
    // controller, because it runs on a pool thread while the controller's state belongs to the GUI
    // thread.
    BackgroundOperation::detached<std::vector<std::string>>(
        this,
        [runner, project = *project, stop = discoveryStop_->get_token()] {
            return BuildPipeline(*runner).listSchemes(project, stop);
        },
        [this, generation](std::vector<std::string> names) {
            if (generation != discoveryGeneration_)
                return;
            discoveryStop_.reset();
            schemes_ = std::move(names);
            // The first scheme is taken only when none is chosen, so listing again never overrides
            // a choice. Going through editConfig() also saves it.
            if (config_.scheme.empty() && !schemes_.empty()) {
                BuildConfig config = config_;
                config.scheme = schemes_.front();
                editConfig(config);
            }
            setStatus({});
        },
        [this, generation](std::exception_ptr error) {
            if (generation != discoveryGeneration_)
                return;
            discoveryStop_.reset();
            const QString description = BackgroundOperation::describe(error);
            logger().error("Scheme discovery failed: " + description.toStdString());
            schemes_.clear();
            setStatus({StatusKind::failed, QStringLiteral("Could not list schemes: ") + description});
        },
        services_.pool);
}

std::filesystem::path BuildController::buildsFolder() const {
    return services_.buildsBase / app_.bundleId;
}

void BuildController::fail(const QString& message) {
    setStatus({StatusKind::failed, message});
}

// During a build this only notes the restart and cancels; finishRun() calls it again when the old
// run is over. If the run was waiting between polls, that happens inside cancel() itself, and the
// new build has already been started when cancel() returns.
void BuildController::startBuild() {
    if (running_) {
        restartAfterRun_ = true;
        cancel();
        return;
    }
    stopDiscovery();
    // The run works from this copy. The form can still call editConfig() during a build, which
    // changes config_ but not the run.
    const BuildConfig config = config_;
    const auto project = config.projectURL();
    if (!config.isComplete() || !project)
        return fail(QStringLiteral("Build config incomplete \u2014 pick project and scheme."));
    // Results of the previous run go first. The buffer is emptied along with the model, or lines
    // still waiting in it would turn up in the new log.
    log_.clear();
    buffer_->clear();
    ipaURL_.reset();
    processingProgress_.reset();
    readyBuildVersion_.reset();
    readyBuildId_.reset();
    // The pipeline empties the plan's folders inside it, so it must be a folder of this app's own.
    if (!files::isPlainPathComponent(app_.bundleId))
        return fail(QStringLiteral("The app's bundle ID can't name a builds folder."));

    // Set before setStatus(), so that whoever handles changed() already sees a running build. The
    // failures above return earlier and so never pass through finishRun().
    running_ = true;
    stopRequested_ = false;
    runConfig_ = config;
    runStartedAt_ = now();
    setStatus({StatusKind::preparing, {}});
    scheduleDrain();

    const std::string nameSpace = ASCCredentialsLoader::appNameSpace(app_.id);
    BuildRun::Inputs inputs{config,          *project,  buildsFolder(),
                            app_.appStoreId, nameSpace, services_.keyFolderPrefix};
    const QPointer<QObject> guard(this);
    BuildRun::Services runServices;
    runServices.runner = services_.runner;
    runServices.clients = services_.clients;
    runServices.loadKey = services_.loadKey;
    // The callback shares ownership of the buffer and does not touch the controller, so output can
    // be pushed from a worker thread even while the controller is being destroyed.
    runServices.log = [buffer = buffer_](std::string_view line, BuildStage stage) {
        buffer->push(line, stage);
    };
    // enterPhase() changes GUI-thread state, so the phase is delivered through the guarded object
    // instead of being set directly from the run.
    runServices.phase = [guard, this](BuildRun::Phase phase) {
        BackgroundOperation::deliverTo(guard, [this, phase] { enterPhase(phase); });
    };
    const auto run = std::make_shared<const BuildRun>(std::move(inputs), std::move(runServices));
    operation_.start<BuildRun::Result>(
        [run](std::stop_token stop, const ProgressFunction&) { return run->run(std::move(stop)); },
        [this](BuildRun::Result result) { stepsFinished(std::move(result)); },
        [this](std::exception_ptr error) {
            finishRun({StatusKind::failed, BuildRun::failureMessage(error)});
        });
}

// A phase delivered after the run has ended is ignored; otherwise it would overwrite the final
// status. stage_ is set before the status so that changed() shows both in step.
void BuildController::enterPhase(BuildRun::Phase phase) {
    if (!running_)
        return;
    switch (phase) {
        case BuildRun::Phase::building:
            stage_ = BuildStage::archiving;
            return setStatus({StatusKind::building, {}});
        case BuildRun::Phase::exporting:
            stage_ = BuildStage::exporting;
            return setStatus({StatusKind::exporting, {}});
        case BuildRun::Phase::uploading:
            stage_ = BuildStage::uploading;
            return setStatus({StatusKind::uploading, {}});
    }
}

// There are three cases. With no build, only a scheme listing is stopped. With a call in progress,
// the stop is requested and the call's own callback ends the run. Between polls no callback is due
// but the timer's, so the timer is cancelled and the run is finished here.
void BuildController::cancel() {
    stopDiscovery();
    if (!running_)
        return;
    stopRequested_ = true;
    if (operation_.isRunning())
        return operation_.requestStop();  // the call's result ends the build
    if (pollToken_) {
        services_.scheduler->cancel(*pollToken_);
        pollToken_.reset();
    }
    finishRun({StatusKind::failed, QStringLiteral("Cancelled while waiting for App Store processing.")});
}

void BuildController::stepsFinished(BuildRun::Result result) {
    // Takes the last tool output into the log before any status that follows from the result.
    drain();
    // Kept even when a later step failed, so an exported file can still be found after a failed
    // upload.
    if (result.ipa)
        ipaURL_ = result.ipa;
    if (result.error)
        return finishRun({StatusKind::failed, BuildRun::failureMessage(result.error)});
    // The steps may succeed although a stop was requested too late to interrupt them; the request
    // still ends the run before the watch begins.
    if (stopRequested_)
        return finishRun(
            {StatusKind::failed, QStringLiteral("Cancelled while waiting for App Store processing.")});
    stage_.reset();
    setStatus({StatusKind::processingOnASC, {}});
    startWatch(result);
}

void BuildController::startWatch(const BuildRun::Result& result) {
    const auto rejected = [this](const QString& reason) {
        finishRun({StatusKind::failed, QStringLiteral("Apple rejected the build during processing: ") +
                                           reason +
                                           QStringLiteral(". Check App Store Connect for details.")});
    };
    if (app_.appStoreId.empty())
        return rejected(QStringLiteral("No App Store ID on this app \u2014 cannot poll processing state."));
    if (!result.watchClient)
        return rejected(QStringLiteral("Could not load ASC credentials: ") +
                        QString::fromStdString(result.watchClientError));
    watchClient_ = result.watchClient;
    // Taken from runConfig_, not config_, so an edit made during the build cannot change what is
    // watched or attached.
    watchInputs_ = {app_.appStoreId,
                    runConfig_.platform,
                    runConfig_.autoDeclareEncryptionExempt,
                    runConfig_.autoAttachBuildToVersion,
                    result.buildNumber,
                    result.snapshot};
    watchMemory_ = {};
    const TimePoint started = now();
    processingProgress_ = ProcessingProgress{started, started, BuildProcessingState::processing};
    Q_EMIT changed();
    schedulePoll();
}

// The token is set only while the timer is pending. It is cleared before poll() starts its call,
// so cancel() then takes the path for a running call. The 30 seconds count from the previous
// answer, so polls never overlap.
void BuildController::schedulePoll() {
    pollToken_ = services_.scheduler->after(pollIntervalMs, this, [this] {
        pollToken_.reset();
        poll();
    });
}

// Needs processingProgress_, which startWatch() sets and finishRun() clears; cancel() removes the
// timer before finishing, so no poll fires after that. The limit is checked before each request,
// so a call already in progress is not cut off by it.
void BuildController::poll() {
    if (secondsBetween(processingProgress_->startedAt, now()) > maxProcessingWaitSeconds)
        return finishRun(
            {StatusKind::failed, QStringLiteral("Apple processing took longer than expected (over ") +
                                     QString::fromStdString(formatDuration(maxProcessingWaitSeconds)) +
                                     QStringLiteral("). Check App Store Connect \u2014 the build may "
                                                    "still finish.")});
    // The call gets copies of the inputs and memory, and the new memory comes back in the outcome,
    // so the worker shares no changing state with the GUI thread.
    operation_.start<ProcessingWatch::Outcome>(
        [client = watchClient_, inputs = watchInputs_, memory = watchMemory_](std::stop_token stop,
                                                                              const ProgressFunction&) {
            return ProcessingWatch::poll(*client, inputs, memory, std::move(stop));
        },
        [this](ProcessingWatch::Outcome outcome) { polled(std::move(outcome)); },
        [this](std::exception_ptr) {
            // An exception becomes an ordinary outcome with the memory unchanged. polled() ends
            // the run only on ready, failed or a requested stop, so one failed request costs a
            // wait until the next poll, not the build.
            ProcessingWatch::Outcome failed;
            failed.kind = ProcessingWatch::Outcome::Kind::requestFailed;
            failed.memory = watchMemory_;
            polled(std::move(failed));
        });
}

void BuildController::polled(ProcessingWatch::Outcome outcome) {
    watchMemory_ = outcome.memory;
    // appendLine() drains at once, because the repeating drain started with the build may have
    // ended by now.
    for (const auto& line : outcome.lines)
        appendLine(line, BuildStage::uploading);
    processingProgress_->lastChecked = now();
    if (outcome.state)
        processingProgress_->lastState = *outcome.state;
    if (outcome.attached)
        services_.changes->announceBuildAttached(
            {app_.appStoreId, outcome.attached->versionId, outcome.attached->platform});
    Q_EMIT changed();
    using Kind = ProcessingWatch::Outcome::Kind;
    if (outcome.kind == Kind::ready)
        return finishReady(outcome.version, outcome.buildId);
    if (outcome.kind == Kind::failed)
        return finishRun({StatusKind::failed, QStringLiteral("Apple rejected the build during processing: ") +
                                                  QString::fromStdString(outcome.reason) +
                                                  QStringLiteral(". Check App Store Connect for details.")});
    // Checked after ready and failed, so a final answer from Apple wins over a stop requested
    // during the same poll.
    if (stopRequested_)
        return finishRun(
            {StatusKind::failed, QStringLiteral("Cancelled while waiting for App Store processing.")});
    schedulePoll();
}

void BuildController::finishReady(const std::string& version, const std::string& buildId) {
    readyBuildVersion_ = version;
    readyBuildId_ = buildId;
    services_.shipCompleted(std::string(rawValue(runConfig_.platform)));
    // Both times are read before finishRun() clears processingProgress_. A run of 200 seconds with
    // 75 of processing reads "Took 3m 20s including 1m 15s of Apple processing."
    const TimePoint end = now();
    const double processing = processingProgress_ ? secondsBetween(processingProgress_->startedAt, end) : 0;
    const std::string message = "Build is ready for review (v" + version + "). Took " +
                                formatDuration(secondsBetween(runStartedAt_, end)) + " including " +
                                formatDuration(processing) + " of Apple processing.";
    finishRun({StatusKind::completed, QString::fromStdString(message)});
    // The version is passed along because finishRun() may already have started the next build,
    // which clears readyBuildVersion_.
    notifyReadyToSubmit(version);
}

// The order matters: remaining output is drained first, and running_ is cleared before
// reloadStoredConfig(), which does nothing during a run. The restart comes last, after runEnded(),
// so listeners hear of the old run's end before the new one begins.
void BuildController::finishRun(Status status) {
    drain();
    if (drainToken_) {
        services_.scheduler->cancel(*drainToken_);
        drainToken_.reset();
    }
    stage_.reset();
    processingProgress_.reset();
    watchClient_.reset();
    running_ = false;
    stopRequested_ = false;
    setStatus(std::move(status));
    reloadStoredConfig(BuildConfigStore::key(app_.bundleId, config_.platform));
    Q_EMIT runEnded();
    if (restartAfterRun_) {
        // Cleared before the call, so one request gives one restart.
        restartAfterRun_ = false;
        startBuild();
    }
}

void BuildController::notifyReadyToSubmit(const std::string& version) {
    if (!services_.notifications)
        return;
    DesktopNotifications::Notification notification;
    notification.title = QString::fromStdString(app_.displayName) + QStringLiteral(" is ready to submit");
    notification.body = QStringLiteral("Build v") + QString::fromStdString(version) +
                        QStringLiteral(" finished App Store Connect processing.");
    notification.soundName = QStringLiteral("message-new-instant");
    // The answer may come after the notifier is gone, so the callback holds a guarded pointer and
    // its own copy of the notification.
    const QPointer<DesktopNotifications> notifications(services_.notifications);
    notifications->checkAvailable([notifications, notification](bool available) {
        if (available && notifications)
            notifications->show(notification, [](std::optional<DesktopNotifications::Id>) {});
    });
}

// A one-shot timer that renews itself while a call is running. It lapses once the steps are over,
// and finishRun() cancels one that is still pending.
void BuildController::scheduleDrain() {
    drainToken_ = services_.scheduler->after(drainIntervalMs, this, [this] {
        drainToken_.reset();
        drain();
        if (running_ && operation_.isRunning() && !pollToken_)
            scheduleDrain();
    });
}

void BuildController::drain() {
    log_.append(buffer_->take());
}

void BuildController::appendLine(const std::string& text, BuildStage stage) {
    buffer_->push(text, stage);
    drain();
}

}  // namespace vantrel::app
