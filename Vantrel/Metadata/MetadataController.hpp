// Vantrel/Metadata/MetadataController.hpp
//
// The per-app controller of an app's metadata session: it resolves the app's metadata folder, knows
// the app's platform contexts and the selected one, holds the snapshot and the pending edits of the
// selected context's folder (with its screenshot catalog), and runs the metadata operations (pull,
// translation, push) one at a time, reporting through `status`, the app session's one busy status
// (SessionStatus), which the other operations of the session (the submission for review, the version
// bump) claim too.
//
// Operations: each one claims the session's status on the GUI thread (the busy test and the first
// status in one step) and is refused while it is busy, changing nothing and returning false; a
// screenshot transfer counts as busy, a screenshot pull not for a pull of the texts. Core's blocking
// calls run on a worker through Foundation's BackgroundOperation with a stop token; progress and results come
// back queued and are dropped once the controller is gone. What a caller awaits takes a completion callback,
// called on the GUI thread when the operation ended (also when it was refused). reloadFromDisk and the
// context selection are synchronous. stop() (a pruned session) and the destructor request stop and wait for
// the work.
//
// The app: a copy of its row, re-read when the data store announces a change of apps. A write (the
// healed App Store ID, a fresh bookmark, the icon address) re-reads the row by id, sets its one field
// and saves on the GUI thread, so another writer's field survives.
//
// Errors: none reach callers; they end in `failed` with the user's text and are logged.
//
// Thread-safety: GUI thread only.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "Core/AI/ClaudeClientProtocol.hpp"
#include "Core/AI/TranslationPipeline.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Metadata/MetadataFolder.hpp"
#include "Core/Metadata/MetadataSnapshot.hpp"
#include "Core/Metadata/MetadataStore.hpp"
#include "Core/Metadata/PendingChange.hpp"
#include "Core/Screenshots/ScreenshotsCatalog.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Core/Stores/PlatformContext.hpp"
#include "Vantrel/Foundation/ASCClientFactory.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"
#include "Vantrel/Foundation/RunningWork.hpp"
#include "Vantrel/Foundation/SessionStatus.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"
#include "Vantrel/Metadata/AppStoreLookups.hpp"
#include "Vantrel/Metadata/AutoPullLimiter.hpp"
#include "Vantrel/Metadata/MetadataAvailability.hpp"
#include "Vantrel/Metadata/MetadataControllerInterface.hpp"

namespace vantrel::app {

class DesktopServices;

class MetadataController : public MetadataControllerInterface {
    Q_OBJECT
public:
    using AIClientFactory =
        std::function<std::shared_ptr<const ClaudeClientProtocol>(const std::string& nameSpace)>;
    using IconLookup = AppStoreLookups::IconLookup;
    // A usage signal: its name and, when not empty, one parameter and its value.
    using UsageSink =
        std::function<void(const std::string& name, const std::string& parameter, const std::string& value)>;

    struct Services {
        std::shared_ptr<CoreStore> store{};
        // A fresh client for one operation under the app's key (ASCCredentialsLoader::appNameSpace);
        // may throw (missing or unreadable key).
        StoredKeyClients ascClients{};
        AIClientFactory aiClients{};
        IconLookup iconLookup{};
        UsageSink usage{};
        DesktopServices* desktop = nullptr;  // reveal; nothing when none
        // Apps whose automatic pull was started in this process.
        std::shared_ptr<std::set<std::string>> autoPulledAppIDs{};
        TaskPool& pool;
        AutoPullLimiter* limiter = nullptr;  // the shared limiter when none
        StoreChanges* changes = nullptr;     // the app's record and the builds attached to its versions
        RunningWork* runningWork = nullptr;  // where a translation says how far it got; none: nowhere
    };
    // The application's services over the data store, with the process's HTTP client and its one client
    // factory, working on `pool`; keys come from the desktop keyring.
    static Services defaultServices(std::shared_ptr<CoreStore> store, DesktopServices* desktop,
                                    std::shared_ptr<const HTTPClient> http, ASCClientFactory clients,
                                    TaskPool& pool);

    // Starts the initial load at once.
    MetadataController(ManagedApp app, Services services, QObject* parent = nullptr);
    ~MetadataController() override;

    // Requests stop of every running operation; later operations are refused. `ended` runs from the
    // event loop once no work runs. The destructor requests stop and waits.
    void stop(std::function<void()> ended) override;

    // State.
    const ManagedApp& app() const override { return app_; }
    const MetadataSnapshot& snapshot() const override { return snapshot_; }
    const std::vector<PendingChange>& pending() const override { return pending_; }
    std::size_t pendingEditsInAllContexts() const override;
    const OperationStatus& status() const override { return sessionStatus_->value(); }
    const std::shared_ptr<SessionStatus>& sessionStatus() const override { return sessionStatus_; }
    const std::optional<PullSummary>& lastSummary() const override { return lastSummary_; }
    // The selected context's sub-folders whose names are no locale codes ("de-DE copy"), as the last
    // reload found them; never locales, changed with snapshotChanged.
    const std::vector<std::string>& strayFolders() const { return strayFolders_; }
    const std::optional<ScreenshotsCatalog>& screenshotsCatalog() const override {
        return screenshotsCatalog_;
    }
    const std::optional<std::filesystem::path>& resolvedFolderURL() const override {
        return resolvedFolderURL_;
    }
    // Why the folder could not be found (the bookmark resolver's text); empty otherwise.
    const std::string& folderProblem() const { return folderProblem_; }
    bool bookmarkIsStale() const { return bookmarkIsStale_; }
    const std::optional<PlatformContext>& selectedContext() const override { return selectedContext_; }
    const std::vector<PlatformContext>& availableContexts() const override { return availableContexts_; }
    const std::optional<std::string>& preferredContextIDOnLoad() const { return preferredContextIDOnLoad_; }
    bool isBusy() const { return sessionStatus_->isBusy(); }
    bool initialLoadFinished() const { return initialLoadFinished_; }
    void whenInitialLoadEnded(QObject* context, std::function<void()> call) override;
    std::set<std::string>& autoPulledAppIDs() override { return *services_.autoPulledAppIDs; }

    // Folder and contexts.
    std::optional<MetadataFolder> metadataFolder() const;
    void reloadFromDisk() override;
    void reloadScreenshotsCatalog() override;
    void loadPersistedContexts() override;
    bool prepareMetadataFolder() override;
    void selectContext(const PlatformContext& context) override;
    void selectContext(const std::string& id) override;
    void revealMetadataFolder() override;
    void adoptListedContexts(std::vector<PlatformContext> contexts) override;
    void adoptAppStoreId(const std::optional<std::string>& id) override;
    void adoptScreenshotsCatalog(const std::string& contextId, ScreenshotsCatalog catalog) override;
    void reviseContexts(const std::function<void(PlatformContext&)>& change) override;

    struct ResolvedFolder {
        std::optional<std::filesystem::path> url;
        bool isStale = false;
        std::string problem;
    };
    static ResolvedFolder resolveFolder(const std::string& bookmark, const std::string& slug);

    // Locales.
    std::string sourceLocale() const override;
    std::vector<std::string> targetLocales() const;
    bool hasTranslationTargets() const override;
    bool sourceLocaleIsReady() const override;
    std::vector<std::string> addableLocales() const;
    void addLocale(const std::string& code);

    // Availability (MetadataAvailability over the current facts).
    MetadataFacts facts() const override;
    bool canPull() const override;
    std::optional<QString> pullDisabledReason() const override;
    bool canPush() const override;
    std::optional<QString> pushDisabledReason() const override;
    bool canExpandEnglish() const override;
    bool canTranslate() const override;
    bool canBumpVersion() const override;
    std::optional<QString> bumpDisabledReason() const override;

    // Operations. Each returns false when refused (busy, or stopped), `done` then called at once.
    bool pull(std::function<void()> done) override;
    // A change whose field changed on App Store Connect since the last pull is held back unless its id
    // is among `overwrite`.
    bool push(const std::vector<PendingChange>& changes,
              std::function<void(std::vector<PushOutcome>)> done = {},
              const std::set<std::string>& overwrite = {});
    // Takes App Store Connect's value of one changed field as a pull would (working file and shadow
    // copy), so it stops being pending; refused while busy.
    void adoptLiveValue(const PendingChange& change, const std::string& liveValue);
    void translate(bool retranslateAll) override { translate(retranslateAll, std::function<void()>{}); }
    bool translate(bool retranslateAll, std::function<void()> done);
    // One field of one locale, in the selected context's folder or the given one; `done` gets the outcome
    // or the error. `status` shows it as translating while it runs and returns to what it was.
    bool translateItem(
        const TranslationPipeline::Item& item,
        std::function<void(std::optional<TranslationPipeline::Outcome>, std::exception_ptr)> done);
    bool translateItem(
        const TranslationPipeline::Item& item, const MetadataFolder& folder,
        std::function<void(std::optional<TranslationPipeline::Outcome>, std::exception_ptr)> done);
    void ensureIconIfMissing(QObject* context, std::function<void()> done) override;
    void autoPullOncePerLaunch() override;
    bool pullUnlessEdited() override;
    bool pullAfterVersionCreated(std::function<void()> done) override;
    void readAlongPulls(PullReading reading) override { pullReading_ = std::move(reading); }

signals:
    void appChanged();
    void snapshotChanged();
    void pendingChanged();
    void statusChanged();
    void resolvedFolderURLChanged();
    void selectedContextChanged();

private:
    struct PullResult;

    // The process-wide once-per-launch set.
    static std::shared_ptr<std::set<std::string>> sharedAutoPulledAppIDs();
    static const std::vector<FieldType>& translatableFields();

    template <class T>
    void assign(T& field, T value, void (MetadataController::*changed)() = nullptr);
    void setStatus(OperationStatus status);
    void setSelectedContext(std::optional<PlatformContext> context);
    void setAvailableContexts(std::vector<PlatformContext> contexts);

    std::string nameSpace() const;
    void adoptIconURL(const std::optional<std::string>& url);
    void startInitialLoad();
    std::array<std::unique_ptr<BackgroundOperation>*, 4> runners();
    void finishInitialLoad();
    // Re-reads the app row, sets one field and saves; the copy follows the store.
    void updateApp(const std::function<void(ManagedApp&)>& change);
    void reloadApp();
    void persistContexts();
    // Applies the contexts a listing found: the selection keeps its id (taking the fresh value) or
    // becomes the first context; then the contexts file is written.
    void adoptContexts(std::vector<PlatformContext> contexts);
    void applyPullResult(PullResult result);
    enum class PullKind { manual, automatic, afterVersionCreated };
    // afterVersionCreated continues another operation's busy run; with unpushed edits it only refreshes
    // the contexts.
    bool startPull(PullKind kind, std::function<void()> done);
    void runAutomaticPull();
    // The running translation as the quit question and the next launch tell it: the targets before
    // `position` are done.
    void trackTranslation(int done, int total, const std::vector<std::string>& targets, std::size_t position);
    void endTranslationTracking();
    // One history row per outcome, all with one run id and timestamp, under the given context.
    void recordPushHistory(const std::vector<PushOutcome>& outcomes,
                           const std::optional<PlatformContext>& context);

    ManagedApp app_;
    Services services_;
    Logger logger_;
    AppStoreLookups lookups_;
    PullReading pullReading_;
    // Destroying a runner requests stop and waits; stop() drops them.
    std::unique_ptr<BackgroundOperation> operation_;
    std::unique_ptr<BackgroundOperation> loader_;
    std::unique_ptr<BackgroundOperation> iconRunner_;
    std::unique_ptr<BackgroundOperation> itemRunner_;  // translateItem
    AutoPullLimiter::Slot autoPullSlot_;               // while this app's automatic pull runs
    std::vector<std::function<void()>> iconWaiters_;
    bool stopped_ = false;
    std::optional<RunningWork::Token> translationWork_;

    MetadataSnapshot snapshot_{{}, {}};
    std::vector<std::string> strayFolders_;
    std::vector<PendingChange> pending_;
    std::shared_ptr<SessionStatus> sessionStatus_;
    std::optional<PullSummary> lastSummary_;
    std::optional<ScreenshotsCatalog> screenshotsCatalog_;
    std::optional<std::filesystem::path> resolvedFolderURL_;
    std::string folderProblem_;
    bool bookmarkIsStale_ = false;
    std::optional<PlatformContext> selectedContext_;
    std::optional<std::string> preferredContextIDOnLoad_;
    std::vector<PlatformContext> availableContexts_;

    bool initialLoadFinished_ = false;
    std::vector<std::function<void()>> initialLoadWaiters_;
};

template <class T>
void MetadataController::assign(T& field, T value, void (MetadataController::*changed)()) {
    if (field == value)
        return;
    field = std::move(value);
    if (changed)
        Q_EMIT(this->*changed)();
    Q_EMIT this->changed();
}

}  // namespace vantrel::app
