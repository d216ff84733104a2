// tests/Vantrel/Release/ReviewSubmissionSupport.hpp
//
// The metadata controller's fixture with the release readiness and a review-submission controller over
// it: the same clients (the stand-in App Store Connect or the fake), the app's compliance switch as a
// test sets it.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>

#include "Vantrel/Release/ReleaseReadiness.hpp"
#include "Vantrel/Release/ReviewSubmissionController.hpp"
#include "tests/Vantrel/Metadata/MetadataControllerSupport.hpp"

namespace vantrel::app::testing {

class ReviewSubmissionFixture : public MetadataControllerFixture {
protected:
    using MetadataControllerFixture::MetadataControllerFixture;

    ExportCompliance::Switch complianceSwitch;  // none: on

    std::unique_ptr<ReleaseReadiness> makeReadiness(std::shared_ptr<MetadataController> metadata) {
        return std::make_unique<ReleaseReadiness>(
            std::move(metadata),
            ReleaseReadiness::Services{
                .ascClients = services().ascClients, .pool = WorkerPool::shared(), .changes = &storeChanges});
    }

    std::unique_ptr<ReviewSubmissionController> makeReview(std::shared_ptr<MetadataController> metadata) {
        return std::make_unique<ReviewSubmissionController>(
            std::move(metadata), ReviewSubmissionController::Services{.ascClients = services().ascClients,
                                                                      .complianceSwitch = complianceSwitch,
                                                                      .pool = WorkerPool::shared()});
    }

    // Until the build check asked for now has ended.
    static void settle(ReleaseReadinessInterface& readiness) {
        bool done = false;
        readiness.refreshEditableBuildStatus(nullptr, [&] { done = true; });
        EXPECT_TRUE(processUntil([&] { return done; }));
    }
};

}  // namespace vantrel::app::testing
