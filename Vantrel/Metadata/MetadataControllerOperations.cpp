// The metadata controller's operations that reach App Store Connect or the AI service: pull, push,
// translation, the icon and the automatic pull.
#include <algorithm>
#include <atomic>
#include <map>
#include <set>

#include "Core/AI/ClaudeError.hpp"
#include "Core/AI/KestrioConfig.hpp"
#include "Core/AI/PromptBuilder.hpp"
#include "Core/AI/TranslationCache.hpp"
#include "Core/AI/TranslationCost.hpp"
#include "Core/Foundation/ErrorText.hpp"
#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/Paths.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Metadata/PushHistoryEntry.hpp"
#include "Vantrel/Foundation/UsageSignals.hpp"
#include "Vantrel/Metadata/MetadataController.hpp"

#include <atomic>
#include "Vantrel/Metadata/MetadataStatusTexts.hpp"
#include "Vantrel/Metadata/PlatformContexts.hpp"

namespace vantrel::app {

using text::trimmedWhiteSpace;
using namespace MetadataStatusTexts;

// Each operation here follows one path: it checks for refusal on the GUI thread, sets a busy
// status, copies what the work needs into a worker lambda, and applies the result in a callback
// that sets the closing status. The pull's variants share one start routine and hand their
// findings back in this struct, so the worker never writes the controller's members. Pull, push
// and the full translation share one runner, while the icon lookup and the single-field
// translation have their own. Completions also run on early exits, so a caller can wait on them
// without looking at the return value.
struct MetadataController::PullResult {
    std::optional<std::string> appStoreId;
    bool noVersions = false;
    // Holds one summary for each context pulled, so that whichever context is selected when the
    // result arrives can find its own.
    std::map<std::string, PullSummary> summaries;  // by context id
    int contexts = 0;
    // A set, because contexts share locales: en-US and de-DE in one context plus en-US in another
    // count as 2 locales, while `fields` simply adds up.
    std::set<std::string> locales;
    int fields = 0;
    std::vector<std::string> warnings;  // of every context, in order
    std::optional<std::string> iconURL;
    // The context `reading` was made for. It is compared with the selection when the result is
    // applied, as the user may have moved on during the pull.
    std::optional<PlatformContext> readContext;
    std::function<void()> reading;  // applies what the pull's reading found
    // Set when the pull ended early. The App Store ID found before that is still filled in and
    // gets adopted.
    std::optional<std::string> error;
    bool contextsOnly = false;  // the texts were left as they are
};

namespace {

// Builds a fresh pipeline for one run, bound to one folder. The translation cache sits on the data
// store, so it can serve texts across runs although the pipeline itself is short-lived.
TranslationPipeline makePipeline(std::shared_ptr<const ClaudeClientProtocol> client,
                                 const std::shared_ptr<CoreStore>& store, const MetadataFolder& folder) {
    return TranslationPipeline(std::move(client), std::make_shared<const TranslationCache>(store), folder,
                               std::string(KestrioConfig::defaultModel), PromptBuilder(), 1024);
}

// An error as a pull or a translation run shows it: a file by its place in the metadata folder
// ("ios/next/fr-FR/name.txt") or from "~", never by a full path that spells out the user's home.
std::string shownError(const std::exception_ptr& error, const MetadataFolder& folder,
                       std::string_view fallback = "") {
    // Rethrowing is the way to look at the type inside an exception_ptr. A file error returns from
    // its handler; another type, or a null pointer, falls through to the general description
    // below.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const files::FileError& fileError) {
        // The comparison is purely lexical and touches no disk. A path outside the folder comes
        // out starting with "..", and one that cannot be related at all comes out empty; both are
        // then shown from the home abbreviation instead.
        const auto inside = fileError.path().lexically_relative(folder.rootURL());
        const bool isInside = !inside.empty() && *inside.begin() != "..";
        return (isInside ? inside.string() : paths::abbreviatingHome(fileError.path())) + ": " +
               fileError.reason();
    } catch (...) {
    }
    return errorDescription(error, fallback);
}

// Copies the app's wording rules into a value the worker can own, so a re-read of the app row
// during a run does not change the rules halfway through.
TranslationPipeline::BrandContext brandOf(const ManagedApp& app) {
    TranslationPipeline::BrandContext brand;
    brand.brandVoice = app.brandVoice;
    brand.protectedTerms = app.protectedTerms;
    brand.glossary = app.glossary;
    return brand;
}

}  // namespace

// MARK: - Icon

void MetadataController::ensureIconIfMissing(QObject* context, std::function<void()> done) {
    const QPointer<QObject> guard(context);
    // A QPointer reads null both for a context that was never given and for one destroyed since.
    // This flag keeps the two apart: without a context the completion runs, after a destroyed one
    // it is dropped.
    const bool guarded = context != nullptr;
    auto call = [guard, guarded, done = std::move(done)] {
        if (done && (!guarded || guard))
            done();
    };
    // With an icon already known, or after stop, there is nothing to look up, so the completion
    // runs before this method returns.
    if (!app_.iconURL.empty() || stopped_) {
        call();
        return;
    }
    // Callers queue up before the running check, so a second call during a lookup joins it and is
    // answered by the same `finish` instead of starting another.
    iconWaiters_.push_back(std::move(call));
    if (iconRunner_->isRunning())
        return;
    const ManagedApp app = app_;
    const AppStoreLookups lookups = lookups_;
    struct Found {
        std::optional<std::string> appStoreId;
        std::optional<std::string> iconURL;
    };
    const auto finish = [this] {
        // The list is moved out before the first waiter runs, because a waiter may call
        // ensureIconIfMissing again and add to iconWaiters_, which would invalidate the loop over
        // it.
        auto waiters = std::move(iconWaiters_);
        iconWaiters_.clear();
        for (auto& waiter : waiters)
            waiter();
    };
    iconRunner_->start<Found>(
        [app, lookups](std::stop_token stop, const ProgressFunction&) {
            Found found;
            // The icon is looked up by App Store ID, so without an ID the second request is
            // skipped and both results stay empty.
            found.appStoreId = lookups.appStoreId(app, stop);
            if (found.appStoreId)
                found.iconURL = lookups.iconURL(*found.appStoreId, stop);
            return found;
        },
        [this, finish](Found found) {
            // Both values are adopted before the waiters run, so a waiter that reads app() sees
            // the new icon address.
            adoptAppStoreId(found.appStoreId);
            adoptIconURL(found.iconURL);
            finish();
        },
        [finish](std::exception_ptr) { finish(); });
}

// MARK: - Pull

std::size_t MetadataController::pendingEditsInAllContexts() const {
    // Counts by comparing the folders on disk at the time of the call, not from pending_, which
    // covers the selected context alone. Two edits under one context and one under another give 3.
    if (!resolvedFolderURL_)
        return 0;
    const MetadataFolder root(*resolvedFolderURL_);
    // Without known contexts the texts lie directly in the root folder, so that one is compared
    // instead.
    if (availableContexts_.empty())
        return MetadataDiff::pendingChanges(root, std::nullopt, translatableFields()).size();
    std::size_t count = 0;
    for (const auto& context : availableContexts_)
        count +=
            MetadataDiff::pendingChanges(root.scoped(context), std::nullopt, translatableFields()).size();
    return count;
}

// The manual pull does not ask about unpushed edits itself. A caller that wants to warn the user
// reads pendingEditsInAllContexts() first.
bool MetadataController::pull(std::function<void()> done) {
    return startPull(PullKind::manual, std::move(done));
}

// False means refused by stop or a busy status. True means the call was accepted, even when it
// ended at once with a failed or completed status; in both early cases `done` has already run by
// the time this returns.
bool MetadataController::startPull(PullKind kind, std::function<void()> done) {
    // Holds `done` by reference, which is fine for the early exits in this call. The callbacks
    // that run later capture their own copy.
    const auto finish = [&done] {
        if (done)
            done();
    };
    // A pull after a version was created passes the busy test because the operation that created
    // the version still holds the status. Being stopped refuses that kind too.
    if (stopped_ || (sessionStatus_->isBusyForPull() && kind != PullKind::afterVersionCreated)) {
        finish();
        return false;
    }
    // Runs before the folder test because it creates the folder and renews a stale bookmark.
    prepareMetadataFolder();
    if (!resolvedFolderURL_) {
        setStatus(OperationStatus::failedWith("Metadata folder unavailable."));
        finish();
        return true;
    }
    if (kind == PullKind::automatic) {
        // An automatic pull never replaces what the user has not pushed yet.
        if (const auto edits = pendingEditsInAllContexts(); edits > 0) {
            setStatus(OperationStatus::completedWith(automaticPullSkippedMessage(edits)));
            finish();
            return true;
        }
    }
    // After a new version the contexts must be fresh, but unpushed edits are not replaced without a
    // question.
    const bool contextsOnly = kind == PullKind::afterVersionCreated && pendingEditsInAllContexts() > 0;
    // Busy before the App Store ID lookup, so no second pull can start meanwhile.
    setStatus(OperationStatus::pulling("Discovering versions on App Store Connect…"));

    // From here on the worker gets copies. It must not read members, since the GUI thread may
    // change them while it runs.
    const ManagedApp app = app_;
    const auto clients = services_.ascClients;
    const AppStoreLookups lookups = lookups_;
    const PullReading reading = pullReading_;
    const std::string ns = nameSpace();
    const Logger logger = logger_;
    const MetadataFolder root(*resolvedFolderURL_);
    // The selection as it was at the start. The worker uses it to predict which context will be
    // selected, while the result is checked against the real selection later.
    const std::optional<std::string> selectedId =
        selectedContext_ ? std::optional(selectedContext_->id()) : std::nullopt;
    const QPointer<MetadataController> self(this);
    const QPointer<QObject> receiver(this);

    operation_->start<PullResult>(
        [=](std::stop_token stop, const ProgressFunction& progress) {
            PullResult result;
            try {
                // The lookup gets the whole app row, not just its ID, and may find an ID the row
                // lacks; applyPullResult then stores it.
                result.appStoreId = lookups.appStoreId(app, stop);
                if (!result.appStoreId) {
                    result.error = "App Store ID is empty.";
                    return result;
                }
                // The client is created on the worker and inside the try block, so a missing or
                // unreadable key ends as an ordinary pull error.
                const auto client = clients(ns);
                const auto contexts =
                    makeContexts(client->getRecentAppStoreVersions(*result.appStoreId, stop));
                // An empty listing is a result of its own, not an error: it clears the contexts
                // and the selection when applied.
                if (contexts.empty()) {
                    result.noVersions = true;
                    return result;
                }
                // Hands the contexts to the GUI thread before any text is pulled, so they show
                // while the slower text requests run. The guarded pointer covers a controller
                // destroyed before the call is delivered.
                BackgroundOperation::deliverTo(receiver, [self, contexts] {
                    if (self)
                        self->adoptContexts(contexts);
                });
                result.contexts = static_cast<int>(contexts.size());
                if (contextsOnly) {
                    result.contextsOnly = true;
                    return result;
                }
                for (std::size_t index = 0; index < contexts.size(); ++index) {
                    const auto& context = contexts[index];
                    // Reports the contexts finished so far, so with three contexts the steps read
                    // 0, 1 and 2 of 3; the closing status replaces the last one.
                    progress(static_cast<int>(index), static_cast<int>(contexts.size()),
                             context.shortBadge() + " · v" + context.versionString + "…");
                    // Each context has its own sub-folder. When a later context fails, the files
                    // of the earlier ones stay written.
                    const MetadataStore store(root.scoped(context));
                    auto summary = store.pull(*client, *result.appStoreId, context, stop);
                    result.locales.insert(summary.locales.begin(), summary.locales.end());
                    result.fields += summary.writtenFields;
                    result.warnings.insert(result.warnings.end(), summary.warnings.begin(),
                                           summary.warnings.end());
                    // Comes last in the loop because it moves the summary away; its locales,
                    // fields and warnings must have been read by then.
                    result.summaries.emplace(context.id(), std::move(summary));
                }
                result.iconURL = lookups.iconURL(*result.appStoreId, stop);
                if (reading) {
                    // Of the context the selection lands on.
                    PlatformContext target = contexts.front();
                    // Starts from the first context and replaces it when the former selection is
                    // still listed, the same rule adoptContexts uses for the selection.
                    for (const auto& context : contexts)
                        if (selectedId && context.id() == *selectedId)
                            target = context;
                    result.readContext = target;
                    result.reading = reading(*client, *result.appStoreId, target, stop);
                }
            } catch (...) {
                // Caught here instead of being left to the runner's error callback, so that the
                // result still carries the App Store ID found so far and file paths can be shown
                // relative to the metadata root.
                result.error = shownError(std::current_exception(), root, "Pull failed");
                logger.error("Pull failed: " + *result.error);
            }
            return result;
        },
        [this, done](PullResult result) {
            applyPullResult(std::move(result));
            if (done)
                done();
        },
        [this, done](std::exception_ptr error) {
            // Reached when the work itself ended with an exception. The folder is re-read here as
            // well, since files may have been written before that.
            setStatus(OperationStatus::failedWith(errorDescription(error, "Pull failed")));
            reloadFromDisk();
            if (done)
                done();
        },
        [this](int completed, int total, const std::string& message) {
            setStatus(OperationStatus::pulling(message, completed, total));
        });
    return true;
}

void MetadataController::applyPullResult(PullResult result) {
    // Comes before the error check, so an ID that was found is kept even when the rest of the pull
    // failed.
    adoptAppStoreId(result.appStoreId);
    if (result.error) {
        // What the contexts pulled before the failure wrote shows at once.
        reloadFromDisk();
        setStatus(OperationStatus::failedWith(*result.error));
        return;
    }
    if (result.noVersions) {
        setAvailableContexts({});
        setSelectedContext(std::nullopt);
        reloadFromDisk();
        setStatus(OperationStatus::noticeWith("No versions found on App Store Connect."));
        return;
    }
    if (result.contextsOnly) {
        reloadFromDisk();
        // No reading was made in this case, so its owner is told to fetch again. False says that
        // the selection did not move.
        Q_EMIT selectedVersionStale(false);
        setStatus(OperationStatus::completedWith("Refreshed " + std::to_string(result.contexts) +
                                                 " contexts; the texts were not pulled."));
        return;
    }
    // If the selection now names a context that was not part of this pull, the last summary stays
    // as it was.
    if (selectedContext_) {
        if (const auto found = result.summaries.find(selectedContext_->id()); found != result.summaries.end())
            assign(lastSummary_, std::optional(found->second));
    }
    reloadFromDisk();
    adoptIconURL(result.iconURL);
    // The reading is applied when the whole context value matches, not merely its id. After a
    // change of selection, or of the context's details, the signal asks for a new read instead.
    if (result.reading && selectedContext_ && result.readContext == selectedContext_)
        result.reading();
    else
        Q_EMIT selectedVersionStale(false);
    setStatus(OperationStatus::completedWith(
        pullSummaryMessage(result.contexts, result.locales.size(), result.fields, result.warnings)));
    if (services_.usage)
        services_.usage(UsageSignals::metadataPulledName, "", "");
}

// MARK: - Automatic pull

void MetadataController::autoPullOncePerLaunch() {
    // The mark is set before the initial load has ended, so a second call meanwhile does not queue
    // a second pull. A pull that is refused or fails takes the mark away again.
    auto& pulled = *services_.autoPulledAppIDs;
    if (pulled.count(app_.id) || stopped_)
        return;
    pulled.insert(app_.id);
    whenInitialLoadEnded(this, [this] { runAutomaticPull(); });
}

void MetadataController::runAutomaticPull() {
    // The grant may come long after the request, so the guards are evaluated inside the callback
    // and not before asking for a slot.
    services_.limiter->acquire(this, [this](AutoPullLimiter::Slot granted) {
        // Held by the controller, so the slot goes back on this thread (here, in stop or on destruction)
        // and the next app's pull starts there, never on a worker.
        autoPullSlot_ = std::move(granted);
        const QPointer<MetadataController> self(this);
        // Runs however the pull ends, including when startPull ends it at once. A failed status
        // removes the mark so that a later visit tries again; a pull skipped because of unpushed
        // edits counts as completed and keeps it.
        const auto afterPull = [self] {
            if (!self)
                return;
            self->autoPullSlot_.release();
            if (self->status().kind == OperationStatus::Kind::failed)
                self->services_.autoPulledAppIDs->erase(self->app_.id);
            Q_EMIT self->selectedVersionStale(false);
        };
        if (canPull() && startPull(PullKind::automatic, afterPull))
            return;
        // Refused: nothing was pulled, so the app stays unmarked and a later visit pulls it.
        services_.autoPulledAppIDs->erase(app_.id);
        // When startPull refused, it has already run afterPull and the slot is gone. When
        // canPull() said no, startPull was never called and the slot is still held, so it must be
        // given back here or the next app would keep waiting.
        if (autoPullSlot_.held())
            afterPull();
    });
}

bool MetadataController::pullUnlessEdited() {
    return startPull(PullKind::automatic, {});
}

bool MetadataController::pullAfterVersionCreated(std::function<void()> done) {
    return startPull(PullKind::afterVersionCreated, std::move(done));
}

// MARK: - Push

bool MetadataController::push(const std::vector<PendingChange>& changes,
                              std::function<void(std::vector<PushOutcome>)> done,
                              const std::set<std::string>& overwrite) {
    // The early exits hand back an empty list, so a caller can tell that no change was sent.
    const auto finish = [&done](std::vector<PushOutcome> outcomes = {}) {
        if (done)
            done(std::move(outcomes));
    };
    // Uses the full busy test, unlike the pull: a running screenshot pull refuses a push too.
    if (stopped_ || isBusy()) {
        finish();
        return false;
    }
    prepareMetadataFolder();
    const auto folder = metadataFolder();
    if (!folder) {
        setStatus(OperationStatus::failedWith("Metadata folder unavailable."));
        finish();
        return true;
    }
    // Trimmed first, so an ID made of blanks alone is treated as missing and not sent.
    const std::string appStoreId = trimmedWhiteSpace(app_.appStoreId);
    if (appStoreId.empty()) {
        setStatus(OperationStatus::failedWith("App Store ID is empty."));
        finish();
        return true;
    }
    if (changes.empty()) {
        setStatus(OperationStatus::completedWith("Nothing selected to push."));
        finish();
        return true;
    }
    const int total = static_cast<int>(changes.size());
    setStatus(OperationStatus::pushing(0, total, "Resolving ASC IDs…"));
    if (!selectedContext_) {
        setStatus(OperationStatus::failedWith("No context selected — click Pull first."));
        finish();
        return true;
    }
    // The push keeps the context it started with, for its requests and its history rows.
    const PlatformContext context = *selectedContext_;
    // A locked version is turned down before any request, with its own lock reason when it has
    // one, else a general read-only text.
    if (!context.isEditable()) {
        auto reason = context.lockReason();
        if (!reason)
            reason = context.shortBadge() + " is read-only.";
        setStatus(OperationStatus::failedWith(*reason));
        finish();
        return true;
    }
    const auto clients = services_.ascClients;
    const std::string ns = nameSpace();
    const std::string source = sourceLocale();
    operation_->start<std::vector<PushOutcome>>(
        [=](std::stop_token stop, const ProgressFunction& progress) {
            const auto client = clients(ns);
            const MetadataStore store(*folder);
            // The store reports each outcome through this callback while the call blocks, which is
            // why `progress` can be captured by reference.
            return store.push(
                *client, appStoreId, changes, context, source, overwrite,
                [&progress](std::size_t completed, std::size_t all, const PushOutcome& outcome) {
                    progress(static_cast<int>(completed), static_cast<int>(all),
                             pushProgressMessage(outcome));
                },
                stop);
        },
        [this, context, done](std::vector<PushOutcome> outcomes) {
            recordPushHistory(outcomes, context);
            reloadFromDisk();
            const auto message = pushResultMessage(outcomes);
            // One failed change makes the whole status failed, even if 4 of 5 went through; the
            // message is built from the individual outcomes.
            const bool allPushed = std::all_of(outcomes.begin(), outcomes.end(),
                                               [](const PushOutcome& outcome) { return outcome.success; });
            setStatus(allPushed ? OperationStatus::completedWith(message)
                                : OperationStatus::failedWith(message));
            if (!outcomes.empty() && services_.usage)
                services_.usage("Push.completed", "fields", std::to_string(outcomes.size()));
            if (done)
                done(std::move(outcomes));
        },
        [this, done](std::exception_ptr error) {
            const auto message = errorDescription(error, "Push failed.");
            logger_.error("Push failed: " + message);
            setStatus(OperationStatus::failedWith(message));
            if (done)
                done({});
        },
        [this](int completed, int total, const std::string& message) {
            setStatus(OperationStatus::pushing(completed, total, message));
        });
    return true;
}

void MetadataController::recordPushHistory(const std::vector<PushOutcome>& outcomes,
                                           const std::optional<PlatformContext>& context) {
    // History needs the data store. Without one the push still counts and merely leaves no rows.
    if (!services_.store)
        return;
    static const SystemClock clock;
    recordPushRun(*services_.store, outcomes, context, app_.id, clock);
}

// MARK: - Translation

bool MetadataController::translate(bool retranslateAll, std::function<void()> done) {
    const auto finish = [&done] {
        if (done)
            done();
    };
    if (stopped_ || isBusy()) {
        finish();
        return false;
    }
    const auto folder = metadataFolder();
    if (!folder) {
        setStatus(OperationStatus::failedWith("Metadata folder unavailable."));
        finish();
        return true;
    }
    const auto targets = targetLocales();
    if (targets.empty()) {
        setStatus(OperationStatus::failedWith("No target locales found. Pull first or add a locale folder."));
        finish();
        return true;
    }
    // Claims the status before the worker starts, so another operation is refused while the list
    // of work is still being built.
    setStatus(OperationStatus::translating(0, 0, "Starting…"));
    trackTranslation(0, 0, targets, 0);

    struct Run {
        std::optional<std::string> failure;  // the client could not be loaded
        bool nothing = false;
        TranslationTally tally;
    };
    const auto aiClients = services_.aiClients;
    const auto store = services_.store;
    const std::string ns = nameSpace();
    const std::string source = sourceLocale();
    const auto brand = brandOf(app_);
    const auto overwrite =
        retranslateAll ? TranslationPipeline::Overwrite::always : TranslationPipeline::Overwrite::onlyEmpty;
    // Which target the worker is at, for the quit question and the note of a run cut short.
    const auto position = std::make_shared<std::atomic<std::size_t>>(0);
    operation_->start<Run>(
        [=](std::stop_token stop, const ProgressFunction& progress) {
            Run run;
            std::shared_ptr<const ClaudeClientProtocol> client;
            try {
                // A client that cannot be created ends the run here with its own message, before
                // any file has been inspected.
                client = aiClients(ns);
            } catch (...) {
                run.failure =
                    errorDescription(std::current_exception(), "Kestrio is not available right now.");
                return run;
            }
            const auto pipeline = makePipeline(client, store, *folder);
            auto& tally = run.tally;
            // Adds a text once. A warning that many skipped fields share therefore shows up a
            // single time in the notes.
            const auto note = [&tally](std::string text) {
                if (std::find(tally.notes.begin(), tally.notes.end(), text) == tally.notes.end())
                    tally.notes.push_back(std::move(text));
            };
            std::vector<TranslationPipeline::Item> work;
            for (const auto& target : targets) {
                for (const FieldType field : translatableFields()) {
                    const auto entry = folder->inspect(target, field);
                    if (entry.kind == MetadataFolder::Entry::unreadable) {
                        // Never overwrite a file that could not be read.
                        tally.errors.push_back(target + "/" + shortLabel(field) + ": " + entry.problem);
                        continue;
                    }
                    // A file holding nothing but white space counts as empty and is translated.
                    // With retranslateAll, filled fields are queued as well.
                    if (!retranslateAll && !trimmedWhiteSpace(entry.text).empty())
                        continue;
                    work.push_back({source, target, field});
                }
            }
            // Unreadable files alone do not count as nothing to do: the run goes on with zero
            // items so that their errors reach the closing message.
            if (work.empty() && tally.errors.empty()) {
                run.nothing = true;
                return run;
            }
            const int total = static_cast<int>(work.size());
            progress(0, total, "Starting…");
            for (int index = 0; index < total; ++index) {
                // A stop is noticed between items as well as inside the pipeline's call. What was
                // finished by then stays in the tally.
                if (stop.stop_requested())
                    break;
                const auto& item = work[static_cast<std::size_t>(index)];
                // Stored before progress is reported, so the callback reads this target or a later
                // one. The work is ordered by target, so the targets before this position are
                // finished.
                position->store(static_cast<std::size_t>(
                    std::find(targets.begin(), targets.end(), item.targetLocale) - targets.begin()));
                const std::string label = item.targetLocale + "/" + shortLabel(item.field);
                progress(index, total, item.targetLocale + " · " + shortLabel(item.field));
                try {
                    const auto outcome = pipeline.translate(item, brand, stop, overwrite);
                    // The cost is added before the outcome is sorted, so an item that is then left
                    // alone or skipped still counts. An outcome without a price raises
                    // unknownCosts instead of passing as free.
                    if (outcome.costUSD)
                        tally.cost += *outcome.costUSD;
                    else
                        ++tally.unknownCosts;
                    // The field was filled while its translation was under way. It is listed as
                    // left alone and not counted as translated.
                    if (outcome.writtenMeanwhile) {
                        tally.leftAlone.push_back(writtenMeanwhileNote(item.targetLocale, item.field));
                        continue;
                    }
                    if (outcome.warning)
                        note(outcome.skipped ? *outcome.warning : label + ": " + *outcome.warning);
                    if (outcome.skipped)
                        continue;
                    ++tally.translated;
                    // Counts a subset of `translated`: five translated fields of which two came
                    // from the cache give 5 and 2, not 3 and 2.
                    tally.cached += outcome.fromCache ? 1 : 0;
                    tally.overLimit += outcome.isOverLimit ? 1 : 0;
                } catch (...) {
                    // Caught for each item, so one failing field does not end the run for the
                    // rest.
                    tally.errors.push_back(label + ": " + shownError(std::current_exception(), *folder));
                }
            }
            return run;
        },
        [this, done](Run run) {
            // The tracking entry ends first on success and on error alike; otherwise the quit
            // question would still name a run that is over.
            endTranslationTracking();
            if (run.failure) {
                setStatus(OperationStatus::failedWith(*run.failure));
            } else if (run.nothing) {
                setStatus(OperationStatus::completedWith("Nothing to translate."));
            } else {
                reloadFromDisk();
                for (const auto& note : run.tally.leftAlone)
                    logger_.notice("Translation: " + note);
                for (const auto& note : run.tally.notes)
                    logger_.notice("Translation: " + note);
                for (const auto& error : run.tally.errors)
                    logger_.error("Translation failed for " + error);
                const std::string message = translationResultMessage(run.tally);
                // A single error gives a failed status although the other fields were written; the
                // folder was re-read above, so those show either way.
                setStatus(run.tally.errors.empty() ? OperationStatus::completedWith(message)
                                                   : OperationStatus::failedWith(message));
            }
            if (done)
                done();
        },
        [this, done, folder](std::exception_ptr error) {
            endTranslationTracking();
            setStatus(OperationStatus::failedWith(shownError(error, *folder, "Translation failed")));
            if (done)
                done();
        },
        [this, targets, position](int completed, int total, const std::string& message) {
            // Updates the tracking along with the status, so both describe the same step.
            trackTranslation(completed, total, targets, position->load());
            setStatus(OperationStatus::translating(completed, total, message));
        });
    return true;
}

void MetadataController::trackTranslation(int done, int total, const std::vector<std::string>& targets,
                                          std::size_t position) {
    if (!services_.runningWork)
        return;
    // Splits the targets into done and left. With de-DE, fr-FR and ja at position 1, de-DE is done
    // and the other two remain. The minimum keeps the iterator within the list.
    const auto split = targets.begin() + static_cast<std::ptrdiff_t>(std::min(position, targets.size()));
    RunningWork::Run run{"translation", app_.displayName,         done,
                         total,         {targets.begin(), split}, {split, targets.end()}};
    // The first call of a run opens the entry and keeps its token; later calls update that entry.
    if (translationWork_)
        services_.runningWork->update(*translationWork_, std::move(run));
    else
        translationWork_ = services_.runningWork->begin(std::move(run));
}

void MetadataController::endTranslationTracking() {
    if (services_.runningWork && translationWork_)
        services_.runningWork->end(*translationWork_);
    // Dropping the token makes the next run open a new entry instead of updating one that has
    // ended.
    translationWork_.reset();
}

bool MetadataController::translateItem(
    const TranslationPipeline::Item& item,
    std::function<void(std::optional<TranslationPipeline::Outcome>, std::exception_ptr)> done) {
    // Fixes the folder when the call is made, so a later change of selection does not redirect the
    // translation.
    const auto folder = metadataFolder();
    if (!folder) {
        if (done)
            done(std::nullopt, std::make_exception_ptr(ClaudeError::network("Metadata folder unavailable.")));
        return true;
    }
    return translateItem(item, *folder, std::move(done));
}

bool MetadataController::translateItem(
    const TranslationPipeline::Item& item, const MetadataFolder& folder,
    std::function<void(std::optional<TranslationPipeline::Outcome>, std::exception_ptr)> done) {
    // The item runner is tested on its own because starting it again would disturb the translation
    // it is working on.
    if (stopped_ || isBusy() || itemRunner_->isRunning()) {
        if (done)
            done(std::nullopt, std::make_exception_ptr(std::runtime_error(anotherOperationIsRunning)));
        return false;
    }
    // Busy like any operation while it runs, so nothing else writes the folder meanwhile; the status
    // shown before comes back once it ends.
    const OperationStatus before = status();
    setStatus(OperationStatus::translating(0, 1, item.targetLocale + " · " + shortLabel(item.field)));
    const auto aiClients = services_.aiClients;
    const auto store = services_.store;
    const std::string ns = nameSpace();
    const auto brand = brandOf(app_);
    itemRunner_->start<TranslationPipeline::Outcome>(
        [=](std::stop_token stop, const ProgressFunction&) {
            // An unreadable file is turned into an error before a client is created or a
            // translation requested.
            const auto entry = folder.inspect(item.targetLocale, item.field);
            if (entry.kind == MetadataFolder::Entry::unreadable)
                throw std::runtime_error(entry.problem);
            return makePipeline(aiClients(ns), store, folder).translate(item, brand, stop);
        },
        [this, before, done](TranslationPipeline::Outcome outcome) {
            // The status is restored before `done` runs, so the caller may start its next item
            // from inside the completion without the busy status of this one in the way.
            setStatus(before);
            reloadFromDisk();
            if (done)
                done(std::move(outcome), nullptr);
        },
        [this, before, done](std::exception_ptr error) {
            setStatus(before);
            if (done)
                done(std::nullopt, error);
        });
    return true;
}

}  // namespace vantrel::app
