/*
 * Runs screenshot pulls and pushes as background operations for the metadata session and turns
 * their results into one status. Each run passes the refusal check, sets a busy status, copies
 * what the work needs and starts it; a completion or failure callback then updates the session,
 * sets the final status and calls the caller's done. The status also marks the session's transfer,
 * which is how other operations learn to wait. After a push, uploaded local files go to the Trash
 * only if their bytes still match what was uploaded.
 */
#include "Vantrel/Screenshots/ScreenshotsController.hpp"

#include <map>
#include <set>

#include <QPointer>

#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Core/Foundation/ErrorText.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Screenshots/ScreenshotPusher.hpp"
#include "Core/Screenshots/ScreenshotsStore.hpp"
#include "Vantrel/Foundation/Trash.hpp"
#include "Vantrel/Metadata/AppStoreLookups.hpp"
#include "Vantrel/Metadata/MetadataAvailability.hpp"
#include "Vantrel/Metadata/PlatformContexts.hpp"

namespace vantrel::app {

using text::trimmedWhiteSpace;

namespace fs = std::filesystem;

namespace {

constexpr const char* catalogNotRefreshed = " · catalog not refreshed — Pull screenshots";

// Adds a plain "s" unless the count is exactly 1: "0 sets", "1 set", "2 sets". Only words with a
// regular plural fit.
std::string counted(std::int64_t count, const std::string& word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// Whether `path` lies strictly inside `folder`, by their absolute, normalised forms.
bool isInside(const fs::path& path, const fs::path& folder) {
    std::error_code error;
    const auto item = fs::weakly_canonical(path, error).lexically_normal();
    const auto base = fs::weakly_canonical(folder, error).lexically_normal();
    // Compares whole path components, so a sibling sharing a name prefix does not pass. Against
    // "/a/shots", "/a/shots/en/1.png" gives "en/1.png" and is inside, "/a/shots2/1.png" gives
    // "../shots2/1.png" and is not, and the folder itself gives ".".
    const auto relative = item.lexically_relative(base);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

std::optional<QString> qt(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    return QString::fromStdString(*text);
}

// A file's size and last write, read together, or none when either cannot be read.
std::optional<ScreenshotsController::UploadedFileStamp> stampOf(const fs::path& file) {
    std::error_code error;
    const auto modified = fs::last_write_time(file, error);
    // The size is read only when the time was, since a successful second call would clear the
    // first one's error.
    const auto size = error ? 0 : fs::file_size(file, error);
    if (error)
        return std::nullopt;
    return ScreenshotsController::UploadedFileStamp{file, size, modified};
}

}  // namespace

// part_ is built from services_.pool, so services_ has to be declared before part_ in the class.
// The session pointer moves into part_, and later access goes through metadata().
ScreenshotsController::ScreenshotsController(std::shared_ptr<MetadataControllerInterface> metadata,
                                             Services services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      part_(*this, std::move(metadata), services_.pool, "ScreenshotsController") {}

ScreenshotsController::~ScreenshotsController() {
    // The callbacks of a running pull or push capture this, so the operation must have ended
    // before the members are destroyed.
    part_.stopAndWait();
    // No completion ends the transfer now: the session's operations need not wait for it.
    part_.sessionStatus().setTransfer(SessionStatus::Transfer::none);
}

void ScreenshotsController::stop(std::function<void()> ended) {
    part_.stop(std::move(ended));
}

const std::optional<ScreenshotsCatalog>& ScreenshotsController::screenshotsCatalog() const {
    return metadata().screenshotsCatalog();
}

const std::optional<PlatformContext>& ScreenshotsController::selectedContext() const {
    return metadata().selectedContext();
}

const std::optional<std::filesystem::path>& ScreenshotsController::resolvedFolderURL() const {
    return metadata().resolvedFolderURL();
}

void ScreenshotsController::reloadScreenshotsCatalog() {
    metadata().reloadScreenshotsCatalog();
}

bool ScreenshotsController::canPull() const {
    return metadata().canPull();
}

// Either a metadata operation or a transfer running holds the push back.
MetadataFacts ScreenshotsController::facts() const {
    MetadataFacts facts = metadata().facts();
    facts.busy = facts.busy || screenshotsStatus_.isBusy();
    return facts;
}

// Judges by the same facts() as the disabled reason below, so a running transfer counts in both
// answers.
bool ScreenshotsController::canPushScreenshots() const {
    return MetadataAvailability::canPushScreenshots(facts());
}

std::optional<QString> ScreenshotsController::screenshotsPushDisabledReason() const {
    return qt(MetadataAvailability::screenshotsPushDisabledReason(facts()));
}

// Pulls and pushes change the status through here, so the session's transfer mark cannot drift
// from it. An equal status emits nothing. The mark is set before the signal, so a listener that
// asks the session already sees the new state.
void ScreenshotsController::setScreenshotsStatus(OperationStatus status) {
    if (status == screenshotsStatus_)
        return;
    screenshotsStatus_ = std::move(status);
    markTransfer();
    Q_EMIT screenshotsStatusChanged();
}

// The session's other operations wait for the running transfer.
void ScreenshotsController::markTransfer() {
    using Transfer = SessionStatus::Transfer;
    // Derived from the status each time: pulling gives a pull, any other busy status a push, and
    // an idle, failed or completed one leaves none, which frees the session again.
    Transfer transfer = Transfer::none;
    if (screenshotsStatus_.kind == OperationStatus::Kind::pulling)
        transfer = Transfer::screenshotPull;
    else if (screenshotsStatus_.isBusy())
        transfer = Transfer::screenshotPush;
    part_.sessionStatus().setTransfer(transfer);
}

// Both transfers ask this before touching anything. A refused call leaves the running operation's
// status as it is, calls done and returns false.
bool ScreenshotsController::refused() const {
    return part_.stopped() || part_.sessionStatus().isBusy() || screenshotsStatus_.isBusy();
}

// Warnings are named only when there are some: 12 screenshots, 1 context, 3 locales, 4 sets and no
// warnings give "Pulled 12 screenshots · 1 context · 3 locales · 4 sets".
std::string ScreenshotsController::screenshotsPullMessage(std::int64_t screenshots, int contexts,
                                                          std::size_t locales, std::int64_t sets,
                                                          std::size_t warnings) {
    std::string message =
        "Pulled " + std::to_string(screenshots) + " screenshots · " + counted(contexts, "context") + " · " +
        counted(static_cast<std::int64_t>(locales), "locale") + " · " + counted(sets, "set");
    if (warnings > 0)
        message += " · " + counted(static_cast<std::int64_t>(warnings), "warning");
    return message;
}

std::string ScreenshotsController::screenshotsPushMessage(const ScreenshotPushSummary& summary,
                                                          const std::vector<fs::path>& keptChanged) {
    std::vector<std::string> parts;
    if (summary.uploaded > 0)
        parts.push_back("Uploaded " + std::to_string(summary.uploaded));
    if (summary.deleted > 0)
        parts.push_back("deleted " + std::to_string(summary.deleted));
    if (summary.setsCreated > 0)
        parts.push_back("created " + counted(summary.setsCreated, "set"));
    // Zero counts are left out: 3 uploads, no deletions and 1 new set give "Uploaded 3 · created 1
    // set". Warnings and errors are appended even to "Nothing changed."
    std::string message = parts.empty() ? "Nothing changed." : text::joined(parts, " · ");
    if (!summary.warnings.empty())
        message += " · " + counted(static_cast<std::int64_t>(summary.warnings.size()), "warning");
    if (!keptChanged.empty()) {
        // App Store Connect holds what was uploaded; the newer bytes stay for the next push.
        std::vector<std::string> names;
        for (const auto& file : keptChanged)
            names.push_back(file.filename().string());
        message += " · kept " + counted(static_cast<std::int64_t>(keptChanged.size()), "file") +
                   " changed after upload: " + text::joined(names, ", ");
    }
    // A refused order fails the push: the set on App Store Connect is not what the user arranged.
    std::vector<std::string> errors = summary.failures;
    for (const auto& reorder : summary.failedReorders)
        errors.push_back(reorder.message);
    // Failures stand before refused orders in the list, so the first error shown is an order's
    // only when nothing else failed. Two failures and one refused order read " · 3 failed."
    if (!errors.empty())
        message += " · " + std::to_string(errors.size()) + " failed.\nFirst error: " + errors.front();
    return message;
}

// Both connections use context as their receiver, so Qt drops them when it is destroyed and
// changed is not called after that.
void ScreenshotsController::observeScreenshots(QObject* context, std::function<void()> changed) {
    connect(this, &ScreenshotsController::screenshotsStatusChanged, context, changed);
    // The session's changed() follows the catalog, the folder and the selection too.
    connect(&metadata(), &MetadataControllerInterface::changed, context, changed);
}

void ScreenshotsController::clearScreenshotsStatus() {
    setScreenshotsStatus(OperationStatus::idle());
}

// Sorts the uploaded files by whether their present checksum equals the one recorded at upload. An
// unchanged file is returned with its stamp, which removeUploadedLocalFiles compares again later.
// A file that can no longer be read lands in neither list, so it is neither trashed nor reported
// as kept.
ScreenshotsController::UploadCheck ScreenshotsController::checkUploadedFiles(
    const std::vector<ScreenshotPushSummary::UploadedFile>& uploaded) {
    UploadCheck check;
    for (const auto& upload : uploaded) {
        // The stamp is taken before the bytes are read: a write while they are read changes it.
        const auto stamp = stampOf(upload.url);
        if (!stamp)
            continue;
        std::string checksum;
        try {
            checksum = ScreenshotPusher::md5HexChecksum(upload.url);
        } catch (const std::exception&) {
            continue;
        }
        if (checksum == upload.checksum)
            check.unchanged.push_back(*stamp);
        else
            check.changed.push_back(upload.url);
    }
    return check;
}

// Second half of the check begun by checkUploadedFiles: a file saved again between the checksum
// and this call has a new size or write time, so it is kept and returned for the status message.
// Comparing stamps avoids reading the files' bytes again here.
std::vector<fs::path> ScreenshotsController::removeUploadedLocalFiles(
    const std::vector<UploadedFileStamp>& files, const fs::path& screenshotsFolder) {
    std::vector<fs::path> changed;
    std::set<fs::path> folders;
    for (const auto& stamp : files) {
        // Only the app's own screenshot files; anything else a summary names stays where it is.
        if (!isInside(stamp.file, screenshotsFolder))
            continue;
        folders.insert(stamp.file.parent_path());
        const auto now = stampOf(stamp.file);
        if (!now)
            continue;
        if (now->size != stamp.size || now->modified != stamp.modified) {
            changed.push_back(stamp.file);
            continue;
        }
        moveToTrash(stamp.file);
    }
    // Folders are tidied after the loop, once every file has been handled, and the set visits each
    // one once. The screenshots folder itself is not strictly inside itself, so it stays even when
    // empty. A folder still holding a kept file stays too, as does one that cannot be read; a
    // failed removal is ignored.
    for (const auto& folder : folders) {
        std::error_code error;
        if (!isInside(folder, screenshotsFolder) || !fs::is_empty(folder, error) || error)
            continue;
        fs::remove(folder, error);
    }
    return changed;
}

// Returns false only when refused. A failure found before the start, such as a missing folder,
// still returns true and shows in the status. On these early exits done runs before the function
// returns; otherwise it runs when the operation ends.
bool ScreenshotsController::pullScreenshots(std::function<void()> done) {
    const auto finish = [&done] {
        if (done)
            done();
    };
    if (refused()) {
        finish();
        return false;
    }
    // Asked before the folder is read, so that the check below sees the outcome of the
    // preparation.
    metadata().prepareMetadataFolder();
    if (!metadata().resolvedFolderURL()) {
        pullError_ = "Metadata folder unavailable.";
        setScreenshotsStatus(OperationStatus::failedWith("Metadata folder unavailable."));
        finish();
        return true;
    }
    // Set before the work starts: from here on refused() turns away a second pull or push, even if
    // no progress has arrived yet.
    setScreenshotsStatus(OperationStatus::pulling("Discovering versions…"));

    // Carries the outcome from the work to the completion, which tests error first, then
    // noVersions, and uses the catalogs and totals only when neither is set.
    struct Pulled {
        std::optional<std::string> appStoreId;
        bool noVersions = false;
        std::map<std::string, ScreenshotsCatalog> catalogs;
        int contexts = 0;
        std::int64_t screenshots = 0;
        std::int64_t sets = 0;
        std::set<std::string> locales;
        std::size_t warnings = 0;
        std::optional<std::string> error;
    };
    // The work gets copies of the app, the client factory, the logger and the folder, so a change
    // in the session during the pull does not affect it.
    const ManagedApp app = metadata().app();
    const auto clients = services_.ascClients;
    const std::string ns = ASCCredentialsLoader::appNameSpace(app.id);
    const Logger logger = part_.logger();
    const fs::path root = *metadata().resolvedFolderURL();
    // The session may be gone by the time the context list is delivered; the QPointer is null then
    // and the delivery does nothing.
    const QPointer<MetadataControllerInterface> self(&metadata());
    const QPointer<QObject> receiver(this);
    part_.runner().start<Pulled>(
        [=](std::stop_token stop, const ProgressFunction& progress) {
            Pulled pulled;
            try {
                // Stored in the result at once, so the completion can hand the id to the session
                // even when a later step of the pull fails.
                pulled.appStoreId = AppStoreLookups(clients, {}, logger).appStoreId(app, stop);
                if (!pulled.appStoreId) {
                    pulled.error = "App Store ID is empty.";
                    return pulled;
                }
                const auto client = clients(ns);
                const auto contexts =
                    makeContexts(client->getRecentAppStoreVersions(*pulled.appStoreId, stop));
                if (contexts.empty()) {
                    pulled.noVersions = true;
                    return pulled;
                }
                // Delivered before the catalogs are fetched, so the session knows the contexts
                // while the longer part of the pull is still running.
                BackgroundOperation::deliverTo(receiver, [self, contexts] {
                    if (self)
                        self->adoptListedContexts(contexts);
                });
                pulled.contexts = static_cast<int>(contexts.size());
                for (const auto& context : contexts) {
                    const std::string badge = context.shortBadge();
                    const ScreenshotsStore store(MetadataFolder(root), context);
                    // Each context's store reports only text here, so the counts are passed as 0
                    // of 0 and the badge tells which context the text belongs to.
                    auto result = store.pull(
                        *client, *pulled.appStoreId, 400,
                        [&progress, badge](const std::string& text) { progress(0, 0, badge + " · " + text); },
                        stop);
                    pulled.screenshots += result.summary.totalScreenshots;
                    pulled.sets += result.summary.totalSets;
                    pulled.warnings += result.summary.warnings.size();
                    // A set, because contexts share locales: en-US and de-DE in one context and
                    // en-US in another count as 2 locales, while screenshots and sets are summed.
                    pulled.locales.insert(result.summary.locales.begin(), result.summary.locales.end());
                    pulled.catalogs.emplace(context.id(), std::move(result.catalog));
                }
            } catch (...) {
                // Caught inside the work rather than left to the failure callback, because that
                // callback receives only the exception and would lose the App Store ID already
                // found.
                pulled.error = errorDescription(std::current_exception(), "Screenshot pull failed.");
                logger.error("Screenshot pull failed: " + *pulled.error);
            }
            return pulled;
        },
        [this, done](Pulled pulled) {
            metadata().adoptAppStoreId(pulled.appStoreId);
            // Assigned on every completion, so a pull without an error clears the message of an
            // earlier one. Finding no versions is a notice and clears it as well.
            pullError_ = pulled.error;
            if (pulled.error) {
                setScreenshotsStatus(OperationStatus::failedWith(*pulled.error));
            } else if (pulled.noVersions) {
                metadata().adoptListedContexts({});
                setScreenshotsStatus(OperationStatus::noticeWith("No versions found on App Store Connect."));
            } else {
                // The selection is read now, not at the start, since it may have changed during
                // the pull. If its context was among those pulled, the fresh catalog is adopted
                // directly; with no selection or another context, the session is told to reload
                // instead.
                const auto& selected = metadata().selectedContext();
                const auto kept = selected ? pulled.catalogs.find(selected->id()) : pulled.catalogs.end();
                if (kept != pulled.catalogs.end())
                    metadata().adoptScreenshotsCatalog(kept->first, std::move(kept->second));
                else
                    metadata().reloadScreenshotsCatalog();
                setScreenshotsStatus(OperationStatus::completedWith(
                    screenshotsPullMessage(pulled.screenshots, pulled.contexts, pulled.locales.size(),
                                           pulled.sets, pulled.warnings)));
            }
            if (done)
                done();
        },
        [this, done](std::exception_ptr error) {
            // Reached when an exception escapes the work; no result exists then, so the App Store
            // ID and catalog are left alone.
            pullError_ = errorDescription(error, "Screenshot pull failed.");
            setScreenshotsStatus(OperationStatus::failedWith(*pullError_));
            if (done)
                done();
        },
        [this](int completed, int total, const std::string& message) {
            setScreenshotsStatus(OperationStatus::pulling(message, completed, total));
        });
    return true;
}

// Returns as pullScreenshots does. done receives the summary whenever the edits were applied, even
// with failures in it, and nullopt when the push was refused, had nothing to do, lacked an id or a
// context, or threw.
bool ScreenshotsController::pushScreenshots(const std::vector<ScreenshotSetEdit>& edits,
                                            std::function<void(std::optional<ScreenshotPushSummary>)> done) {
    const auto finish = [&done] {
        if (done)
            done(std::nullopt);
    };
    if (refused()) {
        finish();
        return false;
    }
    const std::string appStoreId = trimmedWhiteSpace(metadata().app().appStoreId);
    if (appStoreId.empty()) {
        setScreenshotsStatus(OperationStatus::failedWith("App Store ID is empty."));
        finish();
        return true;
    }
    if (!metadata().selectedContext()) {
        setScreenshotsStatus(OperationStatus::failedWith("No context selected — click Pull first."));
        finish();
        return true;
    }
    // Copied, because the user may select another context while the push runs; the edits belong to
    // this one.
    const PlatformContext context = *metadata().selectedContext();
    std::vector<ScreenshotSetEdit> kept;
    std::size_t work = 0;
    for (const auto& edit : edits) {
        // A set with a final order is kept even without uploads or deletions, so its order can
        // still be applied. It adds nothing to the total: one deletion and two uploads count 3, an
        // order alone counts 0, which the status below raises to 1.
        if (edit.hasWork() || !edit.finalOrder.empty()) {
            kept.push_back(edit);
            work += edit.ascIdsToDelete.size() + edit.localsToUpload.size();
        }
    }
    if (kept.empty()) {
        setScreenshotsStatus(OperationStatus::completedWith("No changes to push."));
        finish();
        return true;
    }
    setScreenshotsStatus(
        OperationStatus::pushing(0, static_cast<int>(std::max<std::size_t>(work, 1)), "Preparing…"));

    struct Pushed {
        ScreenshotPushSummary summary;
        std::optional<ScreenshotsCatalog> catalog;
        bool catalogStale = false;
        UploadCheck uploads;
    };
    const auto clients = services_.ascClients;
    const std::string ns = ASCCredentialsLoader::appNameSpace(metadata().app().id);
    // Unlike a pull, a push can run without a folder. The catalog refresh is then skipped, and the
    // catalog is not reported as stale.
    const std::optional<fs::path> root = metadata().resolvedFolderURL();
    part_.runner().start<Pushed>(
        [=](std::stop_token stop, const ProgressFunction& progress) {
            const auto client = clients(ns);
            Pushed pushed;
            // Failures of single steps come back in the summary and let the work go on to the
            // refresh; an exception from here skips the rest and reaches the failure callback.
            pushed.summary = ScreenshotPusher(context, appStoreId)
                                 .applyEdits(
                                     kept, *client,
                                     [&progress](const ScreenshotPusher::PushProgress& step) {
                                         progress(static_cast<int>(step.completed),
                                                  static_cast<int>(step.total), step.stage);
                                     },
                                     stop);
            if (root) {
                try {
                    pushed.catalog = ScreenshotsStore(MetadataFolder(*root), context)
                                         .pull(*client, appStoreId, 400, {}, stop)
                                         .catalog;
                } catch (...) {
                    // The catalog stays as it was; the push itself went through, and the status says so.
                    pushed.catalogStale = true;
                }
            }
            // Last, so that what goes to the Trash is what the files hold once the push has ended.
            pushed.uploads = checkUploadedFiles(pushed.summary.uploadedLocalFiles);
            return pushed;
        },
        [this, context, done](Pushed pushed) {
            // Gathers files changed at either moment: those whose checksum differed at the end of
            // the work, and those whose stamp changed between that check and this callback.
            std::vector<fs::path> keptChanged = std::move(pushed.uploads.changed);
            if (const auto& folder = metadata().resolvedFolderURL()) {
                for (auto& file : removeUploadedLocalFiles(pushed.uploads.unchanged, *folder / "screenshots"))
                    keptChanged.push_back(std::move(file));
            }
            const auto& selected = metadata().selectedContext();
            // The fresh catalog is for the pushed context, so it is dropped if the user has
            // selected another one meanwhile.
            if (pushed.catalog && selected && selected->id() == context.id())
                metadata().adoptScreenshotsCatalog(context.id(), std::move(*pushed.catalog));
            auto message = screenshotsPushMessage(pushed.summary, keptChanged);
            if (pushed.catalogStale)
                message += catalogNotRefreshed;
            // Only failures and refused orders fail the push. Warnings, kept files and a catalog
            // that was not refreshed appear in the message of a completed one.
            const bool failed = !pushed.summary.failures.empty() || !pushed.summary.failedReorders.empty();
            setScreenshotsStatus(failed ? OperationStatus::failedWith(message)
                                        : OperationStatus::completedWith(message));
            // Last, because the summary is moved away here, after the message and the failure test
            // have read it. The caller also finds the final status already set.
            if (done)
                done(std::move(pushed.summary));
        },
        [this, done](std::exception_ptr error) {
            // The local files stay where they are on this path, since the clean-up runs only in
            // the completion. pullError_ is not touched, as it belongs to pulls.
            const auto message = errorDescription(error, "Push failed.");
            part_.logger().error("Screenshot apply-edits failed: " + message);
            setScreenshotsStatus(OperationStatus::failedWith(message));
            if (done)
                done(std::nullopt);
        },
        [this](int completed, int total, const std::string& message) {
            setScreenshotsStatus(OperationStatus::pushing(completed, total, message));
        });
    return true;
}

}  // namespace vantrel::app
