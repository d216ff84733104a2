// Vantrel/Release/ReviewSubmissionController.hpp
//
// The per-app controller that sends the selected App Store version to App Review: the pre-flight
// self-heal (choose and attach a build, declare its export compliance when the app's switch says so and
// wait for it to show, copy missing support and marketing URLs), then the review submission (reuse or
// create the draft, add the version, submit). It reads the app, the selected context and the source
// locale of the app's metadata controller, and claims the app session's one busy status (the metadata
// controller's SessionStatus): refused while it is busy, it shows the submission's steps as "n/4 · step"
// and ends completed or failed with the outcome's message. A successful submission sets the submitted
// version's contexts in the metadata controller to the outcome's stateAfter before it says so.
//
// submitForReview's completion runs on the GUI thread once the work has ended, also when refused (false
// returned). stop() (a pruned session) and the destructor request stop and wait for the work.
// Errors: none reach callers; they end in the outcome's message and `failed`, and are logged.
//
// Thread-safety: GUI thread only; the statics keep no state and run on any thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <QObject>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Stores/PlatformContext.hpp"
#include "Vantrel/Foundation/ASCClientFactory.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"
#include "Vantrel/Metadata/MetadataControllerInterface.hpp"
#include "Vantrel/Release/ExportCompliance.hpp"
#include "Vantrel/Session/ReviewSubmissionControllerInterface.hpp"
#include "Vantrel/Session/SessionPart.hpp"

namespace vantrel::app {

class ReviewSubmissionController : public QObject, public ReviewSubmissionControllerInterface {
    Q_OBJECT
public:
    struct Services {
        // A fresh client for one operation under the app's key; may throw.
        StoredKeyClients ascClients{};
        std::shared_ptr<const Sleeper> sleeper{};     // the real sleeper when none
        ExportCompliance::Switch complianceSwitch{};  // none: compliance is declared
        TaskPool& pool;
    };

    ReviewSubmissionController(std::shared_ptr<MetadataControllerInterface> metadata, Services services,
                               QObject* parent = nullptr);
    ~ReviewSubmissionController() override;

    // The metadata controller whose version this submits; the sheet reads its state.
    MetadataControllerInterface& metadata() const override { return part_.metadata(); }

    bool submitForReview(std::function<void(SubmitForReviewOutcome)> done) override;

    // Requests stop of the running submission; later ones are refused. `ended` runs from the event loop
    // once no work runs.
    void stop(std::function<void()> ended) override;

    // The submission's pre-flight: picks and attaches a build, declares its compliance when
    // `declareCompliance` (the app's switch) says so and polls until it shows, and fills missing support
    // and marketing URLs; returns the report, never throws.
    static std::string preflightSelfHeal(const ASCClientProtocol& client, const PlatformContext& context,
                                         const std::string& appStoreId, const std::string& sourceLocale,
                                         bool declareCompliance, const Sleeper& sleeper, const Logger& logger,
                                         const std::function<void(const std::string&)>& progress,
                                         std::stop_token stop = {});
    static void checkLocaleURLs(const ASCClientProtocol& client, const std::string& versionId,
                                const std::string& sourceLocale, std::vector<std::string>& report,
                                const Logger& logger, std::stop_token stop = {});
    static bool hasNonBlankText(const std::optional<std::string>& text);

private:
    // App Store Connect took a submission of the version with this id: its contexts in the metadata
    // session take the state it now has, at once.
    void adoptSubmittedState(const std::string& versionId, const std::string& state);

    Services services_;
    SessionPart part_;
};

}  // namespace vantrel::app
