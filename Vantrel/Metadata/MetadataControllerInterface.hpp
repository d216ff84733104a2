// Vantrel/Metadata/MetadataControllerInterface.hpp
//
// What the app detail screen reads of an app's metadata controller and asks of it: the observed
// state, the guards with their reasons, and the operations it starts. The metadata controller
// implements it; tests use a fake. The guards and reasons follow the controller's own rules; the
// screen only shows them.
//
// Every operation starts its work and returns at once; none throws. The results show in the
// observed state and its status. The calls that take a completion run it on the GUI thread once
// their work has ended, whatever the outcome, and never when `context` was destroyed first.
// changed() is emitted after any member below may read differently (status, snapshot, pending
// changes, last summary, folder, contexts, build state, the app fields the guards read), and only
// for a real change.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "Core/Metadata/MetadataSnapshot.hpp"
#include "Core/Metadata/MetadataStore.hpp"
#include "Core/Metadata/PendingChange.hpp"
#include "Core/Records/ReviewRecords.hpp"
#include "Core/Screenshots/ScreenshotsCatalog.hpp"
#include "Core/Stores/ManagedModels.hpp"
#include "Core/Stores/PlatformContext.hpp"
#include "Vantrel/Foundation/OperationStatus.hpp"

namespace vantrel::app {

class MetadataControllerInterface : public QObject {
    Q_OBJECT
public:
    struct BumpVersionOutcome {
        bool success = false;
        std::optional<std::string> versionId;
        std::string versionString;
        std::string message;
        friend bool operator==(const BumpVersionOutcome&, const BumpVersionOutcome&) = default;
    };

    using QObject::QObject;
    ~MetadataControllerInterface() override = default;

    // Observed state.
    virtual const ManagedApp& app() const = 0;
    virtual const OperationStatus& status() const = 0;
    virtual const MetadataSnapshot& snapshot() const = 0;
    virtual const std::vector<PendingChange>& pending() const = 0;
    virtual const std::optional<PullSummary>& lastSummary() const = 0;
    virtual const std::optional<std::filesystem::path>& resolvedFolderURL() const = 0;
    virtual const std::optional<PlatformContext>& selectedContext() const = 0;
    virtual const std::vector<PlatformContext>& availableContexts() const = 0;
    // Absent while not yet known.
    virtual std::optional<bool> editableBuildIsReady() const = 0;
    // Whether the ready build's export compliance is answered; absent while not known.
    virtual std::optional<bool> editableBuildComplianceAnswered() const = 0;
    // The App Review information of the selected version; absent while not known.
    virtual const std::optional<ReviewInfoReadiness>& reviewInfo() const = 0;
    // Absent until screenshots were pulled.
    virtual const std::optional<ScreenshotsCatalog>& screenshotsCatalog() const = 0;
    // The app's source locale trimmed, or "en-US" when that is empty.
    virtual std::string sourceLocale() const = 0;
    // Unpushed local edits in every folder a pull writes (each context's; the root's without contexts),
    // the count a pull asks about before it replaces them.
    virtual std::size_t pendingEditsInAllContexts() const = 0;

    // Guards; a reason is absent when there is none to show.
    virtual bool canPull() const = 0;
    virtual std::optional<QString> pullDisabledReason() const = 0;
    virtual bool canPush() const = 0;
    virtual std::optional<QString> pushDisabledReason() const = 0;
    virtual bool canSubmitForReview() const = 0;
    virtual std::optional<QString> submitDisabledReason() const = 0;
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
    virtual void loadPersistedContexts() = 0;
    // Selects the context with this id when it is available, else remembers it for the initial load.
    virtual void selectContext(const std::string& id) = 0;
    virtual void selectContext(const PlatformContext& context) = 0;
    virtual void ensureIconIfMissing(QObject* context, std::function<void()> done) = 0;
    virtual void autoPullOncePerLaunch() = 0;
    // A pull under the automatic pull's rule: with unpushed local edits anywhere it replaces nothing and
    // says so in `status`. False when refused (busy or stopped).
    virtual bool pullUnlessEdited() = 0;
    virtual void refreshEditableBuildStatus(QObject* context, std::function<void()> done) = 0;
    virtual void pull() = 0;
    virtual void translate(bool retranslateAll) = 0;
    virtual void revealMetadataFolder() = 0;

    // The version bump: the selected platform's live context (none without a selection), the version
    // that follows it, and the request, which creates the App Store version and syncs the project's
    // marketing version. `done` gets the outcome, also when refused (false returned).
    virtual std::optional<PlatformContext> liveContext() const = 0;
    virtual std::string suggestedNextVersion() const = 0;
    virtual bool bumpVersion(const std::string& requested, std::function<void(BumpVersionOutcome)> done) = 0;

    // Asks all running work to end and starts none afterwards; returns at once. `ended` runs once no
    // work runs any more (soon, when none ran), from the event loop, never from inside a member of
    // this object: it may release the last reference to it.
    virtual void stop(std::function<void()> ended) = 0;

signals:
    void changed();
};

}  // namespace vantrel::app
