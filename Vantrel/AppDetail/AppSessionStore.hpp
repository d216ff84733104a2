// Vantrel/AppDetail/AppSessionStore.hpp
//
// The per-app sessions of the main window: one AppSession per app, created the first time the app's
// detail view is shown and kept while the app stays in the data store, so switching apps loses
// nothing a session holds (the metadata controller with its running work, the release readiness, the
// submission for review, the screenshot transfers and the version bump made over it, the competitors'
// refresh, the reviews pull, the tab last shown).
//
// A session's ASO workspace follows its metadata controller's status, so the ASO tab reads the app and
// its texts again after each pull.
//
// prune() drops the sessions of apps that left. A dropped session asks its controllers to stop and is
// kept aside until each of them says its work ended, so no work outlives its controller's
// bookkeeping; it is released from the event loop then, never from inside the controller's call.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "Core/Stores/ManagedModels.hpp"
#include "Vantrel/ASO/ASOWorkspaceModel.hpp"
#include "Vantrel/AppDetail/BuildControllerInterface.hpp"
#include "Vantrel/AppDetail/TabKind.hpp"
#include "Vantrel/AppDetail/VersionBumpInterface.hpp"
#include "Vantrel/Competitors/CompetitorsController.hpp"
#include "Vantrel/Metadata/MetadataControllerInterface.hpp"
#include "Vantrel/Release/ReleaseReadinessInterface.hpp"
#include "Vantrel/Release/ReviewSubmissionController.hpp"
#include "Vantrel/Release/TestFlightControllerInterface.hpp"
#include "Vantrel/Revenue/RevenueController.hpp"
#include "Vantrel/Reviews/ReviewsController.hpp"
#include "Vantrel/Screenshots/ScreenshotsController.hpp"

namespace vantrel::app {

struct AppSession {
    using TabKind = app::TabKind;
    std::string appID;
    // None while the program has no metadata controller to make.
    std::shared_ptr<MetadataControllerInterface> metadata;
    TabKind selectedTab = TabKind::metadata;
    // Restored from the session cache when made; none while the program has no revenue to make.
    std::shared_ptr<RevenueController> revenue = {};
    // The ASO tab's keyword workspace; none while the program has none to make.
    std::shared_ptr<ASOWorkspaceModel> aso = {};
    // Its Refresh all outlives the competitors tab; none while the program has none to make.
    std::shared_ptr<CompetitorsController> competitors = {};
    // None while the program has no build controller to make.
    std::shared_ptr<BuildControllerInterface> build = {};
    // Its pull outlives the reviews page; none while the program has none to make.
    std::shared_ptr<ReviewsController> reviews = {};
    // None while the program has no TestFlight controller to make.
    std::shared_ptr<TestFlightControllerInterface> testFlight = {};
    // Made over the metadata controller; none while the program has none to make.
    std::shared_ptr<ReleaseReadinessInterface> readiness = {};
    std::shared_ptr<ReviewSubmissionController> reviewSubmission = {};
    std::shared_ptr<ScreenshotsController> screenshots = {};
    std::shared_ptr<VersionBumpInterface> bump = {};
};

class AppSessionStore {
public:
    using MetadataFactory = std::function<std::shared_ptr<MetadataControllerInterface>(const ManagedApp&)>;
    using RevenueFactory = std::function<std::shared_ptr<RevenueController>(const ManagedApp&)>;
    using ASOFactory = std::function<std::shared_ptr<ASOWorkspaceModel>(const ManagedApp&)>;
    using CompetitorsFactory = std::function<std::shared_ptr<CompetitorsController>(const ManagedApp&)>;
    using BuildFactory = std::function<std::shared_ptr<BuildControllerInterface>(const ManagedApp&)>;
    using TestFlightFactory =
        std::function<std::shared_ptr<TestFlightControllerInterface>(const ManagedApp&)>;
    using ReviewsFactory = std::function<std::shared_ptr<ReviewsController>(const ManagedApp&)>;
    // Called with the session's metadata controller once it is made.
    using ReleaseReadinessFactory = std::function<std::shared_ptr<ReleaseReadinessInterface>(
        const std::shared_ptr<MetadataControllerInterface>&)>;
    using ReviewSubmissionFactory = std::function<std::shared_ptr<ReviewSubmissionController>(
        const std::shared_ptr<MetadataControllerInterface>&)>;
    using ScreenshotsFactory = std::function<std::shared_ptr<ScreenshotsController>(
        const std::shared_ptr<MetadataControllerInterface>&)>;
    using VersionBumpFactory = std::function<std::shared_ptr<VersionBumpInterface>(
        const std::shared_ptr<MetadataControllerInterface>&)>;

    explicit AppSessionStore(MetadataFactory makeMetadata = {}, RevenueFactory makeRevenue = {},
                             ASOFactory makeASO = {}, CompetitorsFactory makeCompetitors = {},
                             BuildFactory makeBuild = {}, ReviewsFactory makeReviews = {},
                             TestFlightFactory makeTestFlight = {},
                             ReviewSubmissionFactory makeReviewSubmission = {},
                             ScreenshotsFactory makeScreenshots = {},
                             ReleaseReadinessFactory makeReleaseReadiness = {},
                             VersionBumpFactory makeVersionBump = {});
    ~AppSessionStore();
    AppSessionStore(const AppSessionStore&) = delete;
    AppSessionStore& operator=(const AppSessionStore&) = delete;

    // The app's session; the first call for an app builds it, later calls return the same one.
    std::shared_ptr<AppSession> session(const ManagedApp& app);
    void prune(const std::set<std::string>& keeping);
    const std::map<std::string, std::shared_ptr<AppSession>>& sessions() const { return sessions_; }
    // Dropped sessions whose controller's work has not ended yet.
    std::size_t stoppingCount() const { return stopping_->size(); }

private:
    using Stopping = std::map<const AppSession*, std::shared_ptr<AppSession>>;

    void keepUntilStopped(std::shared_ptr<AppSession> dropped);
    static void followPulls(MetadataControllerInterface& metadata, ASOWorkspaceModel& aso);

    MetadataFactory makeMetadata_;
    RevenueFactory makeRevenue_;
    ASOFactory makeASO_;
    CompetitorsFactory makeCompetitors_;
    BuildFactory makeBuild_;
    ReviewsFactory makeReviews_;
    TestFlightFactory makeTestFlight_;
    ReviewSubmissionFactory makeReviewSubmission_;
    ScreenshotsFactory makeScreenshots_;
    ReleaseReadinessFactory makeReleaseReadiness_;
    VersionBumpFactory makeVersionBump_;
    std::map<std::string, std::shared_ptr<AppSession>> sessions_;
    std::shared_ptr<Stopping> stopping_ = std::make_shared<Stopping>();
};

}  // namespace vantrel::app
