// Vantrel/BuildUpload/VersionBump.hpp
//
// The version bump of one app's session: creates the next App Store version of the selected platform,
// sets the marketing version of the project the app's build configuration names (a note for the user,
// never a failure), then refreshes the metadata session's contexts (their texts too where that replaces
// no unpushed edit) and selects the new version. It claims the session's one busy status (the metadata
// controller's SessionStatus) and is refused while it is busy or while the metadata session's guard
// gives a reason; its steps show there as "n/2 · step" and it ends completed with what was created and
// what the sync and the refresh did, or failed with the reason.
//
// stop() (a pruned session) and the destructor request stop and wait for the work.
// Errors: none reach callers; they end in the outcome's message and `failed`.
//
// Thread-safety: GUI thread only; syncXcodeMarketingVersion runs on any thread.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include <QObject>

#include "Core/Foundation/ProcessRunner.hpp"
#include "Core/Stores/ManagedModels.hpp"
#include "Vantrel/Foundation/ASCClientFactory.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"
#include "Vantrel/Metadata/MetadataControllerInterface.hpp"
#include "Vantrel/Session/SessionPart.hpp"
#include "Vantrel/Session/VersionBumpInterface.hpp"

namespace vantrel::app {

class VersionBump : public QObject, public VersionBumpInterface {
    Q_OBJECT
public:
    // The project of the app's stored build configuration, when one is picked.
    using ProjectLocator = std::function<std::optional<std::filesystem::path>(const ManagedApp& app)>;

    struct Services {
        // A fresh client for one operation under the app's key; may throw.
        StoredKeyClients ascClients{};
        ProjectLocator projectFor{};                   // none: no project is known; GUI thread
        const ProcessRunner* processRunner = nullptr;  // the default runner when none
        TaskPool& pool;
    };

    VersionBump(std::shared_ptr<MetadataControllerInterface> metadata, Services services,
                QObject* parent = nullptr);
    ~VersionBump() override;

    MetadataControllerInterface& metadata() const override { return part_.metadata(); }
    std::optional<PlatformContext> liveContext() const override;
    std::string suggestedNextVersion() const override;
    bool bumpVersion(const std::string& requested, std::function<void(BumpVersionOutcome)> done) override;
    void stop(std::function<void()> ended) override;

    // The project sync after a bump: the note for the user, never a failure.
    static std::string syncXcodeMarketingVersion(const std::optional<std::filesystem::path>& project,
                                                 const std::string& version, const ProcessRunner& runner,
                                                 std::stop_token stop = {});

private:
    // After the refresh: selects the platform's editable context (the new version's when listed) and
    // ends the bump with its message.
    void finish(ASCPlatform platform, const std::string& version, const std::string& versionId,
                const std::string& note, std::size_t edits, std::function<void(BumpVersionOutcome)> done);

    Services services_;
    SessionPart part_;
};

}  // namespace vantrel::app
