// Vantrel/StandardAppSessionFactory.hpp
//
// The program's AppSessionFactory, made once in main.cpp over the process-wide services: it makes
// every part of an app's session (its App Store Connect clients under the app's stored key, else the
// global one) and the sheets of the parts it made. A build or TestFlight sheet works on the whole
// controller, not on the interface the session holds, so the factory keeps the build and TestFlight
// controllers it made, while they live, by that interface, and makes a sheet only over one of them
// (none for a part it did not make).
//
// Thread-safety: GUI thread only.
#pragma once

#include <map>
#include <memory>

#include "Core/Foundation/Time.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Core/Stores/KeychainStore.hpp"
#include "Vantrel/ASO/KeywordRefreshScheduler.hpp"
#include "Vantrel/Foundation/ASCClientFactory.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Foundation/DesktopNotifications.hpp"
#include "Vantrel/Foundation/DesktopServices.hpp"
#include "Vantrel/Foundation/FilePicker.hpp"
#include "Vantrel/Foundation/RunningWork.hpp"
#include "Vantrel/Foundation/Scheduler.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"
#include "Vantrel/Revenue/RevenueSessionCache.hpp"
#include "Vantrel/Session/AppSessionFactory.hpp"
#include "Vantrel/Session/Views/AppSessionSheets.hpp"

namespace vantrel::app {

class BuildController;
class TestFlightController;

class StandardAppSessionFactory final : public AppSessionFactory, public AppSessionSheets {
public:
    struct Services {
        std::shared_ptr<CoreStore> store;
        AppSettings& settings;
        TaskPool& pool;
        Scheduler& scheduler;
        StoreChanges& changes;
        KeychainStore keychain;
        ASCClientFactory clients;
        std::shared_ptr<const HTTPClient> http;
        std::shared_ptr<const Clock> clock;
        // Every app's last pulled revenue for this run.
        RevenueSessionCache& revenueSessions;
        // The ASO tabs' refreshes share the background daemon's policy but run their own loops.
        std::shared_ptr<const KeywordRefreshScheduler> keywordRefreshes;
        DesktopServices& desktop;
        // The main window's file dialogs.
        FilePicker& files;
        // The program's one notification sender: a build ready to submit.
        DesktopNotifications& notifications;
        // Where a translation says how far it got.
        RunningWork& runningWork;
    };

    explicit StandardAppSessionFactory(Services services);
    ~StandardAppSessionFactory() override;

    std::shared_ptr<MetadataControllerInterface> makeMetadata(const ManagedApp& app) override;
    std::shared_ptr<RevenueController> makeRevenue(const ManagedApp& app) override;
    std::shared_ptr<ASOWorkspaceModel> makeASOWorkspace(const ManagedApp& app) override;
    std::shared_ptr<CompetitorsController> makeCompetitors(const ManagedApp& app) override;
    std::shared_ptr<BuildControllerInterface> makeBuild(const ManagedApp& app) override;
    std::shared_ptr<ReviewsController> makeReviews(const ManagedApp& app) override;
    std::shared_ptr<TestFlightControllerInterface> makeTestFlight(const ManagedApp& app) override;
    std::shared_ptr<ReleaseReadinessInterface> makeReleaseReadiness(
        const std::shared_ptr<MetadataControllerInterface>& metadata) override;
    std::shared_ptr<ReviewSubmissionControllerInterface> makeReviewSubmission(
        const std::shared_ptr<MetadataControllerInterface>& metadata) override;
    std::shared_ptr<ScreenshotsControllerInterface> makeScreenshots(
        const std::shared_ptr<MetadataControllerInterface>& metadata) override;
    std::shared_ptr<VersionBumpInterface> makeVersionBump(
        const std::shared_ptr<MetadataControllerInterface>& metadata) override;

    QDialog* makeBuildSheet(BuildControllerInterface& build, QWidget* parent,
                            std::function<void()> onRequestSubmit,
                            std::function<void()> onRequestTestFlight) override;
    QDialog* makeBumpSheet(VersionBumpInterface& bump, QWidget* parent) override;
    QDialog* makeTestFlightSheet(TestFlightControllerInterface& testFlight, QWidget* parent,
                                 std::function<void()> onRequestBuildNewVersion) override;

private:
    StoredKeyClients appClients() const;

    Services services_;
    std::map<const BuildControllerInterface*, std::weak_ptr<BuildController>> builds_;
    std::map<const TestFlightControllerInterface*, std::weak_ptr<TestFlightController>> testFlights_;
};

}  // namespace vantrel::app
