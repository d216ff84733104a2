// Vantrel/Revenue/WorkspaceRevenueModel.hpp
//
// Last week's proceeds across the workspace for the home page. A reload finds the vendor numbers the
// apps' credentials carry (an app's own, else the global one; apps that share one share its
// download), fetches the seven days up to yesterday and the seven before for each vendor in turn,
// merges the days (a day read for one vendor counts as read; a day no vendor read and one failed counts
// as failed, whatever the others answered) and has them summed into one
// WorkspaceRevenueSummary. A summary is kept with its fetch time in "WorkspaceRevenue.cache.v1", so
// it shows at once after a restart, and is reloaded on a refresh once it is six hours old, or after
// a reload that found no vendor number.
//
// When a vendor's days failed while another vendor's same days were read, the summary would read as
// complete; `incompleteNote` says what it lacks ("Vendor # n: k report day(s) failed — reason") and
// is kept with it. A vendor whose key cannot be loaded while another's can has each of its days failed
// for that reason, so the note names it too. The days that failed for every vendor are counted per window
// (`unreadDays`) and kept with it too, so the card never presents a partial week as the week. A change of
// credentials drops the summary and its cache; a reload that was running across it applies nothing.
//
// Thread-safety: GUI thread only; the fetch runs on a worker over copied inputs.
#pragma once

#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Revenue/SalesReportService.hpp"
#include "Core/Revenue/WorkspaceRevenueSummary.hpp"
#include "Core/Stores/KeychainStore.hpp"
#include "Vantrel/Foundation/ASCClientFactory.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"
#include "Vantrel/Home/WorkspaceRevenue.hpp"

namespace vantrel::app {

class WorkspaceRevenueModel final : public WorkspaceRevenue {
    Q_OBJECT
public:
    struct Services {
        AppSettings* settings = nullptr;
        KeychainStore keychain{};  // the vendor numbers
        StoredKeyClients clients{};
        std::shared_ptr<const Clock> clock{};
        TaskPool& pool;
        StoreChanges* changes = nullptr;
    };

    // One app, copied on the GUI thread with the SKUs already known to be its.
    struct AppInput {
        std::string id;
        std::string appStoreId;
        std::string bundleId;
        std::set<std::string> knownAppSKUs;
    };

    struct Outcome {
        enum class Kind { ok, failed, noVendor };
        Kind kind = Kind::noVendor;
        WorkspaceRevenueSummary summary;  // ok
        std::string message;              // failed
        std::string incompleteNote;       // ok
        UnreadDays unreadDays;            // ok
    };

    using DayResults = std::vector<SalesReportService::DayResult>;

    static constexpr const char* cacheKey = "WorkspaceRevenue.cache.v1";
    static constexpr double staleAfterSeconds = 21600;
    static constexpr int windowDays = 7;

    explicit WorkspaceRevenueModel(Services services, QObject* parent = nullptr);
    ~WorkspaceRevenueModel() override;

    const std::optional<WorkspaceRevenueSummary>& summary() const override { return summary_; }
    std::optional<TimePoint> fetchedAt() const override { return fetchedAt_; }
    RevenueStatus status() const override { return status_; }
    std::string incompleteNote() const override { return incompleteNote_; }
    UnreadDays unreadDays() const override { return unreadDays_; }

    void refreshIfStale(const std::vector<ManagedApp>& apps) override;
    void reload(const std::vector<ManagedApp>& apps) override;
    bool isFetching() const { return runner_.isRunning(); }

    static Outcome fetchOutcome(const std::vector<AppInput>& apps, const KeychainStore& keychain,
                                const StoredKeyClients& clients, TimePoint now, std::stop_token stop = {});
    // The days of both lists by date; a day's rows joined, ok when either was, else failed when either was.
    static DayResults mergeDayResults(const DayResults& accumulated, const DayResults& added);
    // The days of a vendor that failed while the merged day was read.
    static std::string incompleteNoteOf(const std::string& vendorNumber, const DayResults& vendorDays,
                                        const DayResults& merged);

private:
    void apply(const Outcome& outcome, const std::vector<AppInput>& apps);
    void credentialsChanged();
    void restoreCache();
    void writeCache() const;
    void setStatus(RevenueStatus status);

    Services services_;
    Logger logger_;
    BackgroundOperation runner_;
    std::optional<WorkspaceRevenueSummary> summary_;
    std::optional<TimePoint> fetchedAt_;
    RevenueStatus status_;
    std::string incompleteNote_;
    UnreadDays unreadDays_;
    int credentialsEpoch_ = 0;
    std::optional<std::vector<ManagedApp>> waitingReload_;  // asked for while a stale reload ended
};

}  // namespace vantrel::app
