/*
 * Holds one app's metadata session: it finds the metadata folder, loads its texts and platforms on
 * a worker, and keeps the app row, the selected platform, the snapshot and the pending edits in
 * step with store and disk. The constructor starts the initial load, and callers that depend on
 * its outcome queue behind it until it ends, with or without a folder. After that, a change of
 * platform or a write to disk goes through reloadFromDisk, which reads the folder scoped to the
 * selected platform. What the session may do next is answered by gathering the current state into
 * a MetadataFacts value and passing it to the MetadataAvailability rules. Stopping asks all
 * runners to end before anything waits for them.
 */
#include "Vantrel/Metadata/MetadataController.hpp"

#include <algorithm>
#include <set>

#include <QStandardPaths>

#include "Core/AI/AnthropicCredentialsLoader.hpp"
#include "Core/AI/ClaudeError.hpp"
#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Core/Foundation/ErrorText.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Metadata/AppleLocales.hpp"
#include "Core/PublicStore/AppIconLoader.hpp"
#include "Core/Screenshots/ScreenshotsStore.hpp"
#include "Core/Stores/BookmarkResolver.hpp"
#include "Core/Stores/ContextsStore.hpp"
#include "Vantrel/Foundation/DesktopServices.hpp"
#include "Vantrel/Foundation/UsageSignals.hpp"
#include "Vantrel/Foundation/WhenWorkEnded.hpp"
#include "Vantrel/Foundation/WorkspaceIndex.hpp"
#include "Vantrel/Metadata/FieldLabel.hpp"
#include "Vantrel/Metadata/MetadataAvailability.hpp"

namespace vantrel::app {

using text::trimmedHorizontal;
using text::trimmedWhiteSpace;

namespace fs = std::filesystem;

namespace {

// Carries everything the worker read back to the completion handler in one value, so the worker
// never touches the controller's members. Without a folder only that first field is filled.
struct InitialLoad {
    MetadataController::ResolvedFolder folder;
    std::optional<MetadataSnapshot> snapshot;
    std::vector<PendingChange> pending;
    std::vector<PlatformContext> contexts;
    std::optional<std::string> selectedContextId;
};

// Built once on first use, so callers can hold the reference for the life of the process.
const std::vector<FieldType>& allFields() {
    static const std::vector<FieldType> fields(kAllFieldTypes.begin(), kAllFieldTypes.end());
    return fields;
}

}  // namespace

// MARK: - Services

MetadataController::Services MetadataController::defaultServices(std::shared_ptr<CoreStore> store,
                                                                 DesktopServices* desktop,
                                                                 std::shared_ptr<const HTTPClient> http,
                                                                 ASCClientFactory clients, TaskPool& pool) {
    Services services{.pool = pool};
    services.store = std::move(store);
    services.ascClients = storedKeyClients(std::move(clients), KeychainStore(KeychainStore::defaultService));
    // The loader is built anew for each call. The closure keeps the HTTP client by shared pointer,
    // so it may outlive this function.
    services.aiClients = [http](const std::string& nameSpace) -> std::shared_ptr<const ClaudeClientProtocol> {
        const AnthropicCredentialsLoader loader(
            std::make_shared<const KeychainStore>(KeychainStore::defaultService));
        return loader.loadClient(nameSpace, http);
    };
    // The stop token is passed through to the fetch, so a runner that is asked to stop can end the
    // lookup. No result becomes an empty optional.
    services.iconLookup = [http](const std::string& appStoreId,
                                 std::stop_token stop) -> std::optional<std::string> {
        const AppIconLoader loader(http);
        if (auto result = loader.fetchIcon(appStoreId, AppIconLoader::defaultCountries(), stop))
            return result->artworkURL;
        return std::nullopt;
    };
    // An empty parameter sends the name alone, and a value given with it is dropped.
    services.usage = [](const std::string& name, const std::string& parameter, const std::string& value) {
        if (parameter.empty())
            UsageSignals::send(name);
        else
            UsageSignals::send(name, parameter, value);
    };
    services.desktop = desktop;
    services.autoPulledAppIDs = sharedAutoPulledAppIDs();
    return services;
}

// One set for the whole process, so controllers made later for the same app see the ids that
// earlier ones recorded. Services that bring their own set stay apart from it.
std::shared_ptr<std::set<std::string>> MetadataController::sharedAutoPulledAppIDs() {
    static const auto ids = std::make_shared<std::set<std::string>>();
    return ids;
}

// MARK: - Life

MetadataController::MetadataController(ManagedApp app, Services services, QObject* parent)
    : MetadataControllerInterface(parent),
      app_(std::move(app)),
      services_(std::move(services)),
      logger_(std::string(kLogSubsystem), "MetadataController"),
      lookups_(services_.ascClients, services_.iconLookup, logger_),
      operation_(std::make_unique<BackgroundOperation>(this, services_.pool)),
      loader_(std::make_unique<BackgroundOperation>(this, services_.pool)),
      iconRunner_(std::make_unique<BackgroundOperation>(this, services_.pool)),
      itemRunner_(std::make_unique<BackgroundOperation>(this, services_.pool)),
      sessionStatus_(std::make_shared<SessionStatus>()) {
    // Each status change also raises the general signal, because busy is one of the facts behind
    // the can... answers. setStatus therefore emits nothing itself.
    connect(sessionStatus_.get(), &SessionStatus::changed, this, [this] {
        Q_EMIT statusChanged();
        Q_EMIT changed();
    });
    // A screenshot transfer changes what the guards say.
    connect(sessionStatus_.get(), &SessionStatus::transferChanged, this, &MetadataController::changed);
    // Services may leave the set and the limiter empty. Both are then filled with the shared ones
    // here, before the initial load starts.
    if (!services_.autoPulledAppIDs)
        services_.autoPulledAppIDs = sharedAutoPulledAppIDs();
    if (!services_.limiter)
        services_.limiter = &AutoPullLimiter::shared();
    connect(services_.changes, &StoreChanges::appsChanged, this, &MetadataController::reloadApp);
    // Comes last, since the load uses the app row, the lookups and the runner prepared above.
    startInitialLoad();
}

// Asks all four runners to stop before resetting the first. The waits then overlap, where stopping
// and waiting one by one would add them up.
MetadataController::~MetadataController() {
    endTranslationTracking();
    stopped_ = true;
    autoPullSlot_.release();
    for (auto* runner : runners())
        (*runner)->requestStop();
    // Destroying each runner waits for its work.
    for (auto* runner : runners())
        runner->reset();
}

// Takes the same steps as the destructor but does not reset the runners: the end of the work is
// left to whenWorkEnded, which gets a test for running work and the callback.
void MetadataController::stop(std::function<void()> ended) {
    endTranslationTracking();
    stopped_ = true;
    autoPullSlot_.release();
    for (auto* runner : runners())
        (*runner)->requestStop();
    whenWorkEnded(
        this,
        [this] {
            // The work counts as ended only when none of the four runners is running, so a single
            // slow one holds the callback back.
            const auto all = runners();
            return std::any_of(all.begin(), all.end(),
                               [](const auto* runner) { return (*runner)->isRunning(); });
        },
        std::move(ended));
}

// Hands out the addresses of the owning pointers, because the destructor resets through them. A
// new runner must be added here, or stop and the destructor will not ask it to end.
std::array<std::unique_ptr<BackgroundOperation>*, 4> MetadataController::runners() {
    return {&operation_, &loader_, &iconRunner_, &itemRunner_};
}

// Built from the app's id, the same key the store is asked with, so a new slug or display name
// leaves the stored credentials reachable.
std::string MetadataController::nameSpace() const {
    return ASCCredentialsLoader::appNameSpace(app_.id);
}

void MetadataController::setStatus(OperationStatus status) {
    sessionStatus_->set(std::move(status));
}

// Changes the value in memory only. A caller that needs matching texts, screenshots or a stored
// selection must reload and persist afterwards, as selectContext does.
void MetadataController::setSelectedContext(std::optional<PlatformContext> context) {
    assign(selectedContext_, std::move(context), &MetadataController::selectedContextChanged);
}

// Does not check that the selected platform is still in the list, so callers set the selection
// right after it.
void MetadataController::setAvailableContexts(std::vector<PlatformContext> contexts) {
    assign(availableContexts_, std::move(contexts));
}

const std::vector<FieldType>& MetadataController::translatableFields() {
    return allFields();
}

// MARK: - The app row

void MetadataController::reloadApp() {
    if (!services_.store)
        return;
    try {
        // A row that is no longer in the store leaves the held one as it was, with no signal.
        if (auto fresh = services_.store->app(app_.id)) {
            // The comparison must run before the row is moved into place. It decides only about
            // the signals: the whole row is replaced either way, so a field that views show has to
            // be listed here for them to hear of it.
            const bool changed = fresh->appStoreId != app_.appStoreId || fresh->bundleId != app_.bundleId ||
                                 fresh->iconURL != app_.iconURL || fresh->sourceLocale != app_.sourceLocale ||
                                 fresh->slug != app_.slug || fresh->displayName != app_.displayName ||
                                 fresh->metadataFolderBookmark != app_.metadataFolderBookmark ||
                                 fresh->brandVoice != app_.brandVoice ||
                                 fresh->protectedTerms != app_.protectedTerms ||
                                 fresh->glossary != app_.glossary;
            app_ = std::move(*fresh);
            if (changed) {
                Q_EMIT appChanged();
                Q_EMIT this->changed();
            }
        }
    } catch (const std::exception& error) {
        logger_.error(std::string("Could not read the app: ") + error.what());
    }
}

// Applies the change to a fresh copy of the stored row, so edits saved elsewhere since the last
// read survive. The change can run twice, once before a failing save and again in the handler, so
// it must give the same result when repeated.
void MetadataController::updateApp(const std::function<void(ManagedApp&)>& change) {
    ManagedApp updated = app_;
    try {
        if (services_.store) {
            if (auto fresh = services_.store->app(app_.id))
                updated = std::move(*fresh);
        }
        change(updated);
        if (services_.store)
            services_.store->save(updated);
    } catch (const std::exception& error) {
        // The in-memory value stays; the next write tries again.
        change(updated);
        logger_.error(std::string("Could not save the app: ") + error.what());
    }
    app_ = std::move(updated);
    Q_EMIT appChanged();
    Q_EMIT changed();
}

// MARK: - Initial load and folder

MetadataController::ResolvedFolder MetadataController::resolveFolder(const std::string& bookmark,
                                                                     const std::string& slug) {
    // A stored bookmark settles the matter: it gives a folder or a problem text, and the slug is
    // not tried. Only an app without a bookmark is looked up in the workspace index.
    if (!bookmark.empty()) {
        // An unmounted drive must not re-home an app: no folder, the bookmark stays stored.
        try {
            const auto resolved = BookmarkResolver::resolveURL(bookmark);
            return {resolved.url, resolved.isStale, {}};
        } catch (const std::exception& error) {
            return {std::nullopt, false, error.what()};
        }
    }
    // A folder found by slug is marked stale although no bookmark exists, which makes
    // prepareMetadataFolder write one the next time it runs.
    if (auto url = WorkspaceIndex::metadataFolderURL(slug, ""))
        return {std::move(url), true, {}};
    return {};
}

// Runs in up to two stages on the same runner: first the disk, then a lookup of the App Store id
// if it is missing. Bookmark and slug are copied out first, so the worker does not read the app
// row while it may change.
void MetadataController::startInitialLoad() {
    const std::string bookmark = app_.metadataFolderBookmark;
    const std::string slug = app_.slug;
    loader_->start<InitialLoad>(
        [bookmark, slug](std::stop_token, const ProgressFunction&) {
            InitialLoad load;
            load.folder = resolveFolder(bookmark, slug);
            if (!load.folder.url)
                return load;
            const MetadataFolder root(*load.folder.url);
            // Reads the root without a platform, since none is chosen yet. Once the handler below
            // has selected one, reloadFromDisk replaces these values with that platform's own.
            load.snapshot = MetadataSnapshot::read(root, std::nullopt, 120);
            load.pending = MetadataDiff::pendingChanges(root, std::nullopt, allFields());
            if (auto stored = ContextsStore(root.rootURL()).load()) {
                load.contexts = std::move(stored->contexts);
                load.selectedContextId = std::move(stored->selectedContextId);
            }
            return load;
        },
        [this](InitialLoad load) {
            assign(resolvedFolderURL_, load.folder.url, &MetadataController::resolvedFolderURLChanged);
            assign(bookmarkIsStale_, load.folder.isStale);
            assign(folderProblem_, load.folder.problem);
            if (!resolvedFolderURL_) {
                // Without a folder there is no list to find the wished platform in, so the wish is
                // dropped and the waiters are released.
                preferredContextIDOnLoad_.reset();
                finishInitialLoad();
                return;
            }
            if (load.snapshot)
                assign(snapshot_, std::move(*load.snapshot), &MetadataController::snapshotChanged);
            assign(pending_, std::move(load.pending), &MetadataController::pendingChanged);
            setAvailableContexts(load.contexts);
            // Searches the list set just above, so the order matters: asked earlier, it would look
            // through the previous list.
            auto withId = [&](const std::optional<std::string>& id) -> std::optional<PlatformContext> {
                if (!id)
                    return std::nullopt;
                for (const auto& context : availableContexts_)
                    if (context.id() == *id)
                        return context;
                return std::nullopt;
            };
            // The first match wins: the platform asked for during the load, then the stored one,
            // then the first in the list. With platforms A, B and C, B stored and C asked for, C
            // is chosen; had C not been listed, B would be.
            std::optional<PlatformContext> chosen = withId(preferredContextIDOnLoad_);
            const bool fromPreferred = chosen.has_value();
            if (!chosen)
                chosen = withId(load.selectedContextId);
            if (!chosen && !availableContexts_.empty())
                chosen = availableContexts_.front();
            preferredContextIDOnLoad_.reset();
            setSelectedContext(chosen);
            if (selectedContext_) {
                reloadFromDisk();
                reloadScreenshotsCatalog();
            }
            // Writes only when a wish overrode the stored selection. In the example of B stored
            // and C asked for, C is saved, while a wish for B would write nothing. The id can be
            // read because a met wish means a platform was chosen.
            if (fromPreferred && load.selectedContextId != chosen->id())
                persistContexts();
            // The lookup is worth starting only when the App Store id is blank and there is a
            // bundle id to search by. Otherwise the load ends here.
            if (!trimmedWhiteSpace(app_.appStoreId).empty() || trimmedWhiteSpace(app_.bundleId).empty()) {
                finishInitialLoad();
                return;
            }
            // Copies for the worker, as the members may change on this side while the lookup runs.
            const ManagedApp app = app_;
            const AppStoreLookups lookups = lookups_;
            loader_->start<std::optional<std::string>>(
                [app, lookups](std::stop_token stop, const ProgressFunction&) {
                    return lookups.appStoreId(app, stop);
                },
                [this](std::optional<std::string> found) {
                    // The id is adopted before the load is declared finished, so the waiters
                    // already see it. A failed lookup also finishes the load, or they would wait
                    // for good.
                    adoptAppStoreId(found);
                    finishInitialLoad();
                },
                [this](std::exception_ptr) { finishInitialLoad(); });
        },
        [this](std::exception_ptr error) {
            logger_.error("Initial load failed: " + BackgroundOperation::describe(error).toStdString());
            finishInitialLoad();
        });
}

// Sets the flag before calling anyone and takes the list out first. A waiter that registers
// another call then has it run at once, instead of growing the list during the loop.
void MetadataController::finishInitialLoad() {
    initialLoadFinished_ = true;
    auto waiters = std::move(initialLoadWaiters_);
    initialLoadWaiters_.clear();
    for (auto& waiter : waiters)
        waiter();
}

// After the load the call runs at once, inside this function; before that it is queued. Callers
// must cope with both.
void MetadataController::whenInitialLoadEnded(QObject* context, std::function<void()> call) {
    if (!call)
        return;
    if (initialLoadFinished_) {
        call();
        return;
    }
    // A guard is empty both when no context was given and when the context has been destroyed. The
    // separate flag tells the two apart: without a context the call always runs, with a destroyed
    // one it is dropped.
    const QPointer<QObject> guard(context);
    const bool guarded = context != nullptr;
    initialLoadWaiters_.push_back([guard, guarded, call = std::move(call)] {
        if (!guarded || guard)
            call();
    });
}

// Fills a blank id and never replaces one. The test is repeated on the fresh row inside the
// change, so an id stored during the lookup is kept.
void MetadataController::adoptAppStoreId(const std::optional<std::string>& id) {
    if (!id || !trimmedWhiteSpace(app_.appStoreId).empty() || id->empty())
        return;
    updateApp([&](ManagedApp& app) {
        if (trimmedWhiteSpace(app.appStoreId).empty())
            app.appStoreId = *id;
    });
}

// Replaces an existing address, unlike the App Store id above. An equal one returns early and
// spares a save and its signals.
void MetadataController::adoptIconURL(const std::optional<std::string>& url) {
    if (!url || url->empty() || *url == app_.iconURL)
        return;
    updateApp([&](ManagedApp& app) { app.iconURL = *url; });
}

// The folder that reads and writes go to: the selected platform's part of the root, or the root
// itself without a selection. The selection must therefore be set before anything is reloaded.
std::optional<MetadataFolder> MetadataController::metadataFolder() const {
    if (!resolvedFolderURL_)
        return std::nullopt;
    const MetadataFolder root(*resolvedFolderURL_);
    if (selectedContext_)
        return root.scoped(*selectedContext_);
    return root;
}

// Reads on the calling thread, and takes stray folders, snapshot and pending edits from the same
// folder value, so all three describe one platform. Without a folder they are emptied, so nothing
// of an earlier one stays on show.
void MetadataController::reloadFromDisk() {
    const auto folder = metadataFolder();
    if (!folder) {
        assign(strayFolders_, std::vector<std::string>{}, &MetadataController::snapshotChanged);
        assign(snapshot_, MetadataSnapshot({}, {}), &MetadataController::snapshotChanged);
        assign(pending_, std::vector<PendingChange>{}, &MetadataController::pendingChanged);
        return;
    }
    assign(strayFolders_, folder->strayFolderNames(), &MetadataController::snapshotChanged);
    assign(snapshot_, MetadataSnapshot::read(*folder, std::nullopt, 120),
           &MetadataController::snapshotChanged);
    assign(pending_, MetadataDiff::pendingChanges(*folder, std::nullopt, allFields()),
           &MetadataController::pendingChanged);
}

// Needs both folder and platform. If either is missing the catalog is cleared, so the screenshots
// of another platform do not linger.
void MetadataController::reloadScreenshotsCatalog() {
    std::optional<ScreenshotsCatalog> catalog;
    if (resolvedFolderURL_ && selectedContext_)
        catalog = ScreenshotsStore(MetadataFolder(*resolvedFolderURL_), *selectedContext_).loadCatalog();
    assign(screenshotsCatalog_, std::move(catalog));
}

// Not announced: this session already shows what it wrote, and the workspace index reads the file at
// its next rebuild; only the review check announces its writes (see StoreChanges).
void MetadataController::persistContexts() {
    if (!resolvedFolderURL_)
        return;
    try {
        ContextsStore(*resolvedFolderURL_)
            .save(availableContexts_,
                  selectedContext_ ? std::optional(selectedContext_->id()) : std::nullopt);
    } catch (const std::exception&) {
        // The selection stands in memory; the next write tries again.
    }
}

// Takes list and selection from the stored file, and the first platform if the stored id is absent
// or not listed. With no stored file the current state stays.
void MetadataController::loadPersistedContexts() {
    if (!resolvedFolderURL_)
        return;
    auto stored = ContextsStore(*resolvedFolderURL_).load();
    if (!stored)
        return;
    std::optional<PlatformContext> chosen;
    for (const auto& context : stored->contexts) {
        if (stored->selectedContextId && context.id() == *stored->selectedContextId) {
            chosen = context;
            break;
        }
    }
    // Copied before the list is moved away below, when its front would no longer be there to read.
    if (!chosen && !stored->contexts.empty())
        chosen = stored->contexts.front();
    setAvailableContexts(std::move(stored->contexts));
    setSelectedContext(chosen);
    if (selectedContext_) {
        reloadFromDisk();
        reloadScreenshotsCatalog();
    }
}

// To be called before writing. True means the folder exists; a bookmark that could not be made
// does not turn that into a failure.
bool MetadataController::prepareMetadataFolder() {
    if (!resolvedFolderURL_)
        return false;
    try {
        files::createFolders(*resolvedFolderURL_);
    } catch (const std::exception& error) {
        logger_.error("Could not create metadata folder " + resolvedFolderURL_->string() + ": " +
                      error.what());
        return false;
    }
    if (!bookmarkIsStale_)
        return true;
    std::string bookmark;
    try {
        bookmark = BookmarkResolver::makeBookmark(*resolvedFolderURL_);
    } catch (const std::exception&) {
        return true;  // the flag stays, so the next call tries again
    }
    // The bookmark goes into the stored row first and the flag is cleared after it, so later calls
    // return early.
    updateApp([&](ManagedApp& app) { app.metadataFolderBookmark = bookmark; });
    assign(bookmarkIsStale_, false);
    logger_.notice("Wrote fresh bookmark for " + app_.slug + " → " + resolvedFolderURL_->string());
    return true;
}

// The id alone decides whether this is a change, so a newer value of the same platform is not
// taken over here; adoptListedContexts sets that directly. The selection comes first because both
// reloads depend on it.
void MetadataController::selectContext(const PlatformContext& context) {
    if (selectedContext_ && selectedContext_->id() == context.id())
        return;
    setSelectedContext(context);
    reloadFromDisk();
    reloadScreenshotsCatalog();
    persistContexts();
    Q_EMIT selectedVersionStale(true);
}

void MetadataController::selectContext(const std::string& id) {
    for (const auto& context : availableContexts_) {
        if (context.id() == id) {
            // A copy, because the loop variable refers into the list, and listeners to the signals
            // raised by the selection may replace that list.
            const PlatformContext chosen = context;
            selectContext(chosen);
            return;
        }
    }
    // An id not listed yet is kept as a wish, which the initial load honours when it sets the
    // selection.
    preferredContextIDOnLoad_ = id;
}

void MetadataController::revealMetadataFolder() {
    if (resolvedFolderURL_ && services_.desktop)
        services_.desktop->showInFileManager(QString::fromStdString(resolvedFolderURL_->string()));
}

// An empty list clears list and selection in memory and leaves the stored file alone. Otherwise
// the selection stays on the same id but takes the newly listed value, so a new version number
// arrives with it.
void MetadataController::adoptListedContexts(std::vector<PlatformContext> contexts) {
    if (contexts.empty()) {
        setAvailableContexts({});
        setSelectedContext(std::nullopt);
        return;
    }
    std::optional<PlatformContext> kept;
    if (selectedContext_)
        for (const auto& context : contexts)
            if (context.id() == selectedContext_->id())
                kept = context;
    setAvailableContexts(contexts);
    if (kept) {
        setSelectedContext(kept);
        persistContexts();
    } else {
        // A selection that changes reloads what depends on it.
        selectContext(contexts.front());
    }
}

// The selected platform is a copy of its own, not a reference into the list, so the change is
// applied to both. It must treat equal values alike, or the two drift apart. If nothing differs
// afterwards, no write follows.
void MetadataController::reviseContexts(const std::function<void(PlatformContext&)>& change) {
    std::vector<PlatformContext> contexts = availableContexts_;
    std::optional<PlatformContext> selected = selectedContext_;
    for (auto& context : contexts)
        change(context);
    if (selected)
        change(*selected);
    if (contexts == availableContexts_ && selected == selectedContext_)
        return;
    setAvailableContexts(std::move(contexts));
    setSelectedContext(std::move(selected));
    persistContexts();
}

// The catalog may belong to a platform that is no longer selected when it arrives. It is then
// discarded, and the selected platform's own is read from disk.
void MetadataController::adoptScreenshotsCatalog(const std::string& contextId, ScreenshotsCatalog catalog) {
    if (selectedContext_ && selectedContext_->id() == contextId)
        assign(screenshotsCatalog_, std::optional(std::move(catalog)));
    else
        reloadScreenshotsCatalog();
}

// Sets list and selection and stores them, but does not reload texts or screenshots, even when the
// selection falls back to the first platform.
void MetadataController::adoptContexts(std::vector<PlatformContext> contexts) {
    std::optional<PlatformContext> chosen;
    if (selectedContext_) {
        // The fresh value: a kept stale one would push to the old version.
        for (const auto& context : contexts)
            if (context.id() == selectedContext_->id())
                chosen = context;
    }
    if (!chosen && !contexts.empty())
        chosen = contexts.front();
    setAvailableContexts(std::move(contexts));
    setSelectedContext(chosen);
    persistContexts();
}

// MARK: - Locales

std::string MetadataController::sourceLocale() const {
    const std::string trimmed = trimmedHorizontal(app_.sourceLocale);
    return trimmed.empty() ? std::string(AppleLocales::defaultSource) : trimmed;
}

// Reads the folder on each call, so locales added on disk show up at once. With en-US, de-DE and
// fr-FR present and en-US as source, the result is de-DE and fr-FR.
std::vector<std::string> MetadataController::targetLocales() const {
    const auto folder = metadataFolder();
    if (!folder)
        return {};
    std::vector<std::string> codes = folder->existingLocaleCodes();
    const std::string source = sourceLocale();
    std::erase(codes, source);
    return codes;
}

// The cheap tests come first, so the folder is not read while the session is busy or has none.
bool MetadataController::hasTranslationTargets() const {
    return !isBusy() && resolvedFolderURL_ && !targetLocales().empty();
}

// One filled field of the four is enough. Text over its limit counts too, since it can still serve
// as a source. The answer comes from the last snapshot, not from the disk.
bool MetadataController::sourceLocaleIsReady() const {
    const std::string source = sourceLocale();
    for (const FieldType field :
         {FieldType::description, FieldType::promotionalText, FieldType::releaseNotes, FieldType::keywords}) {
        const auto status = snapshot_.cell(source, field).status;
        if (status == MetadataSnapshot::CellStatus::ok || status == MetadataSnapshot::CellStatus::overLimit)
            return true;
    }
    return false;
}

std::vector<std::string> MetadataController::addableLocales() const {
    std::vector<std::string> codes;
    const auto& held = snapshot_.locales();
    for (const auto code : AppleLocales::all)
        if (std::find(held.begin(), held.end(), code) == held.end())
            codes.emplace_back(code);
    return codes;
}

void MetadataController::addLocale(const std::string& code) {
    if (isBusy())
        return;
    const auto folder = metadataFolder();
    if (!folder) {
        setStatus(OperationStatus::failedWith("Metadata folder unavailable."));
        return;
    }
    const std::string trimmed = trimmedWhiteSpace(code);
    if (trimmed.empty())
        return;
    try {
        folder->ensureLocale(trimmed);
    } catch (const std::exception& error) {
        logger_.error(std::string("Add locale failed: ") + error.what());
        setStatus(
            OperationStatus::failedWith(std::string("Could not create locale folder: ") + error.what()));
        return;
    }
    // Reloads before reporting, so the new locale is already in the snapshot when the status
    // signal reaches the views.
    reloadFromDisk();
    setStatus(OperationStatus::completedWith("Added " + trimmed + ". Run Translate Missing to fill it in."));
}

void MetadataController::adoptLiveValue(const PendingChange& change, const std::string& liveValue) {
    if (isBusy())
        return;
    const auto folder = metadataFolder();
    if (!folder) {
        setStatus(OperationStatus::failedWith("Metadata folder unavailable."));
        return;
    }
    try {
        // The text and its shadow get the same value, so the field no longer differs from what is
        // recorded for it, and the reload below rebuilds the pending list on that basis.
        folder->write(liveValue, change.locale(), change.field());
        folder->writeShadow(liveValue, change.locale(), change.field());
    } catch (const std::exception& error) {
        logger_.error("Couldn't take the live value of " + change.id() + ": " + error.what());
        setStatus(OperationStatus::failedWith(std::string("Could not write the field: ") + error.what()));
        return;
    }
    reloadFromDisk();
    setStatus(OperationStatus::completedWith("Pulled " + change.locale() + " · " +
                                             fieldLabel(change.field()).toStdString() +
                                             " from App Store Connect."));
}

// MARK: - Availability

MetadataFacts MetadataController::facts() const {
    // Gathered anew for each question, so no answer rests on old state. The snapshot is passed by
    // pointer, so the value must be used at once and not kept beyond the controller.
    MetadataFacts facts;
    facts.busy = isBusy();
    // During a screenshot pull the session is busy but not busy for a pull, which gives true. When
    // idle the first half is false, and so is the result.
    facts.busyOnlyPullingScreenshots = facts.busy && !sessionStatus_->isBusyForPull();
    facts.hasFolder = resolvedFolderURL_.has_value();
    facts.folderProblem = folderProblem_;
    facts.appStoreId = app_.appStoreId;
    facts.bundleId = app_.bundleId;
    facts.selected = selectedContext_;
    facts.contexts = availableContexts_;
    facts.pendingCount = pending_.size();
    facts.snapshot = &snapshot_;
    facts.sourceLocale = sourceLocale();
    return facts;
}

namespace {
// Keeps an absent reason absent instead of turning it into an empty text, so views can tell that
// there is nothing to explain.
std::optional<QString> qt(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    return QString::fromStdString(*text);
}
}  // namespace

bool MetadataController::canPull() const {
    return MetadataAvailability::canPull(facts());
}
std::optional<QString> MetadataController::pullDisabledReason() const {
    return qt(MetadataAvailability::pullDisabledReason(facts()));
}
bool MetadataController::canPush() const {
    return MetadataAvailability::canPush(facts());
}
std::optional<QString> MetadataController::pushDisabledReason() const {
    return qt(MetadataAvailability::pushDisabledReason(facts()));
}
bool MetadataController::canExpandEnglish() const {
    return MetadataAvailability::canExpandEnglish(facts());
}
bool MetadataController::canTranslate() const {
    return MetadataAvailability::canTranslate(facts());
}
bool MetadataController::canBumpVersion() const {
    return MetadataAvailability::canBumpVersion(facts());
}
std::optional<QString> MetadataController::bumpDisabledReason() const {
    return qt(MetadataAvailability::bumpDisabledReason(facts()));
}

}  // namespace vantrel::app
