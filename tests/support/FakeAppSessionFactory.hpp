// tests/support/FakeAppSessionFactory.hpp
//
// An app session factory for the session store's tests: each part is made by the function the test
// sets in its member of the same name; a part without one is none. Header-only, for the application's
// tests.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <memory>

#include "Vantrel/Session/AppSessionFactory.hpp"

namespace vantrel::testing {

// Hands out an app session's parts by passing each request to a replaceable function. The make
// methods share one path: each gives its matching function member and its own argument to made(),
// which calls the function or, if it is empty, returns a null pointer. The members are read at the
// moment of the call, so a test must set one before the part is asked for and may replace it
// between two requests.
class FakeAppSessionFactory final : public app::AppSessionFactory {
public:
    // Parts built from the app alone. The function gets a reference to the app, so whatever it
    // keeps past the call has to be copied.
    template <class Part>
    using ForApp = std::function<std::shared_ptr<Part>(const ManagedApp&)>;
    // Parts built over a metadata controller. The function gets the shared pointer itself, so a
    // part can copy it and keep the controller alive.
    template <class Part>
    using OverMetadata =
        std::function<std::shared_ptr<Part>(const std::shared_ptr<app::MetadataControllerInterface>&)>;

    ForApp<app::MetadataControllerInterface> metadata;
    ForApp<app::RevenueController> revenue;
    ForApp<app::ASOWorkspaceModel> aso;
    ForApp<app::CompetitorsController> competitors;
    ForApp<app::BuildControllerInterface> build;
    ForApp<app::ReviewsController> reviews;
    ForApp<app::TestFlightControllerInterface> testFlight;
    OverMetadata<app::ReleaseReadinessInterface> readiness;
    OverMetadata<app::ReviewSubmissionControllerInterface> reviewSubmission;
    OverMetadata<app::ScreenshotsControllerInterface> screenshots;
    OverMetadata<app::VersionBumpInterface> bump;

    std::shared_ptr<app::MetadataControllerInterface> makeMetadata(const ManagedApp& app) override {
        return made(metadata, app);
    }
    std::shared_ptr<app::RevenueController> makeRevenue(const ManagedApp& app) override {
        return made(revenue, app);
    }
    std::shared_ptr<app::ASOWorkspaceModel> makeASOWorkspace(const ManagedApp& app) override {
        return made(aso, app);
    }
    std::shared_ptr<app::CompetitorsController> makeCompetitors(const ManagedApp& app) override {
        return made(competitors, app);
    }
    std::shared_ptr<app::BuildControllerInterface> makeBuild(const ManagedApp& app) override {
        return made(build, app);
    }
    std::shared_ptr<app::ReviewsController> makeReviews(const ManagedApp& app) override {
        return made(reviews, app);
    }
    std::shared_ptr<app::TestFlightControllerInterface> makeTestFlight(const ManagedApp& app) override {
        return made(testFlight, app);
    }
    std::shared_ptr<app::ReleaseReadinessInterface> makeReleaseReadiness(
        const std::shared_ptr<app::MetadataControllerInterface>& over) override {
        return made(readiness, over);
    }
    std::shared_ptr<app::ReviewSubmissionControllerInterface> makeReviewSubmission(
        const std::shared_ptr<app::MetadataControllerInterface>& over) override {
        return made(reviewSubmission, over);
    }
    std::shared_ptr<app::ScreenshotsControllerInterface> makeScreenshots(
        const std::shared_ptr<app::MetadataControllerInterface>& over) override {
        return made(screenshots, over);
    }
    std::shared_ptr<app::VersionBumpInterface> makeVersionBump(
        const std::shared_ptr<app::MetadataControllerInterface>& over) override {
        return made(bump, over);
    }

private:
    // The return type is that of the call, a shared pointer to the part, so the null in the other
    // branch converts to it; decltype only names the type and calls nothing.
    template <class Make, class Argument>
    static auto made(const Make& make, const Argument& argument) -> decltype(make(argument)) {
        // Emptiness is tested first because calling an empty std::function throws
        // std::bad_function_call.
        return make ? make(argument) : nullptr;
    }
};

}  // namespace vantrel::testing
