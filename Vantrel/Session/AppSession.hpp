// Vantrel/Session/AppSession.hpp
//
// What the main window keeps of one app while the app stays in the data store, so switching apps
// loses nothing: the session's parts with their running work, and the tab last shown. The
// AppSessionStore makes each part through the program's AppSessionFactory; a part the program does
// not make is none. The parts made over the metadata controller exist only with it.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "Vantrel/ASO/ASOWorkspaceModel.hpp"
#include "Vantrel/Competitors/CompetitorsController.hpp"
#include "Vantrel/Metadata/MetadataControllerInterface.hpp"
#include "Vantrel/Revenue/RevenueController.hpp"
#include "Vantrel/Reviews/ReviewsController.hpp"
#include "Vantrel/Session/BuildControllerInterface.hpp"
#include "Vantrel/Session/ReleaseReadinessInterface.hpp"
#include "Vantrel/Session/ReviewSubmissionControllerInterface.hpp"
#include "Vantrel/Session/ScreenshotsControllerInterface.hpp"
#include "Vantrel/Session/TabKind.hpp"
#include "Vantrel/Session/TestFlightControllerInterface.hpp"
#include "Vantrel/Session/VersionBumpInterface.hpp"

namespace vantrel::app {

struct AppSession {
    std::string appID;
    std::shared_ptr<MetadataControllerInterface> metadata;
    TabKind selectedTab = TabKind::metadata;
    // Restored from the session cache when made.
    std::shared_ptr<RevenueController> revenue = {};
    // The ASO tab's keyword workspace; it follows the metadata controller's pulls.
    std::shared_ptr<ASOWorkspaceModel> aso = {};
    // Its Refresh all outlives the competitors tab.
    std::shared_ptr<CompetitorsController> competitors = {};
    std::shared_ptr<BuildControllerInterface> build = {};
    // Its pull outlives the reviews page.
    std::shared_ptr<ReviewsController> reviews = {};
    std::shared_ptr<TestFlightControllerInterface> testFlight = {};
    // Made over the metadata controller.
    std::shared_ptr<ReleaseReadinessInterface> readiness = {};
    std::shared_ptr<ReviewSubmissionControllerInterface> reviewSubmission = {};
    std::shared_ptr<ScreenshotsControllerInterface> screenshots = {};
    std::shared_ptr<VersionBumpInterface> bump = {};
};

}  // namespace vantrel::app
