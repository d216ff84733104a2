/*
 * Reads one app's push history on a task pool, groups it into sessions and keeps the list of those
 * that pass the outcome, locale and search filters. Rows from a background read or from
 * setHistory() go through Read::of() and adopt(), which replaces the sessions and filters them
 * before historyChanged is sent. The filtered list and the search cache hold positions in the
 * current sessions, so they are renewed whenever the sessions are. A store change while the tab is
 * hidden only marks the data stale, and showing the tab then starts the read.
 */
#include "Vantrel/History/HistoryTabModel.hpp"

#include <algorithm>
#include <set>

#include "Core/Foundation/DateText.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/Text.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"

namespace vantrel::app {

namespace {

// Spaces and tabs only: a line break in the field is searched for.
QString trimmedHorizontal(const QString& text) {
    qsizetype start = 0, end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text[start]))
        ++start;
    // The bound on start keeps a text of blanks only from running below it; the result is then
    // empty.
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// No value means that the outcome is not filtered at all.
std::optional<PushSession::Outcome> keptOutcome(HistoryTabModel::StatusFilter filter) {
    switch (filter) {
        case HistoryTabModel::StatusFilter::all:
            return std::nullopt;
        case HistoryTabModel::StatusFilter::succeeded:
            return PushSession::Outcome::succeeded;
        case HistoryTabModel::StatusFilter::failed:
            return PushSession::Outcome::failed;
        case HistoryTabModel::StatusFilter::mixed:
            return PushSession::Outcome::mixed;
    }
    return std::nullopt;
}

}  // namespace

const std::vector<HistoryTabModel::StatusFilter>& HistoryTabModel::allStatusFilters() {
    static const std::vector<StatusFilter> all{StatusFilter::all, StatusFilter::succeeded,
                                               StatusFilter::failed, StatusFilter::mixed};
    return all;
}

QString HistoryTabModel::rawValue(StatusFilter filter) {
    switch (filter) {
        case StatusFilter::all:
            return QStringLiteral("all");
        case StatusFilter::succeeded:
            return QStringLiteral("succeeded");
        case StatusFilter::failed:
            return QStringLiteral("failed");
        case StatusFilter::mixed:
            return QStringLiteral("mixed");
    }
    return {};
}

QString HistoryTabModel::label(StatusFilter filter) {
    switch (filter) {
        case StatusFilter::all:
            return QStringLiteral("All");
        case StatusFilter::succeeded:
            return QStringLiteral("Succeeded");
        case StatusFilter::failed:
            return QStringLiteral("Failed");
        case StatusFilter::mixed:
            return QStringLiteral("Mixed");
    }
    return {};
}

QString HistoryTabModel::outcomeSymbol(PushSession::Outcome outcome) {
    switch (outcome) {
        case PushSession::Outcome::succeeded:
            return QStringLiteral("checkmark.circle.fill");
        case PushSession::Outcome::failed:
            return QStringLiteral("exclamationmark.triangle.fill");
        case PushSession::Outcome::mixed:
            return QStringLiteral("exclamationmark.circle.fill");
    }
    return {};
}

// Both date texts use the session's latest timestamp, and now is passed in so that all rows can be
// measured against the same moment. A session without a version leaves the pill empty.
HistoryTabModel::RowTexts HistoryTabModel::rowTexts(const PushSession& session, TimePoint now) {
    RowTexts texts;
    const TimePoint latest = session.latestTimestamp();
    texts.outcomeSymbol = outcomeSymbol(session.outcome());
    texts.relativeDate = QString::fromStdString(dates::relativeNamed(latest, now));
    if (const auto version = session.versionString())
        texts.versionPill = QStringLiteral("v") + QString::fromStdString(*version);
    texts.localeSummary = QString::fromStdString(session.localeSummary());
    texts.fieldSummary = QString::fromStdString(session.fieldSummary());
    texts.dateLine = QString::fromStdString(dates::mediumDateShortTime(latest));
    if (const auto label = session.platformStateLabel())
        texts.dateLine += QStringLiteral(" · ") + QString::fromStdString(*label);
    return texts;
}

// Without a store there is nothing to wait for, so hasRead_ starts true. It tests the member
// because the parameter has been moved from.
HistoryTabModel::HistoryTabModel(std::shared_ptr<CoreStore> store, StoreChanges* changes, std::string appID,
                                 TaskPool& pool, QObject* parent, Scheduler* scheduler)
    : QObject(parent),
      store_(std::move(store)),
      appID_(std::move(appID)),
      pool_(pool),
      sessions_(std::make_shared<const std::vector<PushSession>>()),
      hasRead_(!store_),
      minutes_(new MinuteTicker(scheduler ? *scheduler : QtScheduler::shared(), this)) {
    if (changes)
        connect(changes, &StoreChanges::pushHistoryChanged, this, [this](const ChangedApps& apps) {
            if (!apps.touches(appID_))
                return;
            // Marked even when the tab is shown; reload() clears it as it starts, and a hidden tab
            // keeps it until setShown().
            stale_ = true;
            if (shown_)
                reload();
        });
    connect(minutes_, &MinuteTicker::ticked, this, &HistoryTabModel::relativeDatesChanged);
}

void HistoryTabModel::setShown(bool shown) {
    shown_ = shown;
    // The minute ticker only refreshes relative dates, so it rests while nobody sees them.
    minutes_->setRunning(shown);
    if (shown && stale_)
        reload();
}

void HistoryTabModel::reload() {
    if (!store_)
        return;
    // Cleared before the read, not after it, so that a change arriving meanwhile is not lost.
    stale_ = false;
    if (reading_) {
        // However many requests come during a read, they lead to one more read after it. Two reads
        // never overlap, so an older result cannot replace a newer one.
        readAgain_ = true;
        return;
    }
    startRead();
}

HistoryTabModel::Read HistoryTabModel::Read::of(std::vector<PushHistoryEntry> rows) {
    std::set<std::string> codes;
    for (const auto& row : rows)
        codes.insert(row.locale);
    Read read;
    // Puts en-US first if it occurs and leaves the rest in the set's order: de-DE, en-US, fr-FR
    // becomes en-US, de-DE, fr-FR. The codes are collected before the rows are moved into the
    // sessions.
    if (codes.erase("en-US"))
        read.locales.emplace_back("en-US");
    read.locales.insert(read.locales.end(), codes.begin(), codes.end());
    read.sessions = std::make_shared<const std::vector<PushSession>>(PushSession::sessions(std::move(rows)));
    return read;
}

void HistoryTabModel::startRead() {
    reading_ = true;
    readAgain_ = false;
    // Runs after success and failure alike. If the flag stayed set after a failure, each later
    // reload() would only ask for a repeat that never starts.
    const auto ended = [this] {
        reading_ = false;
        if (readAgain_)
            startRead();
    };
    // The work captures copies of the store pointer and the app's ID, so it touches no member from
    // the pool. A failure is logged and leaves the sessions shown before in place.
    BackgroundOperation::detached<Read>(
        this, [store = store_, appID = appID_] { return Read::of(PushHistoryEntry::forApp(*store, appID)); },
        [this, ended](Read read) {
            adopt(std::move(read));
            ended();
        },
        [ended](std::exception_ptr error) {
            Logger(std::string(kLogSubsystem), "History")
                .error("Could not read the push history: " +
                       BackgroundOperation::describe(error).toStdString());
            ended();
        },
        pool_);
}

void HistoryTabModel::setHistory(std::vector<PushHistoryEntry> rows) {
    adopt(Read::of(std::move(rows)));
}

void HistoryTabModel::adopt(Read read) {
    hasRead_ = true;
    sessions_ = std::move(read.sessions);
    locales_.clear();
    for (const auto& code : read.locales)
        locales_ << QString::fromStdString(code);
    // The cached texts belong to the old sessions by position and must go before refilter(), which
    // may search them. The signal comes last, so listeners see sessions, locales and filter in
    // agreement.
    searchTexts_.clear();
    refilter();
    Q_EMIT historyChanged();
}

bool HistoryTabModel::matchesSearch(std::size_t session, const std::string& lowercasedQuery) const {
    // Collects the texts of all sessions at the first search after a read, so that each further
    // keystroke only compares. The query must already be lowercase, as nothing is folded here.
    if (searchTexts_.empty()) {
        searchTexts_.reserve(sessions_->size());
        for (const auto& each : *sessions_)
            searchTexts_.push_back(each.searchTexts());
    }
    const auto& texts = searchTexts_[session];
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& text) {
        return text.find(lowercasedQuery) != std::string::npos;
    });
}

// Keeps positions instead of copies, in the order of the sessions. The search stands last, so it
// only runs for sessions that pass the other two, and a blank query skips it without filling the
// cache.
void HistoryTabModel::refilter() {
    ++filterPasses_;
    const auto outcome = keptOutcome(statusFilter_);
    const std::string locale = localeFilter_ ? localeFilter_->toStdString() : std::string();
    const std::string query = text::lowercased(trimmedHorizontal(searchText_).toStdString());
    filtered_.clear();
    for (std::size_t index = 0; index < sessions_->size(); ++index) {
        const auto& session = (*sessions_)[index];
        if (outcome && session.outcome() != *outcome)
            continue;
        if (localeFilter_ && !session.hasLocale(locale))
            continue;
        if (!query.empty() && !matchesSearch(index, query))
            continue;
        filtered_.push_back(index);
    }
}

QStringList HistoryTabModel::availableLocales() const {
    return locales_;
}

// Looks among the filtered sessions only. A selected session that a filter hides gives no value,
// but its ID is kept, so it is selected again once the filter lets it through.
std::optional<PushSession> HistoryTabModel::selectedSession() const {
    if (!selectedSessionId_)
        return std::nullopt;
    for (const std::size_t index : filtered_)
        if ((*sessions_)[index].id == *selectedSessionId_)
            return (*sessions_)[index];
    return std::nullopt;
}

// The plural follows the total, not the number shown: "1 of 12 sessions", "0 of 1 session", "0 of
// 0 sessions".
QString HistoryTabModel::countLine() const {
    const std::size_t total = sessions_->size();
    return QStringLiteral("%1 of %2 session%3")
        .arg(filtered_.size())
        .arg(total)
        .arg(total == 1 ? QString() : QStringLiteral("s"));
}

void HistoryTabModel::selectSession(const std::string& id) {
    if (selectedSessionId_ == id)
        return;
    selectedSessionId_ = id;
    Q_EMIT selectionChanged();
}

void HistoryTabModel::setSearchText(const QString& text) {
    if (text == searchText_)
        return;
    searchText_ = text;
    // Filters before the signal, so listeners read the new list; an equal text has returned above
    // without either.
    refilter();
    Q_EMIT filterChanged();
}

void HistoryTabModel::setStatusFilter(StatusFilter filter) {
    if (filter == statusFilter_)
        return;
    statusFilter_ = filter;
    refilter();
    Q_EMIT filterChanged();
}

// No value lifts the filter, whereas an empty string is still a filter and is compared with each
// session's locales.
void HistoryTabModel::setLocaleFilter(std::optional<QString> locale) {
    if (locale == localeFilter_)
        return;
    localeFilter_ = std::move(locale);
    refilter();
    Q_EMIT filterChanged();
}

}  // namespace vantrel::app
