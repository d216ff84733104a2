// Vantrel/Release/ReleaseReadiness.hpp
//
// The release readiness of one app's session, for the version selected in its metadata session: of
// the version's recent builds (its platform and version string), whether any finished processing
// (VALID) and whether the newest of those has its export compliance answered; for an editable version,
// its App Review information. It reads them again when the build check is asked for, when a build was
// attached to this app's version (by its current App Store ID), and whenever the metadata session says
// the selected version is to be read again (another context selected clears them first). Each pull of
// the texts reads them along, with the pull's client. A refresh asked for while one runs supersedes it:
// the older answer is dropped and the newer runs after it. A failed reading clears all three and keeps
// its error's text until a reading succeeds or another context is selected.
//
// stop() (a pruned session) and the destructor request stop and wait for the work.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Stores/PlatformContext.hpp"
#include "Vantrel/Foundation/ASCClientFactory.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"
#include "Vantrel/Metadata/MetadataControllerInterface.hpp"
#include "Vantrel/Session/ReleaseReadinessInterface.hpp"
#include "Vantrel/Session/SessionPart.hpp"

namespace vantrel::app {

class ReleaseReadiness : public ReleaseReadinessInterface {
    Q_OBJECT
public:
    struct Services {
        // A fresh client for one operation under the app's key; may throw.
        StoredKeyClients ascClients{};
        TaskPool& pool;
        StoreChanges* changes = nullptr;  // where attached builds are heard
    };

    ReleaseReadiness(std::shared_ptr<MetadataControllerInterface> metadata, Services services,
                     QObject* parent = nullptr);
    ~ReleaseReadiness() override;

    std::optional<bool> editableBuildIsReady() const override { return ready_; }
    std::optional<bool> editableBuildComplianceAnswered() const override { return complianceAnswered_; }
    const std::optional<ReviewInfoReadiness>& reviewInfo() const override { return reviewInfo_; }
    const std::optional<std::string>& buildCheckFailure() const override { return checkFailure_; }
    bool canSubmitForReview() const override;
    std::optional<QString> submitDisabledReason() const override;
    void refreshEditableBuildStatus(QObject* context, std::function<void()> done) override;
    void stop(std::function<void()> ended) override;

private:
    struct BuildStatus {
        std::optional<bool> ready;
        std::optional<bool> compliance;
        std::optional<ReviewInfoReadiness> review;
        std::optional<std::string> failure;
    };

    static BuildStatus fetchBuildStatus(const ASCClientProtocol& client, const std::string& appStoreId,
                                        const PlatformContext& context, std::stop_token stop);
    // A reading that failed: nothing known, and the error's text.
    static BuildStatus failedCheck(std::exception_ptr error, const Logger& logger);
    MetadataControllerInterface& metadata() const { return part_.metadata(); }
    MetadataFacts facts() const;
    template <class T>
    void assign(T& field, T value);
    void setBuildStatus(BuildStatus status);
    // What a pull read: an older refresh still on its way is superseded.
    void adoptPulledStatus(BuildStatus status);
    void refreshBuildStatus(std::function<void()> done = {});

    Services services_;
    SessionPart part_;

    std::optional<bool> ready_;
    std::optional<bool> complianceAnswered_;
    std::optional<ReviewInfoReadiness> reviewInfo_;
    std::optional<std::string> checkFailure_;

    std::uint64_t generation_ = 0;
    std::vector<std::function<void()>> waiters_;
    bool rerun_ = false;
};

}  // namespace vantrel::app
