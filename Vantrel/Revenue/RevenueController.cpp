/*
 * Drives the revenue figures of one app. A pull runs as a chain of background steps on one runner:
 * credentials, both windows of sales reports, then the analytics funnel, each delivery starting
 * the next step. Every delivery checks its pull generation first, so an overtaken pull ends
 * without changing what is shown. Days, funnel, rates and selection feed recomputeDerived, and an
 * analysis runs on a runner of its own over the derived figures. A finished pull or analysis is
 * saved to the session cache, and restoreFromSessionCache fills the same fields from there.
 */
#include "Vantrel/Revenue/RevenueController.hpp"

#include <algorithm>
#include <cmath>
#include <future>
#include <map>

#include <QCoreApplication>
#include <QTimer>

#include "Core/AI/AnthropicCredentialsLoader.hpp"
#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Core/Metadata/PushHistoryEntry.hpp"
#include "Core/Revenue/DisplayCurrency.hpp"
#include "Core/Revenue/SalesReportService.hpp"
#include "Core/Revenue/SalesRowAttribution.hpp"
#include "Core/Tracking/TrackedKeyword.hpp"
#include "Vantrel/Revenue/AppSKUBook.hpp"
#include "Vantrel/Revenue/RevenueAnalysisContext.hpp"
#include "Vantrel/Revenue/RevenueWindows.hpp"

namespace vantrel::app {
namespace {

using DayResults = std::vector<SalesReportService::DayResult>;

// Turns a blank text into an empty one, so callers need to test only empty().
std::string trimmedSpaces(const std::string& text) {
    return SalesRowAttribution::trimmed(text).value_or("");
}

// Only a count of 1 goes without the "s": "1 row", but "0 rows" and "12 rows".
std::string plural(std::int64_t count, const std::string& word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

}  // namespace

// Result of a pull's first step. An empty vendor number means that no client was asked for;
// otherwise a failure to make the client travels in clientError, so accessReady can tell a missing
// vendor number from bad credentials.
struct RevenueController::Access {
    std::string vendorNumber;  // trimmed
    std::shared_ptr<const ASCClientProtocol> client;
    std::exception_ptr clientError;
};

RevenueController::AIServices RevenueController::defaultAIServices(
    std::shared_ptr<const KeychainStore> keychain, std::shared_ptr<const HTTPClient> http) {
    // Nothing is loaded when this function is made. Each call builds a loader and asks it for
    // client and model, so both are looked up anew for every analysis, in the background work that
    // calls it.
    return [keychain = std::move(keychain), http = std::move(http)](const std::string& nameSpace) {
        const AnthropicCredentialsLoader loader(keychain);
        return AIService{loader.loadClient(nameSpace, http), loader.loadModel(nameSpace)};
    };
}

RevenueController::RevenueController(ManagedApp app, Services services, QObject* parent)
    : QObject(parent),
      app_(std::move(app)),
      services_(std::move(services)),
      logger_(std::string(kLogSubsystem), "RevenueController") {
    // The clock is used without a null test from here on, so it must exist. Settings, rates,
    // store, cache and the AI function may be absent and are tested where they are used.
    if (!services_.clock)
        services_.clock = std::make_shared<SystemClock>();
    // Written straight into the selection, without a signal or a rebuild, since no figures exist
    // yet. Without a stored choice conversion is on.
    if (services_.settings)
        selection_.convertsCurrencies =
            services_.settings->boolValue(QString::fromLatin1(convertCurrenciesKey), true);
}

RevenueController::~RevenueController() = default;

// MARK: observed fields

void RevenueController::setStatus(Status status) {
    // Signals go out only on a real change and after the new value is stored, so a slot that reads
    // the field back sees the new value. The other setters follow this pattern, except setDays,
    // which doesn't compare.
    if (status == status_)
        return;
    status_ = std::move(status);
    Q_EMIT statusChanged();
}

void RevenueController::setAnalysisStatus(AnalysisStatus status) {
    if (status == analysisStatus_)
        return;
    analysisStatus_ = std::move(status);
    Q_EMIT analysisStatusChanged();
}

void RevenueController::setAnalysis(std::optional<AnalysisResult> analysis) {
    if (analysis == analysis_)
        return;
    analysis_ = std::move(analysis);
    Q_EMIT analysisChanged();
}

void RevenueController::setFunnel(FunnelData funnel, FetchStatus status) {
    // Data and status are compared and signalled apart. While funnelChanged is being handled, the
    // status is still the earlier one.
    if (!(funnel == funnel_)) {
        funnel_ = std::move(funnel);
        Q_EMIT funnelChanged();
    }
    if (!(status == funnelStatus_)) {
        funnelStatus_ = std::move(status);
        Q_EMIT funnelStatusChanged();
    }
}

void RevenueController::setDays(RevenueDays current, RevenueDays previous) {
    // Null is replaced by the shared empty result, because the rest of the class dereferences both
    // windows without a test. The derived figures are not rebuilt here; that is left to the
    // caller.
    dayResults_ = current ? std::move(current) : noRevenueDays();
    Q_EMIT dayResultsChanged();
    previousResults_ = previous ? std::move(previous) : noRevenueDays();
    Q_EMIT previousResultsChanged();
}

void RevenueController::setLastPulledAt(std::optional<TimePoint> time) {
    if (time == lastPulledAt_)
        return;
    lastPulledAt_ = time;
    Q_EMIT lastPulledAtChanged();
}

void RevenueController::setEvents(std::vector<RevenueEvent> events) {
    if (events == events_)
        return;
    events_ = std::move(events);
    Q_EMIT eventsChanged();
}

void RevenueController::setRange(RevenueDateRange range) {
    if (range == range_)
        return;
    range_ = range;
    Q_EMIT rangeChanged();
    // Runs from the event loop, after the caller has finished its own changes, and is dropped if
    // the controller is gone by then. The pull reads range_ when it runs, so of two quick changes
    // the last one counts.
    QTimer::singleShot(0, this, [this] { pull(); });
}

void RevenueController::setSelectedCurrency(std::optional<std::string> currency) {
    if (currency == selection_.currency)
        return;
    selection_.currency = std::move(currency);
    Q_EMIT selectedCurrencyChanged();
    recomputeDerived();
}

void RevenueController::setConvertsCurrencies(bool converts) {
    // Saved before the comparison, so choosing the value already in force still writes it to the
    // settings.
    if (services_.settings)
        services_.settings->setValue(QString::fromLatin1(convertCurrenciesKey), converts);
    if (converts == selection_.convertsCurrencies)
        return;
    selection_.convertsCurrencies = converts;
    Q_EMIT convertsCurrenciesChanged();
    recomputeDerived();
}

void RevenueController::setSelectedCountry(std::optional<std::string> country) {
    setFilter(Filter::country, std::move(country));
}

void RevenueController::setSelectedSKU(std::optional<std::string> sku) {
    setFilter(Filter::sku, std::move(sku));
}

void RevenueController::setSelectedSource(std::optional<std::string> source) {
    setFilter(Filter::source, std::move(source));
}

// Gives a reference into the selection, so setFilter can compare and replace the value in place.
std::optional<std::string>& RevenueController::filterValue(Filter filter) {
    switch (filter) {
        case Filter::country:
            return selection_.country;
        case Filter::sku:
            return selection_.sku;
        case Filter::source:
            break;
    }
    return selection_.source;
}

// The filters are exclusive: setting one clears the other two through this same path, so their
// signals and rebuilds happen too.
void RevenueController::setFilter(Filter filter, std::optional<std::string> value) {
    std::optional<std::string>& stored = filterValue(filter);
    const bool changed = value != stored;
    if (changed) {
        // Copied and not moved, because the value is tested again below to decide whether the
        // other filters must go.
        stored = value;
        if (filter == Filter::country)
            Q_EMIT selectedCountryChanged();
        else if (filter == Filter::sku)
            Q_EMIT selectedSKUChanged();
        else
            Q_EMIT selectedSourceChanged();
    }
    // The nested calls carry null and so never reach this loop again, which ends the recursion.
    // Setting a SKU while a country is active stores the SKU, then clears the country with its own
    // signal and rebuild, and rebuilds last for the SKU itself.
    if (value)
        for (const auto other : {Filter::country, Filter::sku, Filter::source})
            if (other != filter)
                setFilter(other, std::nullopt);
    if (changed)
        recomputeDerived();
}

void RevenueController::setShowEvents(bool show) {
    if (show == showEvents_)
        return;
    showEvents_ = show;
    Q_EMIT showEventsChanged();
}

// MARK: derived figures

void RevenueController::recomputeDerived() {
    // This copy must live through the call below, which gets only a pointer to the rates, or null
    // when there are none.
    const auto rates = services_.rates ? services_.rates->rates() : std::nullopt;
    auto output = RevenueDerivation::derive(
        {*dayResults_, *previousResults_, funnel_, selection_, rates ? &*rates : nullptr, app_.bundleId});
    if (output.ratesInUse != ratesInUse_) {
        ratesInUse_ = std::move(output.ratesInUse);
        Q_EMIT ratesInUseChanged();
    }
    derived_ = std::move(output.derived);
    Q_EMIT derivedChanged();
}

// Rates in use are not enough: something must have been converted. With USD selected, a window
// that has only USD answers false, one with EUR and USD answers true.
bool RevenueController::isShowingConvertedTotals() const {
    if (!ratesInUse_)
        return false;
    const auto& codes = derived_.availableCurrencies;
    return std::any_of(codes.begin(), codes.end(),
                       [&](const std::string& code) { return code != selection_.currency; });
}

std::optional<std::string> RevenueController::activeFilterLabel() const {
    return RevenueAnalysisContext::activeFilterLabel(selection_, derived_);
}

// With conversion on and rates at hand, the display currency is chosen from the stored setting,
// the rates and the locale. In every other case it is the currency that earned most, which may be
// null.
std::optional<std::string> RevenueController::preferredCurrency() const {
    const auto rates = services_.rates ? services_.rates->rates() : std::nullopt;
    if (selection_.convertsCurrencies && rates) {
        const auto stored =
            services_.settings
                ? services_.settings->stringValue(QString::fromLatin1(DisplayCurrency::storageKey))
                : std::nullopt;
        return DisplayCurrency::current(stored ? std::optional(stored->toStdString()) : std::nullopt, &*rates,
                                        DisplayCurrency::localeCurrencyCode());
    }
    return dominantCurrency();
}

// Adds up the current window's native proceeds for each currency and takes the largest sum. The
// sums are compared as bare numbers, without conversion, so 9000 JPY wins over 100 USD.
std::optional<std::string> RevenueController::dominantCurrency() const {
    std::map<std::string, double> sums;
    for (const auto& day : dayResults_->days)
        for (const auto& row : day.rows) {
            const std::string* code = dayResults_->currencyOf(row);
            // A value that is not finite would spoil its currency's sum and the comparison below,
            // and a currency with nothing but zero rows should not become a candidate.
            if (!row.owned || !code || row.nativeProceeds == 0 || !std::isfinite(row.nativeProceeds))
                continue;
            // An active SKU or country filter narrows the rows that count; the source filter has
            // no part in it, as it belongs to the funnel's figures.
            if ((selection_.sku && row.sku != selection_.sku) ||
                (selection_.country && row.country != selection_.country))
                continue;
            sums[*code] += row.nativeProceeds;
        }
    // Of equal sums the first one wins, and the map is ordered by code, so EUR is taken before
    // USD. Null when no row counted.
    const auto best = std::max_element(sums.begin(), sums.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    return best == sums.end() ? std::nullopt : std::optional(best->first);
}

// MARK: pull

SalesRowAttribution::OtherApps RevenueController::otherApps() const {
    // Collects the identifiers of the other apps in the library, which the ingest uses to tell
    // their rows from this app's. Blank identifiers are left out, since they name no app.
    SalesRowAttribution::OtherApps others;
    if (!services_.store)
        return others;
    try {
        for (const auto& app : services_.store->apps()) {
            if (app.id == app_.id)
                continue;
            if (auto id = SalesRowAttribution::trimmed(app.appStoreId))
                others.appIds.insert(std::move(*id));
            if (!app.bundleId.empty())
                others.bundleIds.insert(app.bundleId);
        }
    } catch (const std::exception&) {
        // Unreadable, the library names no other app: rows go by the attribution alone.
    }
    return others;
}

// Reads the app again from the store, so an App Store ID or bundle ID edited in the meantime
// counts from the next pull on. Without a store, without the entry or after a read error, the copy
// already held stays in use.
ManagedApp RevenueController::currentApp() const {
    if (!services_.store)
        return app_;
    try {
        if (auto stored = services_.store->app(app_.id))
            return *stored;
    } catch (const std::exception&) {
    }
    return app_;
}

// Pulls only when there are no days and nothing has been tried. After a failed or completed pull,
// or a restore from the cache, the status is no longer idle and this does nothing.
void RevenueController::pullIfNeeded() {
    if (dayResults_->empty() && status_.kind == Status::Kind::idle)
        QTimer::singleShot(0, this, [this] { pull(); });
}

// Starts the first step, which looks up vendor number and client; accessReady and salesReady carry
// the pull on from there.
void RevenueController::pull() {
    if (stopped_)
        return;
    // Raised before the old runner is asked to stop, so whatever that runner still delivers
    // already counts as overtaken.
    const int generation = ++pullGeneration_;
    if (pullRunner_)
        pullRunner_->requestStop();
    app_ = currentApp();
    const std::string nameSpace = ASCCredentialsLoader::appNameSpace(app_.id);
    BackgroundOperation& runner = freshRunner();
    pullRunner_ = &runner;
    // The background work captures copies of what it needs and never the controller; only the two
    // delivery callbacks touch its fields. The later steps and the analysis keep to the same
    // split.
    runner.start<Access>(
        [keychain = services_.keychain, clients = services_.clients, nameSpace](std::stop_token,
                                                                                const ProgressFunction&) {
            Access access;
            access.vendorNumber = trimmedSpaces(ASCCredentialsLoader(keychain).loadVendorNumber(nameSpace));
            if (access.vendorNumber.empty())
                return access;
            try {
                access.client = clients(nameSpace);
            } catch (...) {
                access.clientError = std::current_exception();
            }
            return access;
        },
        [this, generation](Access access) { accessReady(generation, access); },
        [this, generation](std::exception_ptr error) { pullFailed(generation, error); });
}

// Common end of every step that throws. The days and funnel on display stay as they are, and
// nothing is saved to the cache. An overtaken pull reports no error and only has its runner swept.
void RevenueController::pullFailed(int generation, std::exception_ptr error) {
    if (!isCurrentPull(generation))
        return sweepRunners();
    const std::string message =
        BackgroundOperation::describe(error, QStringLiteral("Sales report pull failed")).toStdString();
    logger_.error("Sales pull failed: " + message);
    setStatus(Status::failed(message));
    endPull();
}

void RevenueController::accessReady(int generation, const Access& access) {
    if (!isCurrentPull(generation))
        return sweepRunners();
    // A missing vendor number is a state of its own and not a failure, and it empties both
    // windows.
    if (access.vendorNumber.empty()) {
        setStatus(Status::noVendorConfigured());
        setDays(noRevenueDays(), noRevenueDays());
        return endPull();
    }
    // Country and SKU filters end with a new pull; the source filter is kept.
    setSelectedCountry(std::nullopt);
    setSelectedSKU(std::nullopt);

    const auto windows = RevenueWindows::endingYesterday(services_.clock->now(), dayCount(range_));
    const auto& currentDays = windows.current;
    const auto& previousDays = windows.previous;
    // Counts the days of both windows, so seven days in each announce 14.
    setStatus(Status::pulling(int(currentDays.size() + previousDays.size())));

    if (!access.client) {
        const std::string message =
            BackgroundOperation::describe(access.clientError, QStringLiteral("Sales report pull failed"))
                .toStdString();
        logger_.error("Sales pull failed: " + message);
        setStatus(Status::failed(message));
        return endPull();
    }

    // Read here because the book belongs to the GUI thread; the background work gets only the
    // finished set. SKUs learned by earlier pulls help to assign the rows of this one.
    const std::set<std::string> known =
        services_.settings ? AppSKUBook(*services_.settings).skus(app_.appStoreId) : std::set<std::string>{};
    auto client = access.client;
    // The same runner goes on with the next step. The generation check above passed, so
    // pullRunner_ still points to this pull's runner.
    pullRunner_->start<RevenueIngest>(
        [client, vendor = access.vendorNumber, currentDays, previousDays, appStoreId = app_.appStoreId,
         bundleId = app_.bundleId, known,
         others = otherApps()](std::stop_token stop, const ProgressFunction&) {
            // Declared before the future below, and it has to stay so. A future from std::async
            // waits in its destructor, so even if the fetch on this thread throws, the other
            // thread has ended before the objects it refers to go away.
            const SalesReportService sales(client);
            // The previous window on a thread of its own while this worker fetches the current one.
            auto previous = std::async(std::launch::async, [&sales, &vendor, &previousDays, stop] {
                return sales.fetchDaily(vendor, previousDays, stop);
            });
            const DayResults current = sales.fetchDaily(vendor, currentDays, stop);
            // get() waits for the previous window and rethrows its error, so a throw in either
            // fetch fails the whole pull.
            return ingestRevenue(current, previous.get(), appStoreId, bundleId, known, others);
        },
        [this, generation, client](RevenueIngest ingest) { salesReady(generation, client, ingest); },
        [this, generation](std::exception_ptr error) { pullFailed(generation, error); });
}

void RevenueController::salesReady(int generation, const std::shared_ptr<const ASCClientProtocol>& client,
                                   const RevenueIngest& ingest) {
    if (!isCurrentPull(generation))
        return sweepRunners();
    // The days come first, because preferredCurrency reads them to find the dominant currency.
    setDays(ingest.current, ingest.previous);
    setLastPulledAt(services_.clock->now());
    // Hands the SKUs found for this app to the book, where the next pull reads them as known.
    if (services_.settings)
        AppSKUBook(*services_.settings).record(ingest.appSKUs, app_.appStoreId);
    setSelectedCurrency(preferredCurrency());
    // Needed even after the line above: setSelectedCurrency rebuilds only when the currency
    // changes, so if USD stays USD the new days would not reach the figures.
    recomputeDerived();

    // Analytics reports need an App Store ID and a span of days. Without them the funnel is
    // emptied, so that none from an earlier pull remains, and the pull still completes. The test
    // also keeps front() and back() below off an empty list.
    if (trimmedSpaces(app_.appStoreId).empty() || dayResults_->empty()) {
        setFunnel({}, FetchStatus::ok());
        recomputeDerived();
        return finishPull();
    }
    // First and last entry serve as the span's ends, which relies on the days being in ascending
    // order.
    const TimePoint from = dayResults_->days.front().date;
    const TimePoint to = dayResults_->days.back().date;
    pullRunner_->start<std::pair<FunnelData, FetchStatus>>(
        [client, appId = app_.appStoreId, from, to](std::stop_token stop, const ProgressFunction&) {
            return AnalyticsReportService(client).fetchFunnel(appId, from, to, stop);
        },
        [this, generation](std::pair<FunnelData, FetchStatus> funnel) {
            if (!isCurrentPull(generation))
                return sweepRunners();
            // Whatever fetch status comes with the funnel, the pull completes and the status is
            // kept for display; only a thrown error leads to pullFailed.
            setFunnel(std::move(funnel.first), std::move(funnel.second));
            recomputeDerived();
            finishPull();
        },
        [this, generation](std::exception_ptr error) { pullFailed(generation, error); });
}

// Gives up the hold on the runner, so that the sweep may release it once it has stopped running.
void RevenueController::endPull() {
    pullRunner_ = nullptr;
    sweepRunners();
}

void RevenueController::finishPull() {
    endPull();
    rebuildEvents(true);
    // An earlier analysis described other figures, so it goes before the snapshot is saved;
    // otherwise the cache would pair it with the new days.
    setAnalysis(std::nullopt);
    setAnalysisStatus({});
    const std::int64_t rows = RevenueDiagnostics::ownedRowCount(*dayResults_);
    // Days without a published report stay visible in the count, as in "Pulled 28 of 30 day(s)"
    // followed by the number of rows owned by this app.
    setStatus(Status::completed("Pulled " + std::to_string(publishedDayCount()) + " of " +
                                std::to_string(dayResults_->days.size()) + " day(s) \u00B7 " +
                                plural(rows, "row")));
    saveToSessionCache();
}

// Builds the events from the store's push history and keyword snapshots for the span of the
// current days. Without days there is no span: a finished pull then clears the events, while a
// restore leaves them alone.
void RevenueController::rebuildEvents(bool clearWhenEmpty) {
    if (dayResults_->empty()) {
        if (clearWhenEmpty)
            setEvents({});
        return;
    }
    const auto window =
        RevenueEvent::windowOfDays(dayResults_->days.front().date, dayResults_->days.back().date);
    std::vector<PushHistoryEntry> pushes;
    std::vector<RevenueEvent::KeywordHistory> keywords;
    if (services_.store) {
        // A read error costs only the events not yet read: it is logged, and the list is built
        // from what was collected up to then.
        try {
            pushes = PushHistoryEntry::forApp(*services_.store, app_.id);
            for (const auto& keyword : TrackedKeyword::forApp(*services_.store, app_.id))
                keywords.push_back({keyword.term, keyword.snapshots(*services_.store)});
        } catch (const std::exception& error) {
            logger_.error(std::string("Revenue events unavailable: ") + error.what());
        }
    }
    setEvents(RevenueEvent::build(pushes, keywords, window));
}

// MARK: session cache

void RevenueController::saveToSessionCache() {
    if (!services_.cache)
        return;
    // The values are matched to the snapshot's fields by position. Events are not among them, as a
    // restore builds them again from the store.
    services_.cache->save(app_.id, {dayResults_, previousResults_, selection_.currency, selection_.country,
                                    selection_.sku, selection_.source, funnel_, funnelStatus_, analysis_,
                                    lastPulledAt_, range_, services_.clock->now()});
}

void RevenueController::restoreFromSessionCache() {
    const auto snapshot = services_.cache ? services_.cache->snapshot(app_.id) : std::nullopt;
    if (!snapshot)
        return;
    setRange(snapshot->range);
    setDays(snapshot->dayResults, snapshot->previousResults);
    setFunnel(snapshot->funnel, snapshot->funnelStatus);
    setAnalysis(snapshot->analysis);
    // Only a finished analysis survives in a snapshot; one that was running or had failed comes
    // back as idle.
    setAnalysisStatus({snapshot->analysis ? AnalysisStatus::Kind::done : AnalysisStatus::Kind::idle, {}});
    setLastPulledAt(snapshot->lastPulledAt);
    setSelectedCurrency(snapshot->selectedCurrency);
    // At most one of the three filters is set. Setting it clears the others and passing null
    // clears only the filter itself, so the saved one survives all three calls.
    setSelectedCountry(snapshot->selectedCountry);
    setSelectedSKU(snapshot->selectedSKU);
    setSelectedSource(snapshot->selectedSource);
    rebuildEvents(false);
    setStatus(
        Status::completed("Loaded " + plural(std::int64_t(dayResults_->days.size()), "day") + " from cache"));
}

// MARK: analysis

RevenueAnalysisService::RevenueContext RevenueController::makeAnalysisContext(
    const std::string& currency) const {
    return RevenueAnalysisContext::make(
        {app_.displayName, app_.bundleId, range_, derived_, events_, selection_, funnel_, funnelStatus_},
        currency);
}

// Needs days and a selected currency, and reports the lack of either as a failed analysis. The
// result is applied only if neither a pull nor a newer analysis has begun by the time it arrives.
void RevenueController::analyze() {
    if (stopped_)
        return;
    if (dayResults_->empty()) {
        logger_.error("Analyze blocked \u2014 dayResults empty");
        return setAnalysisStatus({AnalysisStatus::Kind::failed, noSalesDataMessage});
    }
    if (!selection_.currency) {
        logger_.error("Analyze blocked \u2014 no selectedCurrency");
        return setAnalysisStatus({AnalysisStatus::Kind::failed, noCurrencyMessage});
    }
    logger_.info("Revenue analyze starting \u2014 " + std::to_string(dayResults_->days.size()) +
                 " days, currency=" + *selection_.currency);
    setAnalysisStatus({AnalysisStatus::Kind::running, {}});
    setAnalysis(std::nullopt);

    const int generation = ++analysisGeneration_;
    const int pullAtStart = pullGeneration_;
    // An analysis applies only while no pull and no newer analysis began after it.
    const auto overtaken = [this, generation, pullAtStart] {
        // A newer analysis owns the status by now, or the controller is stopping, so the status is
        // left untouched.
        if (generation != analysisGeneration_ || stopped_)
            return true;
        if (pullAtStart == pullGeneration_)
            return false;
        // A pull that fails never reaches finishPull, which would reset the status, so "running"
        // has to be taken back here.
        if (analysisStatus_.kind == AnalysisStatus::Kind::running)
            setAnalysisStatus({});
        return true;
    };
    if (analysisRunner_)
        analysisRunner_->requestStop();
    BackgroundOperation& runner = freshRunner();
    analysisRunner_ = &runner;
    // The context is built in the capture list, before the background work begins, so the analysis
    // describes the figures as they stood at this moment. The currency was tested above and can be
    // dereferenced.
    runner.start<AnalysisResult>(
        [ai = services_.ai, nameSpace = ASCCredentialsLoader::appNameSpace(app_.id),
         context = makeAnalysisContext(*selection_.currency)](std::stop_token stop, const ProgressFunction&) {
            // The throw arrives in the error callback below and turns into the failed status with
            // this text.
            if (!ai)
                throw std::runtime_error("No AI client is set up.");
            const AIService service = ai(nameSpace);
            return RevenueAnalysisService(service.client, service.model, analysisMaxTokens)
                .analyze(context, stop);
        },
        [this, overtaken](AnalysisResult result) {
            // Done before the check, so that an overtaken or stopped run is swept too and can
            // release those waiting on stop().
            sweepRunners();
            if (overtaken())
                return;
            logger_.info("Revenue analyze finished \u2014 " + std::to_string(result.findings.size()) +
                         " findings");
            setAnalysis(std::move(result));
            setAnalysisStatus({AnalysisStatus::Kind::done, {}});
            // Saved again, because the pull's own snapshot was written without an analysis.
            saveToSessionCache();
        },
        [this, overtaken](std::exception_ptr error) {
            sweepRunners();
            if (overtaken())
                return;
            const std::string message = BackgroundOperation::describe(error).toStdString();
            logger_.error("Revenue analysis failed: " + message);
            setAnalysisStatus({AnalysisStatus::Kind::failed, message});
        });
}

// MARK: runners

BackgroundOperation& RevenueController::freshRunner() {
    // Each pull and each analysis gets a new runner, since an earlier one may still be winding
    // down after its stop request. The runners are held by pointer, so references to them stay
    // valid while the vector grows.
    runners_.push_back(std::make_unique<BackgroundOperation>(this, services_.pool));
    return *runners_.back();
}

void RevenueController::sweepRunners() {
    // From the event loop: a runner is never released inside its own delivery.
    QTimer::singleShot(0, this, [this] {
        // The runner of the current pull is kept even when it is not running, as its next step may
        // still need it. analysisRunner_ is not reset when an analysis ends, so that runner stays
        // until a newer one takes its place.
        std::erase_if(runners_, [this](const std::unique_ptr<BackgroundOperation>& runner) {
            return !runner->isRunning() && runner.get() != pullRunner_ && runner.get() != analysisRunner_;
        });
        if (stopped_ && !isWorking())
            releaseStopWaiters();
    });
}

bool RevenueController::isWorking() const {
    return std::any_of(runners_.begin(), runners_.end(),
                       [](const auto& runner) { return runner->isRunning(); });
}

// Each stopped call still delivers (its result dropped) and sweeps, so the last one releases the waiters.
void RevenueController::stop(std::function<void()> ended) {
    // From here on pull() and analyze() return at once, including pulls already queued in the
    // event loop.
    stopped_ = true;
    for (auto& runner : runners_)
        runner->requestStop();
    if (ended)
        stopWaiters_.push_back(std::move(ended));
    // Covers the case where nothing is running and no delivery would come: the waiters are then
    // released at the next turn of the event loop.
    sweepRunners();
}

// The list is emptied before the waiters are queued, so several sweeps after a stop still call
// each one once. They are queued on the application object and run even if the controller is gone
// by then.
void RevenueController::releaseStopWaiters() {
    // Outside this object's own calls: a waiter may release the last reference to it.
    for (auto& waiter : std::exchange(stopWaiters_, {}))
        QTimer::singleShot(0, QCoreApplication::instance(), std::move(waiter));
}

}  // namespace vantrel::app
