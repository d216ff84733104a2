/*
 * Holds one app's tracked keywords with their health score and rank alerts, and refreshes stale
 * keywords one after another. Store changes lead to a reload, which rebuilds the rows and signals
 * what differs. Two kinds of run exist, one started by refreshAll and one by startAutoRefresh;
 * each is a shared Loop, and a step whose Loop is no longer the current one gives up. While a run
 * is shown the row order is frozen, and its end sorts the rows again. Background calls are counted
 * in inFlight_, so that stop can report when the last has ended.
 */
#include "Vantrel/ASO/ASOWorkspaceModel.hpp"

#include <algorithm>
#include <map>
#include <utility>

#include <QDir>

#include "Core/ASO/ASOExporter.hpp"
#include "Core/ASO/ASOScoringEngine.hpp"
#include "Core/Foundation/Crypto.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/PublicStore/ASOError.hpp"
#include "Vantrel/ASO/ASOTabRules.hpp"
#include "Vantrel/ASO/AddKeywordRules.hpp"
#include "Vantrel/ASO/DiscoverRules.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"

namespace vantrel::app {

namespace {

const Logger& tabLog() {
    static const Logger log(std::string(kLogSubsystem), "ASOTab");
    return log;
}

// A measurement that found the term or the search results; an empty one counts as failed.
bool measuredSomething(const KeywordSnapshot& snapshot) {
    return snapshot.totalSearchResults != 0 || snapshot.autocompleteRank.has_value();
}

// Compares what decides whether a row needs an update signal. The snapshot is compared by id, with
// an empty id for none, so a new snapshot counts as a change even when its rank is the same.
bool sameValues(const KeywordEntry& a, const KeywordEntry& b) {
    const auto latestID = [](const KeywordEntry& entry) {
        return entry.latest ? entry.latest->id : std::string();
    };
    return a.keyword.id == b.keyword.id && a.keyword.term == b.keyword.term &&
           a.keyword.country == b.keyword.country && a.keyword.notes == b.keyword.notes &&
           latestID(a) == latestID(b);
}

}  // namespace

ASOWorkspaceModel::ASOWorkspaceModel(ManagedApp app, Services services, QObject* parent)
    : QObject(parent), app_(std::move(app)), services_(std::move(services)) {
    connect(services_.changes, &StoreChanges::keywordsChanged, this,
            [this](KeywordChange, const ChangedApps& apps) {
                if (apps.touches(app_.id))
                    scheduleReload();
            });
    connect(services_.changes, &StoreChanges::appsChanged, this, &ASOWorkspaceModel::rereadApp);
    // Runs before anyone can have connected to this object, so its signals reach no one; a view
    // has to read the rows itself after construction.
    reload();
}

// Only asks the runs to stop and does not wait for a call in progress. Either loop may be null.
ASOWorkspaceModel::~ASOWorkspaceModel() {
    for (const auto& loop : {allLoop_, autoLoop_})
        if (loop)
            loop->stop.request_stop();
}

// Falls back to the copy held here when there is no store, the app is no longer in it, or the read
// throws, so callers get a usable record in each case.
ManagedApp ASOWorkspaceModel::currentApp() const {
    try {
        if (services_.store)
            if (auto stored = services_.store->app(app_.id))
                return *stored;
    } catch (const std::exception& error) {
        tabLog().error(std::string("Reading the app failed: ") + error.what());
    }
    return app_;
}

bool ASOWorkspaceModel::readAppAgain() {
    ManagedApp stored = currentApp();
    // Compared before app_ is overwritten. The record is replaced in any case; the result only
    // tells whether one of these four fields changed.
    const bool listing = stored.displayName != app_.displayName || stored.appStoreId != app_.appStoreId ||
                         stored.metadataFolderBookmark != app_.metadataFolderBookmark ||
                         stored.sourceLocale != app_.sourceLocale;
    app_ = std::move(stored);
    return listing;
}

void ASOWorkspaceModel::rereadApp() {
    if (readAppAgain())
        Q_EMIT listingChanged();
}

// Acts on the step from pulling to not busy. Further busy reports during a pull do nothing, and
// metadataKind_ is stored before the early return so that the next call can recognise that step.
void ASOWorkspaceModel::metadataStatusChanged(const OperationStatus& status) {
    const bool pullEnded = metadataKind_ == OperationStatus::Kind::pulling && !status.isBusy();
    metadataKind_ = status.kind;
    if (!pullEnded)
        return;
    readAppAgain();
    Q_EMIT listingChanged();  // the pulled texts are on disk, whatever the app's record says
}

std::string ASOWorkspaceModel::defaultCountry() const {
    return aso::defaultCountry(app_.sourceLocale);
}

QString ASOWorkspaceModel::trackedCountLine() const {
    return aso::trackedCountLine(rows_.size());
}

std::optional<KeywordEntry> ASOWorkspaceModel::row(const std::string& keywordID) const {
    for (const auto& entry : rows_)
        if (entry.keyword.id == keywordID)
            return entry;
    return std::nullopt;
}

TimePoint ASOWorkspaceModel::now() const {
    return services_.clock ? services_.clock->now() : std::chrono::system_clock::now();
}

QString ASOWorkspaceModel::progressText() const {
    const auto& state = refreshState_;
    return aso::refreshProgressLine(state.completed, state.total, state.current) +
           (state.popularityUnread ? aso::popularityUnreadNote() : QString());
}

QString ASOWorkspaceModel::summaryText() const {
    const auto& state = refreshState_;
    QString text = aso::refreshSummary(state.updated, state.failed, state.skipped, state.leftStale);
    if (state.popularityUnread)
        text += QLatin1Char('\n') + aso::popularityUnreadLine();
    if (!state.firstError.isEmpty())
        text += QStringLiteral("\nFirst error: ") + state.firstError;
    return text;
}

// Clears a finished run only; resetting a running state would unfreeze the order in the middle of
// the run.
void ASOWorkspaceModel::dismissSummary() {
    if (refreshState_.kind == RefreshState::Kind::finished)
        setRefreshState({});
}

void ASOWorkspaceModel::dismissNotice() {
    if (notice_.isEmpty())
        return;
    notice_.clear();
    Q_EMIT changed();
}

void ASOWorkspaceModel::dismissExportedLine() {
    if (exported_.isEmpty())
        return;
    exported_.clear();
    Q_EMIT changed();
}

// Folds a burst of store changes into one reload: the first change schedules it and later ones
// return while it is pending. Without a scheduler each change reloads at once.
void ASOWorkspaceModel::scheduleReload() {
    if (reloadPending_ || !services_.scheduler) {
        if (!services_.scheduler)
            reload();
        return;
    }
    reloadPending_ = true;
    services_.scheduler->after(0, this, [this] {
        // Cleared before the reload, so a change reported during it can schedule another instead
        // of being lost.
        reloadPending_ = false;
        reload();
    });
}

// True while either run is shown. Each refreshed keyword gets a newer capture, which would move
// its row to the top after every step if the order were not held.
bool ASOWorkspaceModel::orderFrozen() const {
    return refreshState_.kind == RefreshState::Kind::running || autoRefreshLine_.has_value();
}

std::vector<KeywordEntry> ASOWorkspaceModel::readEntries() const {
    std::vector<KeywordEntry> entries;
    if (!services_.store)
        return entries;
    const TimePoint windowStart = now() - std::chrono::seconds(static_cast<long long>(alertWindowSeconds));
    try {
        // One query for the alert window; only keywords not measured within it need their latest.
        std::map<std::string, std::vector<KeywordSnapshot>> recent;
        // Groups the window's snapshots by keyword id so each keyword below finds its own with one
        // look-up.
        for (auto& snapshot : KeywordSnapshot::forAppSince(*services_.store, app_.id, windowStart))
            recent[snapshot.keyword.value_or("")].push_back(std::move(snapshot));
        for (auto& keyword : TrackedKeyword::forApp(*services_.store, app_.id)) {
            KeywordEntry entry;
            auto found = recent.find(keyword.id);
            if (found != recent.end()) {
                entry.recent = std::move(found->second);
                // A keyword with a snapshot inside the window has its newest one there too, so no
                // further query is needed.
                entry.latest = KeywordSnapshot::latest(entry.recent);
            } else {
                entry.latest = KeywordSnapshot::latestForKeyword(*services_.store, keyword.id);
            }
            entry.keyword = std::move(keyword);
            entries.push_back(std::move(entry));
        }
    } catch (const std::exception& error) {
        tabLog().error(std::string("Reading the tracked keywords failed: ") + error.what());
    }
    return entries;
}

void ASOWorkspaceModel::reload() {
    applyEntries(readEntries());
}

// Orders the new entries, recomputes health and alerts, and only then replaces rows_ and signals,
// so a listener reads values that belong together. Rows with the same ids in the same order yield
// an update for the changed positions only; any other difference resets the list.
void ASOWorkspaceModel::applyEntries(std::vector<KeywordEntry> entries) {
    std::vector<KeywordEntry> ordered;
    ordered.reserve(entries.size());
    if (orderFrozen()) {
        // Rows keep their places; new keywords go to the end.
        std::vector<bool> placed(entries.size(), false);
        // With rows A, B and entries read as C, B, A, the result is A, B, C. A row whose keyword
        // is gone finds no match and drops out.
        for (const auto& old : rows_)
            for (std::size_t i = 0; i < entries.size(); ++i)
                if (!placed[i] && entries[i].keyword.id == old.keyword.id) {
                    // Marks the entry as moved from. The test of placed comes before the id is
                    // read, so a moved-from entry is not looked at again.
                    placed[i] = true;
                    ordered.push_back(std::move(entries[i]));
                    break;
                }
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (!placed[i])
                ordered.push_back(std::move(entries[i]));
    } else {
        for (const std::size_t index : aso::sortedKeywords(entries))
            ordered.push_back(std::move(entries[index]));
    }

    const TimePoint at = now();
    std::vector<ASOHealthScore::Latest> latest;
    std::vector<RankVelocityDetector::KeywordHistory> histories;
    for (const auto& entry : ordered) {
        latest.push_back({entry.keyword.term, entry.latest});
        histories.push_back({entry.keyword.term, entry.recent});
    }
    // Both results use the same moment, so freshness and the alert window are measured from one
    // point in time.
    health_ = ASOHealthScore(latest, ASOScoringEngine(), at);
    alerts_ = RankVelocityDetector::detectAll(histories, alertWindowSeconds, at);

    bool sameRows = ordered.size() == rows_.size();
    for (std::size_t i = 0; sameRows && i < ordered.size(); ++i)
        sameRows = ordered[i].keyword.id == rows_[i].keyword.id;
    // Positions are meaningful only when the ids line up, so this stays empty when the rows
    // differ; the reset covers that case.
    std::vector<int> updated;
    if (sameRows)
        for (std::size_t i = 0; i < ordered.size(); ++i)
            if (!sameValues(ordered[i], rows_[i]))
                updated.push_back(static_cast<int>(i));
    rows_ = std::move(ordered);
    if (!sameRows)
        Q_EMIT rowsReset();
    else if (!updated.empty())
        Q_EMIT rowsUpdated(updated);
    Q_EMIT changed();

    // Comes after rows_ is replaced, because row searches the new list: a detail view whose
    // keyword was deleted is closed here.
    if (openKeyword_ && !row(*openKeyword_))
        closeKeyword();
}

// Reloads when this change ends the freeze, which sorts the rows that kept their places during the
// run. If the automatic run's line is still set, the order stays frozen and no reload happens.
void ASOWorkspaceModel::setRefreshState(RefreshState state) {
    const bool wasFrozen = orderFrozen();
    refreshState_ = std::move(state);
    if (wasFrozen && !orderFrozen())
        reload();
    Q_EMIT changed();
}

// The counterpart of setRefreshState for the automatic run; clearing the line is what releases the
// order.
void ASOWorkspaceModel::setAutoRefreshLine(std::optional<QString> line) {
    const bool wasFrozen = orderFrozen();
    autoRefreshLine_ = std::move(line);
    if (wasFrozen && !orderFrozen())
        reload();
    Q_EMIT changed();
}

// The keyword list is fixed here for the whole run. An empty App Store ID is left unset rather
// than passed on as an empty text, so callers reread the app first.
std::shared_ptr<ASOWorkspaceModel::Loop> ASOWorkspaceModel::makeLoop(std::vector<TrackedKeyword> keywords) {
    auto loop = std::make_shared<Loop>();
    loop->generation = ++generations_;
    loop->keywords = std::move(keywords);
    if (!app_.appStoreId.empty())
        loop->ourAppStoreId = app_.appStoreId;
    return loop;
}

// Feeds one outcome into the loop's count of transport failures, so it must be called no more than
// once per outcome. A deleted keyword neither extends nor breaks the streak.
bool ASOWorkspaceModel::endsRun(Loop& loop, const Outcome& outcome) {
    if (outcome.gone)
        return false;  // nothing was asked of the store
    return loop.transportFailures.endsRunAfter(outcome.transportFailure);
}

// Measures one keyword in the background and calls done with exactly one of three outcomes: a
// snapshot, gone for a keyword no longer stored, or an error with its text and transport flag. The
// work captures copies and the loop's stop token instead of this model.
void ASOWorkspaceModel::refreshOne(const Loop& loop, std::size_t index, std::function<void(Outcome)> done) {
    ++inFlight_;
    auto refresher = services_.refreshes->service();
    auto store = services_.store;
    const auto storeId = loop.ourAppStoreId;
    const TimePoint at = now();
    auto run = loop.run;
    // The count drops before done runs, and done may start the next call and raise it again. The
    // idle check therefore comes last, when it can see whether anything is still running.
    auto finish = [this, done = std::move(done)](Outcome outcome) {
        --inFlight_;
        done(std::move(outcome));
        callEndedWhenIdle();
    };
    BackgroundOperation::detached<std::optional<KeywordSnapshot>>(
        this,
        [refresher, store, id = loop.keywords[index].id, storeId, at, run,
         stop = loop.stop.get_token()]() -> std::optional<KeywordSnapshot> {
            // Read afresh: a keyword deleted since the run began is not measured.
            auto measured = TrackedKeyword::find(*store, id);
            if (!measured)
                return std::nullopt;
            return refresher->refresh(*measured, storeId, *store, at, stop, *run);
        },
        [finish](std::optional<KeywordSnapshot> snapshot) {
            Outcome outcome;
            outcome.gone = !snapshot;
            outcome.snapshot = std::move(snapshot);
            finish(std::move(outcome));
        },
        [finish](std::exception_ptr error) {
            Outcome outcome;
            outcome.error = BackgroundOperation::describe(error);
            outcome.transportFailure = ASOError::isTransportFailure(error);
            finish(std::move(outcome));
        },
        services_.pool);
}

// Starts the run over the stale keywords, or goes straight to a finished state when there are
// none. It does nothing during another such run or after stop, and it ends an automatic run first
// so the two do not measure side by side.
void ASOWorkspaceModel::refreshAll() {
    if (refreshState_.kind == RefreshState::Kind::running || ended_ || !services_.refreshes ||
        !services_.store)
        return;
    stopAutoRefresh();
    std::vector<TrackedKeyword> stale;
    std::size_t tracked = 0;
    try {
        stale = services_.refreshes->staleKeywords(*services_.store, app_.id, now());
        tracked = TrackedKeyword::forApp(*services_.store, app_.id).size();
    } catch (const std::exception& error) {
        notice_ = QString::fromUtf8(error.what());
    }
    // The two counts come from separate reads, and std::min keeps the unsigned subtraction from
    // wrapping if the first is larger. With 12 tracked and 5 stale, 7 are skipped.
    const int skipped = static_cast<int>(tracked - std::min(tracked, stale.size()));
    if (stale.empty()) {
        RefreshState finished;
        finished.kind = RefreshState::Kind::finished;
        finished.skipped = skipped;
        setRefreshState(finished);
        return;
    }
    // Before makeLoop, which copies the App Store ID from app_.
    rereadApp();
    allLoop_ = makeLoop(std::move(stale));
    RefreshState running;
    running.kind = RefreshState::Kind::running;
    running.skipped = skipped;
    running.total = static_cast<int>(allLoop_->keywords.size());
    // Assigned directly because the first step right below sets the state again and emits the
    // signal.
    refreshState_ = running;
    stepRefreshAll(allLoop_, 0);
}

// One step of the run: shows the keyword, measures it, counts the result and calls itself with the
// next index. An index equal to the list's size means the run is over, which is also how an early
// stop finishes.
void ASOWorkspaceModel::stepRefreshAll(std::shared_ptr<Loop> loop, std::size_t index) {
    if (loop != allLoop_)
        return;
    if (index == loop->keywords.size()) {
        RefreshState finished = refreshState_;
        finished.kind = RefreshState::Kind::finished;
        // Released before the state is announced, so a listener that reacts to it finds no loop of
        // this run left.
        allLoop_.reset();
        setRefreshState(finished);
        return;
    }
    RefreshState running = refreshState_;
    running.completed = static_cast<int>(index);
    running.current = QString::fromStdString(loop->keywords[index].term);
    setRefreshState(running);
    refreshOne(*loop, index, [this, loop, index](Outcome outcome) {
        // The run was stopped while the call was out; its result must not be counted in a state
        // that now belongs to something else.
        if (loop != allLoop_)
            return;
        if (!outcome.gone) {
            // A snapshot without search results and without an autocomplete rank counts as failed,
            // though it leaves firstError alone, since there is no error text for it.
            if (outcome.snapshot && measuredSomething(*outcome.snapshot))
                ++refreshState_.updated;
            else
                ++refreshState_.failed;
            if (!outcome.snapshot && refreshState_.firstError.isEmpty())
                refreshState_.firstError = outcome.error;
        }
        refreshState_.popularityUnread = loop->run->hintsUnreachable();
        // The order is still frozen here, so the row shows its new values in place; the signal
        // sent also announces the counters changed above.
        reload();
        if (endsRun(*loop, outcome)) {
            // The keywords after this one were not tried: stopping at index 3 of 10 leaves 6.
            refreshState_.leftStale = static_cast<int>(loop->keywords.size() - index - 1);
            stepRefreshAll(loop, loop->keywords.size());
            return;
        }
        stepRefreshAll(loop, index + 1);
    });
}

// Unlike refreshAll, it stays silent when nothing is stale or the read fails, and it gives way to
// a running refreshAll. A second call replaces the automatic run in progress.
void ASOWorkspaceModel::startAutoRefresh() {
    if (refreshState_.kind == RefreshState::Kind::running || ended_ || !services_.refreshes ||
        !services_.store)
        return;
    std::vector<TrackedKeyword> stale;
    try {
        stale = services_.refreshes->staleKeywords(*services_.store, app_.id, now());
    } catch (const std::exception&) {
        return;
    }
    if (stale.empty())
        return;
    // The call in flight is asked to stop, and its callback will find that autoLoop_ has changed.
    // The pending pause is cancelled as well, so no step of the old run is left waiting.
    if (autoLoop_)
        autoLoop_->stop.request_stop();
    if (autoPause_ && services_.scheduler)
        services_.scheduler->cancel(*autoPause_);
    autoPause_.reset();
    rereadApp();
    autoLoop_ = makeLoop(std::move(stale));
    setAutoRefreshLine(aso::autoRefreshStartLine(static_cast<int>(autoLoop_->keywords.size())));
    auto loop = autoLoop_;
    // The first step goes through the scheduler even without a delay, so the start line is not
    // replaced by the progress line within the same call.
    if (services_.scheduler)
        autoPause_ = services_.scheduler->after(0, this, [this, loop] { stepAutoRefresh(loop, 0); });
    else
        stepAutoRefresh(loop, 0);
}

void ASOWorkspaceModel::stepAutoRefresh(std::shared_ptr<Loop> loop, std::size_t index) {
    if (loop != autoLoop_)
        return;
    // The pause that led here has elapsed; dropping its handle keeps stopAutoRefresh from
    // cancelling something already spent.
    autoPause_.reset();
    const int count = static_cast<int>(loop->keywords.size());
    // The index counts from 0 while the line counts from 1, so the first of three reads "1/3".
    setAutoRefreshLine(aso::autoRefreshProgressLine(static_cast<int>(index) + 1, count,
                                                    QString::fromStdString(loop->keywords[index].term)) +
                       (loop->run->hintsUnreachable() ? aso::popularityUnreadNote() : QString()));
    refreshOne(*loop, index, [this, loop, index](Outcome outcome) {
        if (loop != autoLoop_)
            return;  // stopped: the run that followed owns the state
        reload();
        // The end of the list is tested before the next step, because stepAutoRefresh reads the
        // keyword at its index without a check. The notice is set first and announced by the
        // signal in endAutoRefresh.
        if (index + 1 >= loop->keywords.size() || endsRun(*loop, outcome)) {
            if (loop->run->hintsUnreachable())
                notice_ = aso::popularityUnreadLine();
            endAutoRefresh();
            return;
        }
        if (!services_.scheduler) {
            stepAutoRefresh(loop, index + 1);
            return;
        }
        autoPause_ = services_.scheduler->after(autoRefreshPauseMs, this,
                                                [this, loop, index] { stepAutoRefresh(loop, index + 1); });
    });
}

// The loop is dropped before the line is cleared, because clearing it reloads and emits signals,
// and listeners should already find the run over.
void ASOWorkspaceModel::endAutoRefresh() {
    autoLoop_.reset();
    autoPause_.reset();
    setAutoRefreshLine(std::nullopt);
}

void ASOWorkspaceModel::stopAutoRefresh() {
    if (!autoLoop_)
        return;
    autoLoop_->stop.request_stop();
    if (autoPause_ && services_.scheduler)
        services_.scheduler->cancel(*autoPause_);
    endAutoRefresh();
}

void ASOWorkspaceModel::deleteKeyword(const std::string& keywordID) {
    try {
        TrackedKeyword::remove(*services_.store, keywordID);
    } catch (const std::exception& error) {
        // Looked up in the rows still held, before the reload below, to name the keyword in the
        // message; that reload also emits the signal that shows the notice.
        const auto entry = row(keywordID);
        notice_ = QStringLiteral("Could not stop tracking \"%1\": ")
                      .arg(entry ? QString::fromStdString(entry->keyword.term) : QString()) +
                  QString::fromUtf8(error.what());
    }
    reload();
}

std::vector<TrackedKeyword> ASOWorkspaceModel::trackedKeywords() const {
    std::vector<TrackedKeyword> keywords;
    keywords.reserve(rows_.size());
    for (const auto& entry : rows_)
        keywords.push_back(entry.keyword);
    return keywords;
}

// Returns nothing on success and for an empty list, otherwise the error text. The keywords go in
// as one transaction, so a failure does not leave only part of them tracked.
std::optional<QString> ASOWorkspaceModel::insertAll(const std::vector<TrackedKeyword>& keywords) {
    if (keywords.empty())
        return std::nullopt;
    try {
        services_.store->connection().transaction([&] {
            for (const auto& keyword : keywords)
                TrackedKeyword::insert(*services_.store, keyword);
        });
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    reload();
    return std::nullopt;
}

std::optional<QString> ASOWorkspaceModel::addKeyword(const std::string& term,
                                                     const std::set<std::string>& countries,
                                                     const std::string& notes) {
    const TimePoint at = now();
    std::vector<TrackedKeyword> made;
    // One keyword per country that countriesToAdd returns; with none, insertAll gets an empty list
    // and reports no error.
    for (const auto& country : aso::countriesToAdd(trackedKeywords(), term, countries))
        made.emplace_back(crypto::uuidV4(), aso::cleanTerm(term), country, text::trimmedWhiteSpace(notes), at,
                          at, app_.id);
    return insertAll(made);
}

std::optional<QString> ASOWorkspaceModel::addDiscovered(const std::vector<std::string>& terms,
                                                        const std::string& country) {
    const TimePoint at = now();
    const std::string code = text::lowercased(country);
    // One key per tracked term, grown as terms are added: a look-up per term, not a scan of the list.
    auto tracked = aso::trackedTerms(trackedKeywords(), code);
    std::vector<TrackedKeyword> made;
    for (const auto& term : terms) {
        const auto key = aso::termKey(term);
        // The insertion fails for a key already tracked and for one repeated within terms, so each
        // key is added once. The key serves only for comparison; the term is stored as given.
        if (!key.empty() && tracked.insert(key).second)
            made.emplace_back(crypto::uuidV4(), term, code, aso::discoveredNotes, at, at, app_.id);
    }
    return insertAll(made);
}

void ASOWorkspaceModel::exportCSV(bool includeAllSnapshots) {
    if (!services_.files || rows_.empty())
        return;
    const QString proposed = QDir::home().filePath(aso::csvFileName(app_.slug, includeAllSnapshots));
    const auto chosen = services_.files->chooseSaveFile(QStringLiteral("Export keywords as CSV"),
                                                        QStringLiteral("CSV files (*.csv)"), {}, proposed,
                                                        QStringLiteral("csv"));
    if (!chosen || chosen->isEmpty())
        return;
    dismissExportedLine();
    auto store = services_.store;
    // Copied out for the worker, which reads the tracked keywords from the store itself and does
    // not touch the rows held here.
    const std::string appID = app_.id;
    const std::filesystem::path path = chosen->toStdString();
    // Counted like a measurement, so stop waits for the file to be written; both callbacks below
    // lower the count again.
    ++inFlight_;
    BackgroundOperation::detached<std::filesystem::path>(
        this,
        [store, appID, path, includeAllSnapshots] {
            return ASOExporter().write(TrackedKeyword::forApp(*store, appID), *store, path,
                                       includeAllSnapshots, ASOScoringEngine());
        },
        [this](std::filesystem::path written) {
            --inFlight_;
            exported_ = QStringLiteral("Exported to ") + QString::fromStdString(written.string());
            Q_EMIT changed();
            if (services_.desktop)
                services_.desktop->showInFileManager(QString::fromStdString(written.string()));
            callEndedWhenIdle();
        },
        [this](std::exception_ptr error) {
            --inFlight_;
            notice_ = QStringLiteral("ASO CSV export failed: ") + BackgroundOperation::describe(error);
            tabLog().error(notice_.toStdString());
            Q_EMIT changed();
            callEndedWhenIdle();
        },
        services_.pool);
}

// An unknown id and the keyword already open are ignored, so the signal means a real change.
void ASOWorkspaceModel::showKeyword(const std::string& keywordID) {
    if (!row(keywordID) || openKeyword_ == keywordID)
        return;
    openKeyword_ = keywordID;
    Q_EMIT openKeywordChanged();
}

std::vector<KeywordSnapshot> ASOWorkspaceModel::history(const std::string& keywordID) const {
    try {
        return services_.store ? KeywordSnapshot::forKeyword(*services_.store, keywordID)
                               : std::vector<KeywordSnapshot>();
    } catch (const std::exception&) {
        return {};
    }
}

void ASOWorkspaceModel::closeKeyword() {
    if (!openKeyword_)
        return;
    openKeyword_.reset();
    Q_EMIT openKeywordChanged();
}

// Ends both runs and calls ended once no background call is left, which may be before this
// returns. The work in flight is asked to stop but not waited for.
void ASOWorkspaceModel::stop(std::function<void()> ended) {
    // Set first, since a non-empty ended_ is what keeps refreshAll and startAutoRefresh from
    // starting again. An empty callback is replaced by one that does nothing for the same reason.
    ended_ = ended ? std::move(ended) : [] {};
    stopAutoRefresh();
    if (allLoop_) {
        allLoop_->stop.request_stop();
        allLoop_.reset();
        refreshState_ = {};
    }
    callEndedWhenIdle();
}

void ASOWorkspaceModel::callEndedWhenIdle() {
    if (!ended_ || inFlight_ > 0)
        return;
    // Leaves a callback that does nothing in place: the caller's own runs once, while ended_ stays
    // set and new runs stay blocked. It is called from a local copy, and no member is used after
    // it.
    auto ended = std::exchange(ended_, [] {});
    ended();
}

}  // namespace vantrel::app
