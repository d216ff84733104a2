/*
 * Builds the controllers and sheets of an app's session by handing each one its share of the
 * process-wide services. Parts that start from an app come first; readiness, submission,
 * screenshots and version bump are built over the session's metadata controller instead. Build and
 * TestFlight controllers are also recorded by weak pointer when made, and their sheets look them
 * up there, so such a sheet can only follow a controller made by this same factory.
 */
#include "Vantrel/StandardAppSessionFactory.hpp"

#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Revenue/FXRateStore.hpp"
#include "Vantrel/BuildUpload/BuildConfigStore.hpp"
#include "Vantrel/BuildUpload/BuildController.hpp"
#include "Vantrel/BuildUpload/ComplianceSwitch.hpp"
#include "Vantrel/BuildUpload/VersionBump.hpp"
#include "Vantrel/BuildUpload/Views/BuildSheet.hpp"
#include "Vantrel/BuildUpload/Views/BumpVersionSheet.hpp"
#include "Vantrel/Metadata/MetadataController.hpp"
#include "Vantrel/Release/ReleaseReadiness.hpp"
#include "Vantrel/Release/ReviewSubmissionController.hpp"
#include "Vantrel/Release/TestFlightController.hpp"
#include "Vantrel/Release/Views/SubmitToTestFlightSheet.hpp"
#include "Vantrel/Screenshots/ScreenshotsController.hpp"

namespace vantrel::app {

namespace {

// Keeps `part` among the ones made, by the interface its session holds; forgets the ones gone.
template <class Interface, class Part>
void remember(std::map<const Interface*, std::weak_ptr<Part>>& made, const std::shared_ptr<Part>& part) {
    // Clearing dead entries on each insertion keeps the map from growing as sessions come and go.
    std::erase_if(made, [](const auto& entry) { return entry.second.expired(); });
    // The key is the address of the interface part of the object, the same address madeBehind gets
    // from the session's reference. If a new part reuses a dead one's address, the assignment
    // replaces the old entry.
    made[part.get()] = part;
}

// The part made behind `held`; none when this factory did not make it or it is gone.
template <class Interface, class Part>
std::shared_ptr<Part> madeBehind(const std::map<const Interface*, std::weak_ptr<Part>>& made,
                                 const Interface& held) {
    // lock() gives null for a controller that has been destroyed, so an entry not yet cleared out
    // is as good as absent.
    const auto found = made.find(&held);
    return found == made.end() ? nullptr : found->second.lock();
}

}  // namespace

// Several services are references that the factory does not own. Pointers to them go on into the
// parts, so they must outlive the factory and the parts it made.
StandardAppSessionFactory::StandardAppSessionFactory(Services services) : services_(std::move(services)) {}

StandardAppSessionFactory::~StandardAppSessionFactory() = default;

// Pairs the client factory with the keychain, from which the app's key is chosen. A fresh value is
// built on each call, so no two parts share one.
StoredKeyClients StandardAppSessionFactory::appClients() const {
    return storedKeyClients(services_.clients, services_.keychain);
}

std::shared_ptr<MetadataControllerInterface> StandardAppSessionFactory::makeMetadata(const ManagedApp& app) {
    auto services = MetadataController::defaultServices(services_.store, &services_.desktop, services_.http,
                                                        services_.clients, services_.pool);
    // defaultServices is not given these two, so they are filled in here before the services are
    // moved into the controller.
    services.changes = &services_.changes;
    services.runningWork = &services_.runningWork;
    return std::make_shared<MetadataController>(app, std::move(services));
}

std::shared_ptr<RevenueController> StandardAppSessionFactory::makeRevenue(const ManagedApp& app) {
    // The cache belongs to the whole run, not to this controller, so revenue already pulled for an
    // app is at hand when its session is made again. The AI services want a shared keychain store,
    // so they get their own copy.
    return std::make_shared<RevenueController>(
        app,
        RevenueController::Services{.store = services_.store,
                                    .settings = &services_.settings,
                                    .keychain = services_.keychain,
                                    .clients = appClients(),
                                    .ai = RevenueController::defaultAIServices(
                                        std::make_shared<KeychainStore>(services_.keychain), services_.http),
                                    .rates = FXRateStore::shared(),
                                    .clock = services_.clock,
                                    .cache = &services_.revenueSessions,
                                    .pool = services_.pool});
}

std::shared_ptr<ASOWorkspaceModel> StandardAppSessionFactory::makeASOWorkspace(const ManagedApp& app) {
    // `refreshes` carries the shared refresh policy, while `scheduler` is the general one that
    // other parts also use; the two are not interchangeable.
    return std::make_shared<ASOWorkspaceModel>(
        app, ASOWorkspaceModel::Services{.store = services_.store,
                                         .refreshes = services_.keywordRefreshes,
                                         .http = services_.http,
                                         .clock = services_.clock,
                                         .scheduler = &services_.scheduler,
                                         .pool = services_.pool,
                                         .files = &services_.files,
                                         .desktop = &services_.desktop,
                                         .changes = &services_.changes});
}

std::shared_ptr<CompetitorsController> StandardAppSessionFactory::makeCompetitors(const ManagedApp& app) {
    return std::make_shared<CompetitorsController>(
        app, CompetitorsController::Services{.store = services_.store,
                                             .http = services_.http,
                                             .clock = services_.clock,
                                             .pool = services_.pool,
                                             .scheduler = &services_.scheduler});
}

std::shared_ptr<BuildControllerInterface> StandardAppSessionFactory::makeBuild(const ManagedApp& app) {
    BuildController::Services services{.pool = services_.pool};
    services.settings = &services_.settings;
    services.scheduler = &services_.scheduler;
    services.clients = appClients();
    // The keychain is captured by copy, so the callback does not depend on the factory staying
    // alive. It makes a new loader on each call and reads the key for the namespace it is given.
    services.loadKey = [keychain = services_.keychain](const std::string& nameSpace) {
        return ASCCredentialsLoader(keychain).loadRaw(nameSpace);
    };
    services.notifications = &services_.notifications;
    services.changes = &services_.changes;
    auto controller = std::make_shared<BuildController>(app, std::move(services));
    // Recorded while the concrete type is still known: the session receives only the interface,
    // and makeBuildSheet needs the whole controller back.
    remember(builds_, controller);
    return controller;
}

std::shared_ptr<ReviewsController> StandardAppSessionFactory::makeReviews(const ManagedApp& app) {
    // Takes only the app's id, unlike the other parts made from an app, which get the whole
    // ManagedApp.
    return std::make_shared<ReviewsController>(
        app.id,
        ReviewsController::standard(services_.store, services_.http, services_.clock, services_.pool));
}

std::shared_ptr<TestFlightControllerInterface> StandardAppSessionFactory::makeTestFlight(
    const ManagedApp& app) {
    // The compliance switch is made over the same settings as the one in makeReviewSubmission, so
    // both controllers go by the same stored choice.
    auto controller = std::make_shared<TestFlightController>(
        app, TestFlightController::Services{.clients = appClients(),
                                            .compliance = complianceSwitch(services_.settings),
                                            .store = services_.store,
                                            .pool = services_.pool});
    // Without this entry makeTestFlightSheet would return null for the controller.
    remember(testFlights_, controller);
    return controller;
}

std::shared_ptr<ReleaseReadinessInterface> StandardAppSessionFactory::makeReleaseReadiness(
    const std::shared_ptr<MetadataControllerInterface>& metadata) {
    // Shares ownership of the metadata controller, so it stays alive as long as this part holds
    // it. The caller should pass the session's own one, so that both work on the same state.
    return std::make_shared<ReleaseReadiness>(
        metadata, ReleaseReadiness::Services{
                      .ascClients = appClients(), .pool = services_.pool, .changes = &services_.changes});
}

std::shared_ptr<ReviewSubmissionControllerInterface> StandardAppSessionFactory::makeReviewSubmission(
    const std::shared_ptr<MetadataControllerInterface>& metadata) {
    // Each controller gets its own RealSleeper, while the task pool is shared with the other
    // parts.
    return std::make_shared<ReviewSubmissionController>(
        metadata,
        ReviewSubmissionController::Services{.ascClients = appClients(),
                                             .sleeper = std::make_shared<RealSleeper>(),
                                             .complianceSwitch = complianceSwitch(services_.settings),
                                             .pool = services_.pool});
}

std::shared_ptr<ScreenshotsControllerInterface> StandardAppSessionFactory::makeScreenshots(
    const std::shared_ptr<MetadataControllerInterface>& metadata) {
    return std::make_shared<ScreenshotsController>(
        metadata, ScreenshotsController::Services{.ascClients = appClients(), .pool = services_.pool});
}

std::shared_ptr<VersionBumpInterface> StandardAppSessionFactory::makeVersionBump(
    const std::shared_ptr<MetadataControllerInterface>& metadata) {
    VersionBump::Services services{.pool = services_.pool};
    services.ascClients = appClients();
    // The reference is bound to the settings object itself, not to the factory, so the callback
    // stays valid as long as the settings live. The project is looked up by bundle id, not by app
    // id, and at each call, so a project chosen later is found.
    services.projectFor = [&settings = services_.settings](const ManagedApp& app) {
        return BuildConfigStore(settings).project(app.bundleId);
    };
    return std::make_shared<VersionBump>(metadata, std::move(services));
}

QDialog* StandardAppSessionFactory::makeBuildSheet(BuildControllerInterface& build, QWidget* parent,
                                                   std::function<void()> onRequestSubmit,
                                                   std::function<void()> onRequestTestFlight) {
    // Null for a build this factory did not make or that is already gone, so callers must be ready
    // to get no sheet. The local pointer keeps the controller alive only until this method
    // returns.
    const auto controller = madeBehind(builds_, build);
    if (!controller)
        return nullptr;
    // The services are given by position, so their order here must match the sheet's. With a
    // parent, Qt's ownership deletes the sheet along with it; without one, the caller has to see
    // to that.
    return new BuildSheet(*controller, {&services_.scheduler, &services_.files, &services_.desktop},
                          std::move(onRequestSubmit), std::move(onRequestTestFlight), parent);
}

QDialog* StandardAppSessionFactory::makeBumpSheet(VersionBumpInterface& bump, QWidget* parent) {
    // The sheet works on the interface alone, so no lookup is needed and any VersionBumpInterface
    // will do.
    return new BumpVersionSheet(bump, parent);
}

QDialog* StandardAppSessionFactory::makeTestFlightSheet(TestFlightControllerInterface& testFlight,
                                                        QWidget* parent,
                                                        std::function<void()> onRequestBuildNewVersion) {
    // Follows the same rule as makeBuildSheet: no recorded, living controller, no sheet, and the
    // callback is then dropped without being called.
    const auto controller = madeBehind(testFlights_, testFlight);
    if (!controller)
        return nullptr;
    return new SubmitToTestFlightSheet(*controller, std::move(onRequestBuildNewVersion), parent);
}

}  // namespace vantrel::app
