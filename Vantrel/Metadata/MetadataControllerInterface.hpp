// Vantrel/Metadata/MetadataControllerInterface.hpp
//
// An app's metadata session, as the app detail screen and the controllers made over it (the release
// readiness, the submission for review, the screenshot transfers, the version bump) read it and ask
// of it: the observed state, the guards with their reasons, the operations it starts, what those other
// operations found, and the session's one busy status they claim. The metadata controller implements
// it; tests use a fake. The guards and reasons follow the controller's own rules; the screen only
// shows them.
//
// Every operation starts its work and returns at once; none throws. The results show in the
// observed state and its status. The calls that take a completion run it on the GUI thread once
// their work has ended, whatever the outcome, and never when `context` was destroyed first.
// changed() is emitted after any member below may read differently (status, snapshot, pending
// changes, last summary, folder, contexts, the app fields the guards read), and only for a real
// change.
//
// Thread-safety: GUI thread only; a PullReading runs on the pull's worker.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Metadata/MetadataSnapshot.hpp"
#include "Core/Metadata/MetadataStore.hpp"
#include "Core/Metadata/PendingChange.hpp"
#include "Core/Screenshots/ScreenshotsCatalog.hpp"
#include "Core/Stores/ManagedModels.hpp"
#include "Core/Stores/PlatformContext.hpp"
#include "Vantrel/Foundation/OperationStatus.hpp"
#include "Vantrel/Foundation/SessionStatus.hpp"
#include "Vantrel/Metadata/MetadataAvailability.hpp"

namespace vantrel::app {

class MetadataControllerInterface : public QObject {
    Q_OBJECT
public:
    // What another part of the session reads with each pull of the texts, on the pull's worker and
    // with its client, for the context the selection lands on; it never throws. What it returns runs
    // on the GUI thread when the pull is applied, only while that context is still the selected one.
    using PullReading =
        std::function<std::function<void()>(const ASCClientProtocol& client, const std::string& appStoreId,
                                            const PlatformContext& context, std::stop_token stop)>;

    using QObject::QObject;
    ~MetadataControllerInterface() override = default;

    // Observed state.
    virtual const ManagedApp& app() const = 0;
    virtual const OperationStatus& status() const = 0;
    // The status itself, for the operations of the session that claim it too.
    virtual const std::shared_ptr<SessionStatus>& sessionStatus() const = 0;
    virtual const MetadataSnapshot& snapshot() const = 0;
    virtual const std::vector<PendingChange>& pending() const = 0;
    virtual const std::optional<PullSummary>& lastSummary() const = 0;
    virtual const std::optional<std::filesystem::path>& resolvedFolderURL() const = 0;
    virtual const std::optional<PlatformContext>& selectedContext() const = 0;
    virtual const std::vector<PlatformContext>& availableContexts() const = 0;
    // Absent until screenshots were pulled.
    virtual const std::optional<ScreenshotsCatalog>& screenshotsCatalog() const = 0;
    // The app's source locale trimmed, or "en-US" when that is empty.
    virtual std::string sourceLocale() const = 0;
    // Unpushed local edits in every folder a pull writes (each context's; the root's without contexts),
    // the count a pull asks about before it replaces them.
    virtual std::size_t pendingEditsInAllContexts() const = 0;
    // What the availability rules read, as they stand now.
    virtual MetadataFacts facts() const = 0;

    // Guards; a reason is absent when there is none to show.
    virtual bool canPull() const = 0;
    virtual std::optional<QString> pullDisabledReason() const = 0;
    virtual bool canPush() const = 0;
    virtual std::optional<QString> pushDisabledReason() const = 0;
    virtual bool canExpandEnglish() const = 0;
    virtual bool canTranslate() const = 0;
    virtual bool canBumpVersion() const = 0;
    virtual std::optional<QString> bumpDisabledReason() const = 0;
    virtual bool hasTranslationTargets() const = 0;
    virtual bool sourceLocaleIsReady() const = 0;

    // The process-wide set of app ids pulled automatically, shared with the launch pull.
    virtual std::set<std::string>& autoPulledAppIDs() = 0;

    // Runs `call` once the initial load has ended; at once (before returning) when it already has.
    virtual void whenInitialLoadEnded(QObject* context, std::function<void()> call) = 0;
    virtual void reloadFromDisk() = 0;
    // Reads the selected context's screenshot catalog from disk again.
    virtual void reloadScreenshotsCatalog() = 0;
    virtual void loadPersistedContexts() = 0;
    // Creates the folder and renews a stale bookmark; false without a folder or when creation fails.
    virtual bool prepareMetadataFolder() = 0;
    // Selects the context with this id when it is available, else remembers it for the initial load.
    virtual void selectContext(const std::string& id) = 0;
    virtual void selectContext(const PlatformContext& context) = 0;
    virtual void ensureIconIfMissing(QObject* context, std::function<void()> done) = 0;
    virtual void autoPullOncePerLaunch() = 0;
    // A pull under the automatic pull's rule: with unpushed local edits anywhere it replaces nothing and
    // says so in `status`. False when refused (busy or stopped).
    virtual bool pullUnlessEdited() = 0;
    // False when refused (busy or stopped).
    virtual bool pull(std::function<void()> done) = 0;
    virtual void translate(bool retranslateAll) = 0;
    virtual void revealMetadataFolder() = 0;

    // What another operation of the session found. A listing of App Store Connect's versions (the
    // screenshot pull): its contexts (kept selection, else the first; none clears both) and the App
    // Store ID, which fills only an empty one.
    virtual void adoptListedContexts(std::vector<PlatformContext> contexts) = 0;
    virtual void adoptAppStoreId(const std::optional<std::string>& id) = 0;
    // A catalog pulled for the context with this id; it replaces the shown one only while that context
    // is selected, else the selected context's catalog is read from disk again.
    virtual void adoptScreenshotsCatalog(const std::string& contextId, ScreenshotsCatalog catalog) = 0;
    // Applies `change` to every known context (each available one and the selection); when any reads
    // differently they take their new values and the contexts file is written. The next listing
    // replaces them as any other.
    virtual void reviseContexts(const std::function<void(PlatformContext&)>& change) = 0;

    // The pull that follows an App Store version created by an operation holding the session's status:
    // it runs although the status is busy, and with unpushed local edits anywhere it refreshes only the
    // contexts. `done` runs once it ended, also when refused (false returned: stopped).
    virtual bool pullAfterVersionCreated(std::function<void()> done) = 0;
    // The reading every later pull of the texts makes (none stops it); see PullReading.
    virtual void readAlongPulls(PullReading reading) = 0;

    // Asks all running work to end and starts none afterwards; returns at once. `ended` runs once no
    // work runs any more (soon, when none ran), from the event loop, never from inside a member of
    // this object: it may release the last reference to it.
    virtual void stop(std::function<void()> ended) = 0;

signals:
    void changed();
    // What App Store Connect says of the selected version beyond its texts is to be read again: after
    // the selection moved to another context (`switched`: what was read of the last one no longer
    // holds), after a pull whose reading does not apply to the selected context, and after each
    // automatic pull.
    void selectedVersionStale(bool switched);
};

}  // namespace vantrel::app
