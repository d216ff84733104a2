// Vantrel/History/HistoryTabModel.hpp
//
// The History tab of one app: its push sessions, newest first, narrowed by an outcome filter, a locale
// filter and a text search, and the selected session. It reads the app's push-history rows when
// reload() is called and on every change of the app's stored push history while shown (setShown;
// another app's rows are not its news); a change while hidden is read when next shown, and so is the
// history the first time. The read and the grouping into sessions run on the task pool, so a history
// of 100,000 pushes never holds the GUI thread: the last sessions stay shown meanwhile, and
// historyChanged() comes when the new ones are in. One read runs at a time; changes during it make one
// more read after it. The sessions are derived anew from each read; nothing in the rows is changed,
// and the rows are kept only inside their sessions.
//
// The filters are applied in one pass per change (filterPasses counts them), whose result every reader
// shares: the kept sessions, the count line and the selection. The search's lower-cased texts are made
// once per history, at the first search.
//
// The selection is never cleared: a session hidden by a filter is simply not selected until it shows
// again. A locale filter whose code left the history stays in force and matches nothing. While the tab
// is shown, relativeDatesChanged() comes once a minute, so the rows' "3 hours ago" is read anew against
// the clock.
//
// Errors: a failed read keeps the last rows and is logged.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include "Core/Stores/CoreStore.hpp"
#include "Vantrel/Foundation/MinuteTicker.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"
#include "Vantrel/History/PushSession.hpp"

namespace vantrel::app {

class HistoryTabModel : public QObject {
    Q_OBJECT
public:
    enum class StatusFilter { all, succeeded, failed, mixed };
    static const std::vector<StatusFilter>& allStatusFilters();
    static QString rawValue(StatusFilter filter);  // "all"
    static QString label(StatusFilter filter);     // "All"

    // What one list row shows.
    struct RowTexts {
        QString outcomeSymbol;               // symbol name of the outcome
        QString relativeDate;                // "3 hours ago"
        std::optional<QString> versionPill;  // "v1.4"; absent shows the dash with its tooltip
        QString localeSummary;
        QString fieldSummary;
        QString dateLine;  // "Dec 17, 2026, 9:15 AM · iOS · Live"
    };
    static RowTexts rowTexts(const PushSession& session, TimePoint now);
    static QString outcomeSymbol(PushSession::Outcome outcome);

    // `scheduler` none: the application's timers.
    // `changes` none: read only on reload(). `pool` reads and groups the rows; it outlives the model.
    HistoryTabModel(std::shared_ptr<CoreStore> store, StoreChanges* changes, std::string appID,
                    TaskPool& pool, QObject* parent = nullptr, Scheduler* scheduler = nullptr);

    void reload();
    // Replaces the rows at once, as a read does when it lands; tests use it.
    void setHistory(std::vector<PushHistoryEntry> rows);

    // False until the first read landed (true without a store, which has nothing to read).
    bool hasRead() const { return hasRead_; }
    bool isReading() const { return reading_; }
    bool hasHistory() const { return !sessions_->empty(); }
    const std::vector<PushSession>& sessions() const { return *sessions_; }
    // The same sessions, for a reader that keeps them beyond the next read.
    const std::shared_ptr<const std::vector<PushSession>>& sharedSessions() const { return sessions_; }
    // The positions in sessions() of those the filters keep, in order.
    const std::vector<std::size_t>& filteredIndices() const { return filtered_; }
    std::size_t filterPasses() const { return filterPasses_; }
    QStringList availableLocales() const;  // en-US first, the rest ascending
    std::optional<PushSession> selectedSession() const;
    QString countLine() const;  // "3 of 12 sessions"

    const std::optional<std::string>& selectedSessionId() const { return selectedSessionId_; }
    void selectSession(const std::string& id);
    const QString& searchText() const { return searchText_; }
    void setSearchText(const QString& text);
    bool showsClearButton() const { return !searchText_.isEmpty(); }
    StatusFilter statusFilter() const { return statusFilter_; }
    void setStatusFilter(StatusFilter filter);
    const std::optional<QString>& localeFilter() const { return localeFilter_; }
    void setLocaleFilter(std::optional<QString> locale);
    void setShown(bool shown);

signals:
    void historyChanged();  // new rows: sessions, counts, locales and list
    void filterChanged();   // the filtered list and the count line
    void selectionChanged();
    void relativeDatesChanged();  // a minute went by while shown

private:
    // What one read gives, made on a worker.
    struct Read {
        std::shared_ptr<const std::vector<PushSession>> sessions;
        std::vector<std::string> locales;  // every row's, en-US first, the rest ascending
        static Read of(std::vector<PushHistoryEntry> rows);
    };
    void startRead();
    void adopt(Read read);
    void refilter();
    bool matchesSearch(std::size_t session, const std::string& lowercasedQuery) const;

    std::shared_ptr<CoreStore> store_;
    std::string appID_;
    TaskPool& pool_;
    std::shared_ptr<const std::vector<PushSession>> sessions_;
    QStringList locales_;
    std::vector<std::size_t> filtered_;
    std::size_t filterPasses_ = 0;
    // Per session, the lower-cased texts the search looks in; made at the first search of a history.
    mutable std::vector<std::vector<std::string>> searchTexts_;
    bool shown_ = false;
    bool stale_ = true;  // the store changed since the last read, or was never read
    bool hasRead_;
    bool reading_ = false;
    bool readAgain_ = false;  // a change came while a read ran
    std::optional<std::string> selectedSessionId_;
    QString searchText_;
    StatusFilter statusFilter_ = StatusFilter::all;
    std::optional<QString> localeFilter_;
    MinuteTicker* minutes_;
};

}  // namespace vantrel::app
