/*
 * Fetches sales reports for the vendor numbers found among the apps, sums two seven-day windows
 * into one summary, and keeps the result in memory and in the settings. A reload copies what it
 * needs on the calling thread and hands it to the static fetch on a worker; the result comes back
 * through apply, which stores it, writes the cache and signals the change. status_ doubles as the
 * guard against a second reload. credentialsEpoch_ ties a run to the credentials it started with,
 * so a result that outlived them is discarded and a reload asked for meanwhile takes its place.
 */
#include "Vantrel/Revenue/WorkspaceRevenueModel.hpp"

#include <algorithm>
#include <future>
#include <map>

#include <QByteArray>
#include <QTimer>

#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Core/Foundation/ErrorText.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/ReferenceDate.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Revenue/SalesRowAttribution.hpp"
#include "Vantrel/Revenue/AppSKUBook.hpp"
#include "Vantrel/Revenue/RevenueWindows.hpp"

namespace vantrel::app {
namespace {

using Kind = SalesReportService::DayResult::Status::Kind;

// The days of a vendor that could not be asked at all, each failed for that reason.
WorkspaceRevenueModel::DayResults unaskedDays(const std::vector<TimePoint>& dates,
                                              const std::string& reason) {
    // The rows stay empty, so these days add no sales when merged; only their failed status and
    // reason count.
    WorkspaceRevenueModel::DayResults days;
    for (const auto date : dates)
        days.push_back({date, {}, SalesReportService::DayResult::Status::failed(reason)});
    return days;
}

// Applied to merged days, this counts the dates that no vendor read and at least one failed.
std::int64_t failedDays(const WorkspaceRevenueModel::DayResults& days) {
    return std::count_if(days.begin(), days.end(),
                         [](const auto& day) { return day.status.kind() == Kind::failed; });
}

}  // namespace

WorkspaceRevenueModel::WorkspaceRevenueModel(Services services, QObject* parent)
    : WorkspaceRevenue(parent),
      services_(std::move(services)),
      logger_(std::string(kLogSubsystem), "WorkspaceRevenue"),
      runner_(this, services_.pool) {
    // A missing clock falls back to the system one, so the later calls need no null check.
    if (!services_.clock)
        services_.clock = std::make_shared<SystemClock>();
    connect(services_.changes, &StoreChanges::credentialsChanged, this,
            &WorkspaceRevenueModel::credentialsChanged);
    // Fills the fields without emitting changed(), since no one can be connected to an object
    // still being constructed.
    restoreCache();
}

WorkspaceRevenueModel::~WorkspaceRevenueModel() = default;

// An equal status emits nothing, so a repeated failure with the same message does not signal
// again.
void WorkspaceRevenueModel::setStatus(RevenueStatus status) {
    if (status == status_)
        return;
    status_ = std::move(status);
    Q_EMIT changed();
}

void WorkspaceRevenueModel::refreshIfStale(const std::vector<ManagedApp>& apps) {
    // Without a fetch time there is nothing to show, which counts as stale. A time restored from
    // the cache counts like a fresh one: 21599 seconds old is still good, 21600 is not.
    const bool stale =
        !fetchedAt_ ||
        std::chrono::duration<double>(services_.clock->now() - *fetchedAt_).count() >= staleAfterSeconds;
    if (!stale && status_.kind != RevenueStatus::Kind::noVendor)
        return;
    // Runs from the event loop, after the caller has returned, so the status change does not
    // signal in the middle of its work. The apps are copied because the caller's list may be gone
    // by then, and the timer is dropped if this object is destroyed first.
    QTimer::singleShot(0, this, [this, apps] { reload(apps); });
}

void WorkspaceRevenueModel::reload(const std::vector<ManagedApp>& apps) {
    if (status_.kind == RevenueStatus::Kind::loading || apps.empty())
        return;
    if (runner_.isRunning()) {
        // A reload from before a credentials change is still ending; this one follows it.
        waitingReload_ = apps;
        // Loading is set although nothing new has started yet. While it lasts, further calls
        // return at the first guard, so the list stored here is the one that gets reloaded.
        setStatus({RevenueStatus::Kind::loading, {}});
        return;
    }
    setStatus({RevenueStatus::Kind::loading, {}});
    std::vector<AppInput> inputs;
    for (const auto& app : apps) {
        // The known SKUs are read here because the settings must not be touched from the worker,
        // which gets only copies.
        const std::set<std::string> known = services_.settings
                                                ? AppSKUBook(*services_.settings).skus(app.appStoreId)
                                                : std::set<std::string>{};
        inputs.push_back({app.id, app.appStoreId, app.bundleId, known});
    }
    // Kept by value to be compared when the run ends: started at epoch 4, with one credentials
    // change meanwhile, it finds 5 and its outcome is not applied.
    const int epoch = credentialsEpoch_;
    // Fixes the report windows at the start of the run; the fetch time is taken separately in
    // apply, once the data has arrived.
    const TimePoint now = services_.clock->now();
    runner_.start<Outcome>(
        [inputs, keychain = services_.keychain, clients = services_.clients, now](std::stop_token stop,
                                                                                  const ProgressFunction&) {
            return fetchOutcome(inputs, keychain, clients, now, stop);
        },
        [this, epoch, inputs](Outcome outcome) {
            if (epoch != credentialsEpoch_) {
                // Moved out and cleared before the reload below, so that the same request is not
                // run again after a later run.
                auto waiting = std::move(waitingReload_);
                waitingReload_.reset();
                // The status must leave loading first, otherwise reload would return at its own
                // guard and the waiting request would be lost.
                setStatus({});
                if (waiting)
                    reload(*waiting);
                return;
            }
            apply(outcome, inputs);
        },
        [this](std::exception_ptr error) {
            setStatus({RevenueStatus::Kind::failed, BackgroundOperation::describe(error).toStdString()});
        });
}

// A failure or a missing vendor number changes the status only; an earlier summary, its fetch time
// and its cache stay as they were.
void WorkspaceRevenueModel::apply(const Outcome& outcome, const std::vector<AppInput>& apps) {
    switch (outcome.kind) {
        case Outcome::Kind::failed:
            logger_.error("Workspace revenue failed: " + outcome.message);
            return setStatus({RevenueStatus::Kind::failed, outcome.message});
        case Outcome::Kind::noVendor:
            return setStatus({RevenueStatus::Kind::noVendor, {}});
        case Outcome::Kind::ok:
            break;
    }
    const auto& summary = outcome.summary;
    // A failure is fatal only when no day was published at all. With at least one published day
    // the summary is kept, and the failed days show through the note and the unread counts.
    if (summary.failure && summary.publishedDays == 0)
        return setStatus({RevenueStatus::Kind::failed, *summary.failure});
    if (services_.settings) {
        AppSKUBook book(*services_.settings);
        for (const auto& app : apps) {
            // The summary's SKUs are keyed by the uppercased id, as fetchOutcome passed it; a
            // lookup with the id as written could miss. An app without an entry is recorded with
            // an empty list.
            const auto entry = summary.appSKUs.find(text::uppercased(app.id));
            book.record(entry == summary.appSKUs.end() ? std::vector<std::string>{} : entry->second,
                        app.appStoreId);
        }
    }
    summary_ = summary;
    fetchedAt_ = services_.clock->now();
    incompleteNote_ = outcome.incompleteNote;
    unreadDays_ = outcome.unreadDays;
    // Set directly and not through setStatus, so that listeners get one signal, after all fields
    // agree and the cache is written.
    status_ = {};
    writeCache();
    Q_EMIT changed();
}

void WorkspaceRevenueModel::credentialsChanged() {
    // Must change before anything else can start a reload, because it is what marks a run in
    // progress as outdated.
    ++credentialsEpoch_;
    summary_.reset();
    fetchedAt_.reset();
    incompleteNote_.clear();
    unreadDays_ = {};
    // A reload still running from before ends as idle and applies nothing.
    status_ = {};
    if (services_.settings)
        services_.settings->remove(QString::fromLatin1(cacheKey));
    Q_EMIT changed();
}

void WorkspaceRevenueModel::restoreCache() {
    if (!services_.settings)
        return;
    const QVariant stored = services_.settings->value(QString::fromLatin1(cacheKey));
    // writeCache stores a byte array, but a string is accepted as well, since toByteArray turns it
    // into UTF-8.
    if (stored.typeId() != QMetaType::QByteArray && stored.typeId() != QMetaType::QString)
        return;
    try {
        const JSON document = JSON::parse(stored.toByteArray().toStdString());
        const JSONReader reader(document);
        const double seconds = reader.get<double>("fetchedAt");
        // Read into a local first. summary_ and fetchedAt_ are set only after every field has been
        // read, so a bad field leaves both empty and the catch has just the note and the counts to
        // undo.
        auto summary = reader.get<WorkspaceRevenueSummary>("summary");
        incompleteNote_ = reader.getOptional<std::string>("incompleteNote").value_or("");
        unreadDays_ = {reader.getOptional<std::int64_t>("unreadDays").value_or(0),
                       reader.getOptional<std::int64_t>("previousUnreadDays").value_or(0)};
        summary_ = std::move(summary);
        fetchedAt_ = dateFromReferenceSeconds(seconds);
    } catch (const std::exception&) {
        // An unreadable cache is as good as none.
        incompleteNote_.clear();
        unreadDays_ = {};
    }
}

void WorkspaceRevenueModel::writeCache() const {
    // The summary and its fetch time are stored together or not at all, as restoreCache requires
    // both. An empty note and zero counts are left out and read back as defaults.
    if (!services_.settings || !summary_ || !fetchedAt_)
        return;
    try {
        JSON document = {{"fetchedAt", secondsSinceReferenceDate(*fetchedAt_)},
                         {"summary", toJSON(*summary_)}};
        if (!incompleteNote_.empty())
            document["incompleteNote"] = incompleteNote_;
        if (unreadDays_.current != 0)
            document["unreadDays"] = unreadDays_.current;
        if (unreadDays_.previous != 0)
            document["previousUnreadDays"] = unreadDays_.previous;
        services_.settings->setValue(QString::fromLatin1(cacheKey),
                                     QByteArray::fromStdString(compactJSON(document)));
    } catch (const std::exception&) {
        // A summary that cannot be written is kept in memory only.
    }
}

WorkspaceRevenueModel::Outcome WorkspaceRevenueModel::fetchOutcome(const std::vector<AppInput>& apps,
                                                                   const KeychainStore& keychain,
                                                                   const StoredKeyClients& clients,
                                                                   TimePoint now, std::stop_token stop) {
    const ASCCredentialsLoader loader(keychain);
    std::map<std::string, std::string> vendors;  // vendor number to the namespace of its first app
    for (const auto& app : apps) {
        const std::string nameSpace = ASCCredentialsLoader::appNameSpace(app.id);
        const auto vendor = SalesRowAttribution::trimmed(loader.loadVendorNumber(nameSpace));
        // The first app with a vendor number decides whose key is used for it. Apps with the
        // numbers 8, 8 and 9 give two entries, so two rounds of downloads and not three.
        if (vendor)
            vendors.try_emplace(*vendor, nameSpace);
    }
    // A default Outcome has the kind noVendor.
    if (vendors.empty())
        return {};

    const auto windows = RevenueWindows::endingYesterday(now, windowDays);
    const auto& currentDays = windows.current;
    const auto& previousDays = windows.previous;

    DayResults current, previous;
    std::vector<std::pair<std::string, DayResults>> byVendor;
    std::optional<std::string> firstError;
    std::vector<std::pair<std::string, std::string>> unreachable;  // vendor, why
    for (const auto& [vendor, nameSpace] : vendors) {
        std::shared_ptr<const ASCClientProtocol> client;
        try {
            client = clients(nameSpace);
        } catch (...) {
            // One vendor's client failing to be made does not stop the others; the reason is kept
            // until it is known whether any vendor could be asked.
            unreachable.emplace_back(vendor, errorDescription(std::current_exception(), "Unknown error"));
            if (!firstError)
                firstError = unreachable.back().second;
            continue;
        }
        const SalesReportService sales(client);
        // The earlier window loads on its own thread while this one loads the latest. The task
        // refers to sales and previousDays, which both outlive it: the future is declared after
        // them, and its destructor waits for the task even if the fetch below throws.
        auto earlier = std::async(std::launch::async, [&sales, vendor = vendor, &previousDays, stop] {
            return sales.fetchDaily(vendor, previousDays, stop);
        });
        DayResults latest = sales.fetchDaily(vendor, currentDays, stop);
        // Merged before latest is moved into byVendor below, which would leave it without its
        // days.
        current = mergeDayResults(current, latest);
        previous = mergeDayResults(previous, earlier.get());
        byVendor.emplace_back(vendor, std::move(latest));
    }
    // Checked before the unasked days are added, because they would make current non-empty and
    // hide that no vendor delivered anything.
    if (current.empty() && firstError)
        return {Outcome::Kind::failed, {}, *firstError, {}, {}};
    // A vendor whose key does not load is not left out silently: its days failed, with the reason.
    for (const auto& [vendor, reason] : unreachable) {
        DayResults latest = unaskedDays(currentDays, reason);
        current = mergeDayResults(current, latest);
        previous = mergeDayResults(previous, unaskedDays(previousDays, reason));
        byVendor.emplace_back(vendor, std::move(latest));
    }

    std::vector<WorkspaceRevenueSummary::AppRef> refs;
    for (const auto& app : apps)
        refs.push_back({text::uppercased(app.id), app.appStoreId, app.bundleId, app.knownAppSKUs});
    Outcome outcome{Outcome::Kind::ok,
                    WorkspaceRevenueSummary::make(current, previous, refs),
                    {},
                    {},
                    {failedDays(current), failedDays(previous)}};
    // Runs after all vendors are merged, since a failed day belongs in a note only if some vendor
    // read it. Just the latest window is covered; failures in the earlier one appear in the unread
    // count alone.
    for (const auto& [vendor, days] : byVendor) {
        const std::string note = incompleteNoteOf(vendor, days, current);
        if (!note.empty())
            outcome.incompleteNote += (outcome.incompleteNote.empty() ? "" : "; ") + note;
    }
    return outcome;
}

WorkspaceRevenueModel::DayResults WorkspaceRevenueModel::mergeDayResults(const DayResults& accumulated,
                                                                         const DayResults& added) {
    // The first vendor's days pass through unchanged; sorting by date starts with the second
    // merge.
    if (accumulated.empty())
        return added;
    std::map<TimePoint, SalesReportService::DayResult> byDate;
    for (const auto& day : accumulated)
        byDate.emplace(day.date, day);
    for (const auto& day : added) {
        auto [slot, inserted] = byDate.try_emplace(day.date, day);
        if (inserted)
            continue;
        auto& kept = slot->second;
        kept.rows.insert(kept.rows.end(), day.rows.begin(), day.rows.end());
        // Read by one vendor is enough: a day with two rows from one and a failure from the other
        // ends ok with two rows. If both failed, the accumulated reason stays.
        if (kept.status.kind() == Kind::ok || day.status.kind() == Kind::ok)
            kept.status = SalesReportService::DayResult::Status::ok();
        else if (day.status.kind() == Kind::failed && kept.status.kind() != Kind::failed)
            kept.status = day.status;  // one vendor's missing report never hides another's failure
    }
    DayResults merged;
    for (auto& [date, day] : byDate)
        merged.push_back(std::move(day));
    return merged;
}

std::string WorkspaceRevenueModel::incompleteNoteOf(const std::string& vendorNumber,
                                                    const DayResults& vendorDays, const DayResults& merged) {
    std::map<TimePoint, bool> read;
    for (const auto& day : merged)
        read[day.date] = day.status.kind() == Kind::ok;
    int failed = 0;
    std::string reason;
    for (const auto& day : vendorDays) {
        // A date absent from the merged days reads as false here and is skipped, like a day that
        // nobody read.
        if (day.status.kind() != Kind::failed || !read[day.date])
            continue;
        // Only the first failure's reason is quoted. Seven vendor days with three failed, two of
        // them read elsewhere, give a count of 2 and the reason of the earlier of those two in
        // list order.
        if (failed++ == 0)
            reason = day.status.reason();
    }
    if (failed == 0)
        return {};
    return "Vendor # " + vendorNumber + ": " + std::to_string(failed) + " report day(s) failed \u2014 " +
           reason;
}

}  // namespace vantrel::app
