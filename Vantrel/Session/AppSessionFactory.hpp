// Vantrel/Session/AppSessionFactory.hpp
//
// Makes the parts of an app's session: one call per part, each a fresh object for that app, or none
// when the program has no such part. The parts of the app's texts are made over its metadata
// controller, which the store makes first. The program's one implementation is made once in main.cpp
// with the process-wide services; tests use a fake. A new part of the session is a member of
// AppSession, a call here and the store's line that makes it (and stops it, when it runs work).
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>

#include "Core/Stores/ManagedModels.hpp"
#include "Vantrel/Session/AppSession.hpp"

namespace vantrel::app {

class AppSessionFactory {
public:
    virtual ~AppSessionFactory() = default;

    virtual std::shared_ptr<MetadataControllerInterface> makeMetadata(const ManagedApp& app) = 0;
    virtual std::shared_ptr<RevenueController> makeRevenue(const ManagedApp& app) = 0;
    virtual std::shared_ptr<ASOWorkspaceModel> makeASOWorkspace(const ManagedApp& app) = 0;
    virtual std::shared_ptr<CompetitorsController> makeCompetitors(const ManagedApp& app) = 0;
    virtual std::shared_ptr<BuildControllerInterface> makeBuild(const ManagedApp& app) = 0;
    virtual std::shared_ptr<ReviewsController> makeReviews(const ManagedApp& app) = 0;
    virtual std::shared_ptr<TestFlightControllerInterface> makeTestFlight(const ManagedApp& app) = 0;

    // Over the session's metadata controller.
    virtual std::shared_ptr<ReleaseReadinessInterface> makeReleaseReadiness(
        const std::shared_ptr<MetadataControllerInterface>& metadata) = 0;
    virtual std::shared_ptr<ReviewSubmissionControllerInterface> makeReviewSubmission(
        const std::shared_ptr<MetadataControllerInterface>& metadata) = 0;
    virtual std::shared_ptr<ScreenshotsControllerInterface> makeScreenshots(
        const std::shared_ptr<MetadataControllerInterface>& metadata) = 0;
    virtual std::shared_ptr<VersionBumpInterface> makeVersionBump(
        const std::shared_ptr<MetadataControllerInterface>& metadata) = 0;
};

}  // namespace vantrel::app
