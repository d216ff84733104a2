// Vantrel/BuildUpload/BuildController.hpp
//
// The per-app build controller: the configuration of the selected platform (kept in BuildConfigStore),
// the project's schemes, and one build at a time: the blocking steps up to the upload on one
// BackgroundOperation call (BuildRun), then the processing watch, which waits on the Scheduler between
// polls and makes one runner call per poll (ProcessingWatch), so its 90 minutes hold no thread.
//
// The controller is busy from the moment a build starts ("Preparing build…") until it ends, and while
// schemes are listed; Stop ends either. Stop, and destroying the controller (what quitting does), end
// a build within the process runner's kill grace, a tool that ignores SIGTERM included, and remove its
// staged key. Starting a build while one runs stops that one and starts anew once it has ended, so two
// builds never touch one project at once. A build reads the configuration once and takes its platform
// from it throughout. Tool output reaches the log through a locked buffer that is drained about 30
// times a second, and once more before the build's result.
//
// A newer scheme listing supersedes an older one. When the stored configuration changes under the
// controller (the per-app Settings tab writes the same key) while no build runs, the controller reloads
// it, so the next edit here does not put back a switch turned off there.
//
// Thread-safety: GUI thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include <QDateTime>
#include <QObject>
#include <QString>

#include "Core/Build/BuildConfig.hpp"
#include "Core/Build/BuildStage.hpp"
#include "Core/Build/MCPBuildConfigStore.hpp"
#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Core/Foundation/ProcessRunner.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Records/BuildRecords.hpp"
#include "Core/Stores/ManagedModels.hpp"
#include "Vantrel/BuildUpload/BuildConfigStore.hpp"
#include "Vantrel/BuildUpload/BuildLogModel.hpp"
#include "Vantrel/BuildUpload/BuildRun.hpp"
#include "Vantrel/BuildUpload/ProcessingWatch.hpp"
#include "Vantrel/Foundation/ASCClientFactory.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"
#include "Vantrel/Session/BuildControllerInterface.hpp"

namespace vantrel::app {

class AppSettings;
class DesktopNotifications;
class Scheduler;
class TaskPool;

class BuildController : public QObject, public BuildControllerInterface {
    Q_OBJECT
public:
    // The staged key folders' prefix; removeLeftOverKeyFolders() removes the ones of it that a run of
    // an earlier process left behind (it ended without its shutdown) and no live process holds.
    static constexpr const char* stagedKeyPrefix = "pondrel-asc-key-";
    static void removeLeftOverKeyFolders();

    enum class StatusKind {
        idle,
        discoveringSchemes,
        preparing,
        building,
        exporting,
        uploading,
        processingOnASC,
        completed,
        failed
    };

    struct Status {
        StatusKind kind = StatusKind::idle;
        QString message;  // completed and failed
        friend bool operator==(const Status&, const Status&) = default;
    };

    struct ProcessingProgress {
        TimePoint startedAt;
        TimePoint lastChecked;
        BuildProcessingState lastState = BuildProcessingState::processing;
    };

    struct Services {
        AppSettings* settings = nullptr;
        Scheduler* scheduler = nullptr;
        TaskPool& pool;
        const Clock* clock = nullptr;  // none: the system clock
        const ProcessRunner* runner = &defaultProcessRunner();
        StoredKeyClients clients{};
        std::function<ASCCredentialsLoader::RawCredentials(const std::string& nameSpace)> loadKey{};
        DesktopNotifications* notifications = nullptr;  // none: no notification
        MCPBuildConfigStore mirror = MCPBuildConfigStore();
        std::function<void(const std::string& platform)> shipCompleted{};
        std::string keyFolderPrefix = stagedKeyPrefix;
        // Where each app's builds folder goes; empty: the user's cache folder + "Pondrel/Builds".
        std::filesystem::path buildsBase{};
        StoreChanges* changes = nullptr;  // where an attached build is announced
    };

    static constexpr int pollIntervalMs = 30'000;
    static constexpr int maxProcessingWaitSeconds = 5400;
    static constexpr int drainIntervalMs = 33;

    BuildController(ManagedApp app, Services services, QObject* parent = nullptr);
    ~BuildController() override;

    BuildConfig config() const override { return config_; }
    std::optional<std::string> readyBuildId() const override { return readyBuildId_; }
    void selectPlatform(TargetPlatform platform) override;

    const ManagedApp& app() const { return app_; }
    const Status& status() const { return status_; }
    bool isBusy() const;
    std::optional<BuildStage> stage() const { return stage_; }
    BuildLogModel& log() { return log_; }
    const BuildLogModel& log() const { return log_; }
    const std::optional<std::filesystem::path>& ipaURL() const { return ipaURL_; }
    const std::vector<std::string>& schemesAvailable() const { return schemes_; }
    const std::optional<QDateTime>& lastSavedAt() const { return lastSavedAt_; }
    // Why the last save did not reach both copies; none after a good one.
    const std::optional<QString>& lastSaveError() const { return lastSaveError_; }
    const std::optional<ProcessingProgress>& processingProgress() const { return processingProgress_; }
    const std::optional<std::string>& readyBuildVersion() const { return readyBuildVersion_; }
    TimePoint now() const;

    // An edit of the form: takes the configuration, saves it and stamps the save.
    void editConfig(const BuildConfig& config);
    // Takes a chosen project (saved and stamped) and lists its schemes.
    void setProject(const QString& path);
    void discoverSchemes();
    void startBuild();
    void cancel();

    // The project folder's extension is exactly "xcodeproj" or "xcworkspace".
    static bool isProjectPath(const QString& path);
    // Whole seconds, "42s" below a minute, else "62m 5s"; a negative time reads as 0s.
    static std::string formatDuration(double seconds);

signals:
    void changed();
    // lastSavedAt or lastSaveError changed.
    void saved();
    // A build ended (its final status is set).
    void runEnded();

private:
    void setStatus(Status status);
    void saveConfig(const BuildConfig& config);
    void reloadStoredConfig(const QString& key);
    void fail(const QString& message);
    void stopDiscovery();
    std::filesystem::path buildsFolder() const;

    void stepsFinished(BuildRun::Result result);
    void enterPhase(BuildRun::Phase phase);
    void startWatch(const BuildRun::Result& result);
    void schedulePoll();
    void poll();
    void polled(ProcessingWatch::Outcome outcome);
    void finishReady(const std::string& version, const std::string& buildId);
    void finishRun(Status status);
    void notifyReadyToSubmit(const std::string& version);

    void scheduleDrain();
    void drain();
    void appendLine(const std::string& text, BuildStage stage);

    ManagedApp app_;
    Services services_;
    BuildConfigStore store_;
    BuildConfig config_;
    Status status_;
    std::optional<BuildStage> stage_;
    BuildLogModel log_;
    std::shared_ptr<BuildLogBuffer> buffer_ = std::make_shared<BuildLogBuffer>();
    std::optional<std::filesystem::path> ipaURL_;
    std::vector<std::string> schemes_;
    std::optional<QDateTime> lastSavedAt_;
    std::optional<QString> lastSaveError_;
    std::optional<ProcessingProgress> processingProgress_;
    std::optional<std::string> readyBuildVersion_;
    std::optional<std::string> readyBuildId_;

    BackgroundOperation operation_;
    bool running_ = false;
    bool stopRequested_ = false;
    bool restartAfterRun_ = false;
    BuildConfig runConfig_;
    TimePoint runStartedAt_;
    std::optional<int> drainToken_;

    ProcessingWatch::Inputs watchInputs_;
    ProcessingWatch::Memory watchMemory_;
    std::shared_ptr<const ASCClientProtocol> watchClient_;
    std::optional<int> pollToken_;

    unsigned discoveryGeneration_ = 0;
    std::shared_ptr<std::stop_source> discoveryStop_;
};

}  // namespace vantrel::app
