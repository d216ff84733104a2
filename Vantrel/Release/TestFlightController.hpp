// Vantrel/Release/TestFlightController.hpp
//
// The per-app model behind the "Send to TestFlight" sheet: for one app and platform the recent builds and
// the beta groups of App Store Connect, the preselected build and groups, the user's choices (build,
// groups, the "What to test" text and its locale, Beta App Review for external groups), the reason a
// submission cannot start, the status and the outcome of the last submission.
//
// refresh() is one runner call that sends both requests at once (the builds on a second thread, one stop
// source; a failure stops the other). Only the newest refresh lands, and only while the platform is the
// one it was started for; a failed one keeps the lists and says so in loadError(). stopRefresh() ends
// the running refreshes (the sheet's close); nothing stops a submission, whose outcome stays here.
// submit() is one runner call (TestFlightSubmission) whose step texts arrive as the status; while one
// runs, the blocker says so (also after a refresh replaced its status) and another submit() does nothing.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>

#include "Core/Foundation/Log.hpp"
#include "Core/Records/BuildRecords.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Core/Stores/ManagedModels.hpp"
#include "Vantrel/Foundation/ASCClientFactory.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"
#include "Vantrel/Release/ExportCompliance.hpp"
#include "Vantrel/Release/TestFlightSubmission.hpp"
#include "Vantrel/Session/TestFlightControllerInterface.hpp"

namespace vantrel::app {

class TestFlightController : public QObject, public TestFlightControllerInterface {
    Q_OBJECT
public:
    struct Status {
        enum class Kind { idle, loading, submitting };
        Kind kind = Kind::idle;
        std::string message;

        static Status idle() { return {}; }
        static Status loading(std::string message) { return {Kind::loading, std::move(message)}; }
        static Status submitting(std::string message) { return {Kind::submitting, std::move(message)}; }
        friend bool operator==(const Status&, const Status&) = default;
    };
    using SubmitOutcome = TestFlightSubmission::Outcome;
    using Groups = std::vector<ASCResource<BetaGroupAttributes>>;

    struct Services {
        StoredKeyClients clients{};             // the app's key first, else the global one
        ExportCompliance::Switch compliance{};  // none: always declared
        std::shared_ptr<CoreStore> store{};     // none: the app as given; else re-read at each refresh
        TaskPool& pool;
    };

    static constexpr const char* loadingMessage = "Loading TestFlight state…";
    static constexpr int buildLimit = 20;

    TestFlightController(ManagedApp app, Services services, QObject* parent = nullptr);
    ~TestFlightController() override;

    const ManagedApp& app() const { return app_; }
    ASCPlatform platform() const override { return platform_; }
    void setPlatform(ASCPlatform platform) override;
    const Groups& groups() const { return groups_; }
    const std::vector<ASCBuildSummary>& builds() const { return builds_; }
    const std::optional<std::string>& selectedBuildId() const { return selectedBuildId_; }
    void setSelectedBuildId(std::optional<std::string> buildId) override;
    const std::set<std::string>& selectedGroupIds() const { return selectedGroupIds_; }
    void toggleGroup(const std::string& groupId);
    const std::string& whatToTest() const { return whatToTest_; }
    void setWhatToTest(std::string text);
    const std::string& locale() const { return locale_; }
    bool submitForExternalReview() const { return submitForExternalReview_; }
    void setSubmitForExternalReview(bool on);
    const Status& status() const { return status_; }
    const std::optional<SubmitOutcome>& outcome() const { return outcome_; }
    void clearOutcome();
    // "Couldn't load TestFlight state: " + the description, after the newest refresh failed.
    const std::optional<std::string>& loadError() const { return loadError_; }

    // `done` runs on the GUI thread when this refresh ends, whatever happened, unless `context` is gone.
    void refresh(QObject* context, std::function<void()> done) override;
    void stopRefresh();
    // `done` runs when the outcome is set, or at once when a submission is already running.
    void submit(std::function<void()> done = {});

    std::optional<std::string> submitBlocker() const;
    bool hasValidBuild() const;
    std::optional<ASCBuildSummary> selectedSummary() const;
    Groups selectedGroups() const;
    bool includesExternalGroups() const;

    // Internal groups first, then by name (a missing one as empty), plain comparison.
    static Groups sorted(Groups groups);

Q_SIGNALS:
    // Any field above changed.
    void changed();

private:
    struct Loaded {
        Groups groups;
        std::vector<ASCBuildSummary> builds;
    };

    static Loaded load(const StoredKeyClients& clients, const std::string& nameSpace,
                       const std::string& appId, ASCPlatform platform, std::stop_token stop);
    void apply(Loaded loaded);
    void refreshEnded(int generation, std::exception_ptr error, ASCPlatform startedFor);
    void setStatus(Status status);
    void reloadApp();

    ManagedApp app_;
    Services services_;
    Logger logger_{std::string(kLogSubsystem), "TestFlightController"};
    ASCPlatform platform_ = ASCPlatform::iOS;
    Groups groups_;
    std::vector<ASCBuildSummary> builds_;
    std::optional<std::string> selectedBuildId_;
    std::set<std::string> selectedGroupIds_;
    std::string whatToTest_;
    std::string locale_ = "en-US";
    bool submitForExternalReview_ = true;
    Status status_;
    std::optional<SubmitOutcome> outcome_;
    std::optional<std::string> loadError_;
    int refreshGeneration_ = 0;
    std::map<int, std::unique_ptr<BackgroundOperation>> refreshes_;
    BackgroundOperation submission_;
};

}  // namespace vantrel::app
