/*
 * Creates a new App Store version for the selected platform and brings the Xcode project and the
 * editor in line with it. bumpVersion() checks the request, then a worker creates the version and
 * writes the number into the project. Back in the object, the contexts are refreshed, and finish()
 * selects the version to edit and composes the closing message. The status and the `done` callback
 * carry the same text, except when the request is turned away because something else is running.
 */
#include "Vantrel/BuildUpload/VersionBump.hpp"

#include <QPointer>

#include "Core/Build/XcodeVersionBumper.hpp"
#include "Core/Build/XcodeVersionError.hpp"
#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Core/Foundation/ErrorText.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Records/BuildRecords.hpp"
#include "Core/Submission/SubmissionSteps.hpp"
#include "Vantrel/Metadata/MetadataStatusTexts.hpp"

namespace vantrel::app {

using text::trimmedWhiteSpace;

// part_ is given the pool from services_, not from the parameter, which has been moved from by
// then. Members are initialised in the order the class declares them, so services_ has to be
// declared before part_.
VersionBump::VersionBump(std::shared_ptr<MetadataControllerInterface> metadata, Services services,
                         QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      part_(*this, std::move(metadata), services_.pool, "VersionBump") {}

VersionBump::~VersionBump() = default;

void VersionBump::stop(std::function<void()> ended) {
    part_.stop(std::move(ended));
}

std::optional<PlatformContext> VersionBump::liveContext() const {
    return MetadataAvailability::liveContext(metadata().facts());
}

std::string VersionBump::suggestedNextVersion() const {
    return MetadataAvailability::suggestedNextVersion(liveContext());
}

// Answers with a sentence for the user instead of throwing. It runs once the version exists on App
// Store Connect, so an exception here would make a successful creation look failed. Without a
// project it returns a tip and runs no tool.
std::string VersionBump::syncXcodeMarketingVersion(const std::optional<std::filesystem::path>& project,
                                                   const std::string& version, const ProcessRunner& runner,
                                                   std::stop_token stop) {
    if (!project)
        return "ℹ️ Tip: pick the Xcode project in Ship → Pick…, and the next bump will also update "
               "MARKETING_VERSION for you.";
    try {
        const auto written = XcodeVersionBumper(runner).setMarketingVersion(version, *project, stop);
        return "✓ Updated Xcode project's MARKETING_VERSION to " + written + ".";
    } catch (const XcodeVersionError& error) {
        // An empty description is replaced, so that the sentence still names a cause.
        const std::string description = error.errorDescription();
        return "⚠️ Couldn't sync Xcode project: " +
               (description.empty() ? std::string("unknown error") : description) +
               ". Set Version manually in Xcode before Build & Upload.";
    } catch (const std::exception& error) {
        return std::string("⚠️ Couldn't sync Xcode project: ") + error.what() +
               ". Set Version manually before Build & Upload.";
    }
}

// Returns false only when the object is stopped or the session is busy. A refused request returns
// true although no work was started; its reason arrives through the status and `done`, which is
// then called before this method returns.
bool VersionBump::bumpVersion(const std::string& requested, std::function<void(BumpVersionOutcome)> done) {
    const ManagedApp& app = metadata().app();
    const std::string appStoreId = trimmedWhiteSpace(app.appStoreId);
    const std::string version = trimmedWhiteSpace(requested);
    // Captures by reference, so it may be used only while this call is running and must not be
    // handed to the work below.
    const auto refuse = [&](const std::string& message) {
        part_.setStatus(OperationStatus::failedWith(message));
        if (done)
            done({false, std::nullopt, version, message});
    };
    // Tested first and without setting the status, which at this point may be showing the progress
    // of the operation that is running.
    if (part_.stopped() || part_.sessionStatus().isBusy()) {
        if (done)
            done({false, std::nullopt, version, anotherOperationIsRunning});
        return false;
    }
    if (appStoreId.empty()) {
        refuse("App Store ID is empty.");
        return true;
    }
    if (version.empty()) {
        refuse("New version string can't be empty.");
        return true;
    }
    const auto& selected = metadata().selectedContext();
    if (!selected) {
        refuse("No platform selected — pull first.");
        return true;
    }
    if (const auto reason = MetadataAvailability::bumpDisabledReason(metadata().facts())) {
        refuse(*reason);
        return true;
    }
    // Copied out of the selection, which may change while the work runs; the worker and finish()
    // must keep to the platform the bump began with.
    const ASCPlatform platform = selected->platform;
    const std::string label(displayName(platform));
    // Two steps are counted: creating the version, with the project sync, and refreshing the
    // contexts. The bar goes from 0/2 to 1/2, and finish() replaces it with the completed status.
    part_.setStatus(OperationStatus::pushing(0, 2, "Creating " + label + " v" + version + " on ASC…"));

    struct Created {
        std::string id;
        std::string note;
    };
    // Taken into a local so that the worker captures a copy and does not reach into services_ from
    // its thread.
    const auto clients = services_.ascClients;
    // The locator reads GUI-thread settings, so the project is known before the work starts.
    const std::optional<std::filesystem::path> project =
        services_.projectFor ? services_.projectFor(app) : std::nullopt;
    // The worker gets a bare pointer, so a supplied runner has to outlive the work.
    const ProcessRunner* runner = services_.processRunner ? services_.processRunner : &defaultProcessRunner();
    const std::string ns = ASCCredentialsLoader::appNameSpace(app.id);
    part_.runner().start<Created>(
        [=](std::stop_token stop, const ProgressFunction&) {
            const auto client = clients(ns);
            // Creation comes first: if it throws, the project is left untouched and the error
            // handler below reports the failure.
            const auto created =
                client->createAppStoreVersion(appStoreId, std::string(rawValue(platform)), version, stop);
            return Created{created.id, syncXcodeMarketingVersion(project, version, *runner, stop)};
        },
        [this, platform, version, done](Created created) {
            part_.setStatus(OperationStatus::pushing(1, 2, "Refreshing contexts…"));
            // The refresh pulls the texts only where that replaces no unpushed edit.
            const std::size_t edits = metadata().pendingEditsInAllContexts();
            // The pull may end after this object is gone. The guarded pointer is then null, and
            // neither finish() nor `done` is called.
            const QPointer<VersionBump> self(this);
            metadata().pullAfterVersionCreated([self, platform, version, created, edits, done] {
                if (self)
                    self->finish(platform, version, created.id, created.note, edits, done);
            });
        },
        [this, version, done](std::exception_ptr error) {
            const auto message = errorDescription(error, "Bump failed.");
            part_.setStatus(OperationStatus::failedWith(message));
            if (done)
                done({false, std::nullopt, version, message});
        });
    return true;
}

void VersionBump::finish(ASCPlatform platform, const std::string& version, const std::string& versionId,
                         const std::string& note, std::size_t edits,
                         std::function<void(BumpVersionOutcome)> done) {
    // Read before selectContext(), which might change it. The message is copied because `status`
    // is only a reference to the metadata's own.
    const OperationStatus& status = metadata().status();
    const std::optional<std::string> refreshFailure =
        status.kind == OperationStatus::Kind::failed ? std::optional(status.message) : std::nullopt;
    std::optional<PlatformContext> chosen;
    bool isNewVersion = false;
    // Looks for the very version just created, matching platform, editable state and number.
    for (const auto& context : metadata().availableContexts()) {
        if (context.platform == platform && context.isEditable() && context.versionString == version) {
            chosen = context;
            isNewVersion = true;
            break;
        }
    }
    // The new version may be absent, for example when the refresh failed. The first editable one
    // on the platform is chosen instead, with isNewVersion left false so that the message does not
    // claim otherwise. If there is none, the selection stays as it is.
    if (!chosen) {
        for (const auto& context : metadata().availableContexts())
            if (context.platform == platform && context.isEditable()) {
                chosen = context;
                break;
            }
    }
    if (chosen)
        metadata().selectContext(*chosen);
    const std::string label(displayName(platform));
    std::string message = "Created " + label + " v" + version + " (id " + shortId(versionId) + ").";
    // Claims only the selection it made.
    if (isNewVersion)
        message += " You're now editing this version — run Build & Upload + Submit when ready.";
    if (!note.empty())
        message += "\n" + note;
    // A failed refresh takes precedence over the note on unpushed edits, so at most one of the two
    // is added.
    if (refreshFailure)
        message += "\nRefreshing the contexts failed: " + *refreshFailure;
    else if (edits > 0)
        message += "\n" + MetadataStatusTexts::textsNotRefreshedMessage(edits);
    part_.setStatus(OperationStatus::completedWith(message));
    // Reported as a success even after a failed sync or refresh, since the version exists by now;
    // those problems appear only in the message.
    if (done)
        done({true, versionId, version, message});
}

}  // namespace vantrel::app
