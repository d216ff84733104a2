// Vantrel/ASO/ASOWorkspaceModel.hpp
//
// The keyword workspace of one app's ASO tab: the app's tracked keywords with their newest snapshots,
// the health of the whole set and the rank alerts of the last seven days, in display order, and the
// two refresh loops with their progress (refresh all and the auto-refresh of stale keywords). It lives
// in the app's session, so a refresh outlives leaving the tab but not the session.
//
// It re-reads the store when the store says keywords or snapshots of its app changed (one re-read per
// turn of the event loop; a batch of other apps is not read) and after each refresh it runs. While a loop
// runs the order of the rows stays as it was; the rows are sorted again when the loop ends.
//
// Refresh all measures every stale keyword back to back and ends with a summary that stays until
// dismissed; a refresh that throws counts as failed and the first error joins the summary. It stops
// the auto-refresh first. The auto-refresh measures the stale keywords 1.5 s apart; stopping it
// abandons the keyword in flight. Each loop run has a generation: a stopped run's late results and
// its end change nothing of the run that followed it.
//
// Each run reads the app from the store when it starts (its App Store ID may have been saved since the
// model was made) and each keyword by its id before measuring it: one deleted meanwhile, or while it
// is measured, is skipped and counted neither way. A keyword whose refresh fails in transport (the
// public App Store cannot be reached) lets the run go on; a second such failure in a row ends the run
// there (Refresh all's summary then counts the keywords measured so far, says that it stopped and how
// many keywords it left stale, and gives the first error). Once the search hints failed in transport
// the rest of the run measures ranks only, and the strip says popularity could not be read: the
// running line and Refresh all's summary, or a notice when an auto-refresh ends.
//
// The app is read again when the store says apps changed and when a pull of the app's texts ends
// (metadataStatusChanged); listingChanged() then tells the current-state card to load again.
//
// Failed deletes and failed CSV exports show as the strip's notice; a finished export says in the strip
// where it wrote, until dismissed.
//
// Errors: none thrown; store and file errors become notices or failed counts.
//
// Thread-safety: GUI thread only; refreshes, the export and the sweep run on the task pool.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "Core/ASO/ASOHealthScore.hpp"
#include "Core/Client/HTTPClient.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Core/Stores/ManagedModels.hpp"
#include "Core/Tracking/KeywordTrackerService.hpp"
#include "Core/Tracking/RankVelocityDetector.hpp"
#include "Vantrel/ASO/KeywordEntry.hpp"
#include "Vantrel/ASO/KeywordRefreshScheduler.hpp"
#include "Vantrel/Foundation/DesktopServices.hpp"
#include "Vantrel/Foundation/FilePicker.hpp"
#include "Vantrel/Foundation/OperationStatus.hpp"
#include "Vantrel/Foundation/Scheduler.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"

namespace vantrel::app {

class ASOWorkspaceModel : public QObject {
    Q_OBJECT
public:
    static constexpr int autoRefreshPauseMs = 1500;
    static constexpr double alertWindowSeconds = 604800;

    struct Services {
        std::shared_ptr<CoreStore> store{};
        // Which keywords are stale and the service that measures one.
        std::shared_ptr<const KeywordRefreshScheduler> refreshes{};
        // The public store's search hints (the discover sheet's sweep).
        std::shared_ptr<const HTTPClient> http{};
        std::shared_ptr<const Clock> clock{};
        Scheduler* scheduler = nullptr;
        TaskPool& pool;
        FilePicker* files = nullptr;
        DesktopServices* desktop = nullptr;
        StoreChanges* changes = nullptr;
    };

    struct RefreshState {
        enum class Kind { idle, running, finished };
        Kind kind = Kind::idle;
        int completed = 0;
        int total = 0;
        QString current;
        int updated = 0;
        int failed = 0;
        int skipped = 0;
        QString firstError;
        bool popularityUnread = false;  // the search hints failed in transport during the run
        int leftStale = 0;              // not tried: the run stopped, the App Store out of reach
        friend bool operator==(const RefreshState&, const RefreshState&) = default;
    };

    ASOWorkspaceModel(ManagedApp app, Services services, QObject* parent = nullptr);
    ~ASOWorkspaceModel() override;

    // The app as last read from the store.
    const ManagedApp& app() const { return app_; }
    // The app as the store holds it now; the one last read when it cannot be read.
    ManagedApp currentApp() const;
    // Reads the app again; listingChanged() when its name, App Store ID, bookmark or locale changed.
    void rereadApp();
    // The app's metadata status as it changes: a pull that ended reads the app again and signals
    // listingChanged(), whatever changed.
    void metadataStatusChanged(const OperationStatus& status);
    const Services& services() const { return services_; }
    std::string defaultCountry() const;
    QString trackedCountLine() const;

    // The rows in display order.
    const std::vector<KeywordEntry>& rows() const { return rows_; }
    std::optional<KeywordEntry> row(const std::string& keywordID) const;
    bool hasKeywords() const { return !rows_.empty(); }
    const ASOHealthScore& health() const { return health_; }
    const std::vector<RankVelocityDetector::Alert>& alerts() const { return alerts_; }
    TimePoint now() const;

    const RefreshState& refreshState() const { return refreshState_; }
    // Refresh all's line while it runs: "1/3 · refreshing term".
    QString progressText() const;
    // The auto-refresh's line while it runs.
    const std::optional<QString>& autoRefreshLine() const { return autoRefreshLine_; }
    // The finished summary, with "First error: " on a second line when a refresh threw.
    QString summaryText() const;
    // A failed delete or export, or popularity an auto-refresh could not read; empty when none.
    const QString& notice() const { return notice_; }
    // "Exported to <file>" after an export, until dismissed or another one starts; empty when none.
    const QString& exportedLine() const { return exported_; }
    void dismissSummary();
    void dismissNotice();
    void dismissExportedLine();

    void reload();
    void refreshAll();
    void startAutoRefresh();
    void stopAutoRefresh();
    // Failures show as the notice.
    void deleteKeyword(const std::string& keywordID);
    // Tracks `term` (trimmed, case kept) in each storefront that lacks it, with `notes`; the text of a
    // failed write, and nothing stored, else none.
    std::optional<QString> addKeyword(const std::string& term, const std::set<std::string>& countries,
                                      const std::string& notes);
    // Tracks each term in `country` unless it is tracked there already (any case).
    std::optional<QString> addDiscovered(const std::vector<std::string>& terms, const std::string& country);
    // The app's keywords as stored now.
    std::vector<TrackedKeyword> trackedKeywords() const;
    // Asks where to save, then writes on the pool; success reveals the file.
    void exportCSV(bool includeAllSnapshots);

    // The keyword whose history is open; closed when it leaves the store.
    const std::optional<std::string>& openKeyword() const { return openKeyword_; }
    void showKeyword(const std::string& keywordID);
    // Every snapshot of a keyword, in store order; none when it cannot be read.
    std::vector<KeywordSnapshot> history(const std::string& keywordID) const;
    void closeKeyword();

    // Ends the loops (the session is going); `ended` runs once nothing is in flight.
    void stop(std::function<void()> ended);

signals:
    // Rows added, removed or reordered.
    void rowsReset();
    // Only these rows' values changed (indices into rows()).
    void rowsUpdated(const std::vector<int>& indices);
    // Header, health, alerts or strip.
    void changed();
    void openKeywordChanged();
    // The app's store listing may read differently now (see rereadApp and metadataStatusChanged).
    void listingChanged();

private:
    struct Loop {
        int generation = 0;
        std::stop_source stop;
        std::vector<TrackedKeyword> keywords;
        std::optional<std::string> ourAppStoreId;  // read when the run starts
        KeywordRefreshScheduler::TransportFailureStreak transportFailures;
        std::shared_ptr<KeywordTrackerService::Run> run = std::make_shared<KeywordTrackerService::Run>();
    };
    // How one keyword's refresh ended.
    struct Outcome {
        std::optional<KeywordSnapshot> snapshot;  // none when it threw or the keyword is gone
        bool gone = false;
        QString error;
        bool transportFailure = false;
    };

    std::optional<QString> insertAll(const std::vector<TrackedKeyword>& keywords);
    void scheduleReload();
    bool orderFrozen() const;
    std::vector<KeywordEntry> readEntries() const;
    void applyEntries(std::vector<KeywordEntry> entries);
    void setRefreshState(RefreshState state);
    void setAutoRefreshLine(std::optional<QString> line);
    // Whether the app's name, App Store ID, bookmark or locale changed.
    bool readAppAgain();
    std::shared_ptr<Loop> makeLoop(std::vector<TrackedKeyword> keywords);
    // Whether `loop` is to end after `outcome`: the second transport failure in a row.
    static bool endsRun(Loop& loop, const Outcome& outcome);
    void refreshOne(const Loop& loop, std::size_t index, std::function<void(Outcome)> done);
    void stepRefreshAll(std::shared_ptr<Loop> loop, std::size_t index);
    void stepAutoRefresh(std::shared_ptr<Loop> loop, std::size_t index);
    void endAutoRefresh();
    void callEndedWhenIdle();

    ManagedApp app_;
    Services services_;
    std::vector<KeywordEntry> rows_;
    ASOHealthScore health_;
    std::vector<RankVelocityDetector::Alert> alerts_;
    RefreshState refreshState_;
    std::optional<QString> autoRefreshLine_;
    QString notice_;
    QString exported_;
    std::optional<std::string> openKeyword_;
    std::shared_ptr<Loop> allLoop_;
    std::shared_ptr<Loop> autoLoop_;
    int generations_ = 0;
    std::optional<Scheduler::Token> autoPause_;
    bool reloadPending_ = false;
    OperationStatus::Kind metadataKind_ = OperationStatus::Kind::idle;
    int inFlight_ = 0;
    std::function<void()> ended_;
};

}  // namespace vantrel::app
