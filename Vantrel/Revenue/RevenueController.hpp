// Vantrel/Revenue/RevenueController.hpp
//
// One app's revenue: pulls the daily sales reports of a window of 7, 30 or 90 days and of the equally
// long window before it, then the app's analytics funnel, keeps them with the user's currency and
// filters, and rebuilds everything the revenue tab draws (RevenueDerivation) whenever one of them
// changes. It marks the window with the app's pushes, rank moves and versions (RevenueEvent), asks the
// AI for a reading of it on request, explains failed pulls, and keeps its state in the session cache
// so a controller made again for the app during this run starts where the last one ended.
//
// A pull is three calls on workers: the vendor number and the App Store Connect client; both windows'
// reports at once, attributed to the app (never a row of another library app's Apple ID) and
// compacted; the funnel. Between them the state moves on
// the GUI thread: status pulling (0 of all days), then the results, the currency, the funnel, the
// events and "Pulled N of M day(s) · R row(s)". A new pull stops the running one, whose results are
// dropped; so is the result of an analysis that a pull or a newer analysis overtook.
//
// Every observed field signals its own change, only when it changed ("derived" on every rebuild).
// The three filters are exclusive: setting one clears the other two through their setters.
//
// Thread-safety: GUI thread only. The work captures values, never the controller.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>

#include "Core/AI/ClaudeClientProtocol.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Revenue/AnalyticsReportService.hpp"
#include "Core/Revenue/FXRateStore.hpp"
#include "Core/Revenue/RevenueAnalysisService.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Core/Stores/KeychainStore.hpp"
#include "Core/Stores/ManagedModels.hpp"
#include "Vantrel/Foundation/ASCClientFactory.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"
#include "Vantrel/Revenue/RevenueDateRange.hpp"
#include "Vantrel/Revenue/RevenueDayList.hpp"
#include "Vantrel/Revenue/RevenueDerivation.hpp"
#include "Vantrel/Revenue/RevenueDiagnostics.hpp"
#include "Vantrel/Revenue/RevenueEvent.hpp"
#include "Vantrel/Revenue/RevenueSessionCache.hpp"

namespace vantrel::app {

class RevenueController : public QObject {
    Q_OBJECT
public:
    struct Status {
        enum class Kind { idle, pulling, completed, failed, noVendorConfigured };
        Kind kind = Kind::idle;
        int completedDays = 0;  // pulling: stays 0
        int totalDays = 0;      // pulling: both windows
        std::string message;    // completed, failed
        static Status pulling(int totalDays) { return {Kind::pulling, 0, totalDays, {}}; }
        static Status completed(std::string message) { return {Kind::completed, 0, 0, std::move(message)}; }
        static Status failed(std::string message) { return {Kind::failed, 0, 0, std::move(message)}; }
        static Status noVendorConfigured() { return {Kind::noVendorConfigured, 0, 0, {}}; }
        friend bool operator==(const Status&, const Status&) = default;
    };
    struct AnalysisStatus {
        enum class Kind { idle, running, done, failed };
        Kind kind = Kind::idle;
        std::string message;  // failed
        friend bool operator==(const AnalysisStatus&, const AnalysisStatus&) = default;
    };
    using Derived = RevenueDerivation::Derived;
    using FunnelData = AnalyticsReportService::FunnelData;
    using FetchStatus = AnalyticsReportService::FetchStatus;
    using AnalysisResult = RevenueAnalysisService::AnalysisResult;

    // The AI client and model of a credential namespace; throws when none can be made.
    struct AIService {
        std::shared_ptr<const ClaudeClientProtocol> client;
        std::string model;
    };
    using AIServices = std::function<AIService(const std::string& nameSpace)>;

    struct Services {
        std::shared_ptr<CoreStore> store{};  // the app, its pushes and keywords, re-read by id
        AppSettings* settings = nullptr;
        KeychainStore keychain{};  // the vendor number
        StoredKeyClients clients{};
        AIServices ai{};
        std::shared_ptr<FXRateStore> rates{};
        std::shared_ptr<const Clock> clock{};
        RevenueSessionCache* cache = nullptr;
        TaskPool& pool;
    };

    static constexpr const char* convertCurrenciesKey = "Revenue.convertCurrencies";
    static constexpr int analysisMaxTokens = 1200;
    static constexpr const char* noSalesDataMessage =
        "No sales data is loaded for this window. Pull sales first, then try again.";
    static constexpr const char* noCurrencyMessage =
        "No currency detected in the loaded sales rows. Pull sales again to refresh the currency picker.";

    // The AI services of the application: the credentials loader's client and model.
    static AIServices defaultAIServices(std::shared_ptr<const KeychainStore> keychain,
                                        std::shared_ptr<const HTTPClient> http);

    RevenueController(ManagedApp app, Services services, QObject* parent = nullptr);
    ~RevenueController() override;

    const ManagedApp& app() const { return app_; }
    const Status& status() const { return status_; }
    std::optional<TimePoint> lastPulledAt() const { return lastPulledAt_; }
    TimePoint now() const { return services_.clock->now(); }
    RevenueDateRange range() const { return range_; }
    const std::optional<std::string>& selectedCurrency() const { return selection_.currency; }
    bool convertsCurrencies() const { return selection_.convertsCurrencies; }
    const std::optional<FXRates>& ratesInUse() const { return ratesInUse_; }
    const std::optional<std::string>& selectedCountry() const { return selection_.country; }
    const std::optional<std::string>& selectedSKU() const { return selection_.sku; }
    const std::optional<std::string>& selectedSource() const { return selection_.source; }
    const RevenueDayList& dayResults() const { return *dayResults_; }
    const RevenueDayList& previousResults() const { return *previousResults_; }
    bool showEvents() const { return showEvents_; }
    const std::vector<RevenueEvent>& events() const { return events_; }
    const FunnelData& funnel() const { return funnel_; }
    const FetchStatus& funnelStatus() const { return funnelStatus_; }
    const Derived& derived() const { return derived_; }
    const std::optional<AnalysisResult>& analysis() const { return analysis_; }
    const AnalysisStatus& analysisStatus() const { return analysisStatus_; }

    void setRange(RevenueDateRange range);
    void setSelectedCurrency(std::optional<std::string> currency);
    void setConvertsCurrencies(bool converts);
    void setSelectedCountry(std::optional<std::string> country);
    void setSelectedSKU(std::optional<std::string> sku);
    void setSelectedSource(std::optional<std::string> source);
    void setShowEvents(bool show);

    // Starts a pull; one already running is stopped and its results dropped.
    void pull();
    // Starts a pull from the event loop when nothing was pulled or restored yet.
    void pullIfNeeded();
    void recomputeDerived();
    void analyze();
    void restoreFromSessionCache();
    void saveToSessionCache();

    bool isShowingConvertedTotals() const;
    std::optional<std::string> activeFilterLabel() const;
    std::int64_t publishedDayCount() const { return RevenueDiagnostics::publishedDayCount(*dayResults_); }
    VendorRowSummary vendorRowSummary() const { return RevenueDiagnostics::vendorRowSummary(*dayResults_); }
    PullDiagnostic pullDiagnostic() const { return RevenueDiagnostics::pullDiagnostic(*dayResults_); }
    RevenueAnalysisService::RevenueContext makeAnalysisContext(const std::string& currency) const;

    // True while a pull or an analysis runs.
    bool isWorking() const;
    // Asks all work to end and starts none afterwards; returns at once. `ended` runs from the event
    // loop once no work runs any more.
    void stop(std::function<void()> ended);

signals:
    void statusChanged();
    void lastPulledAtChanged();
    void rangeChanged();
    void selectedCurrencyChanged();
    void convertsCurrenciesChanged();
    void ratesInUseChanged();
    void selectedCountryChanged();
    void selectedSKUChanged();
    void selectedSourceChanged();
    void dayResultsChanged();
    void previousResultsChanged();
    void showEventsChanged();
    void eventsChanged();
    void funnelChanged();
    void funnelStatusChanged();
    void derivedChanged();
    void analysisChanged();
    void analysisStatusChanged();

private:
    struct Access;

    void setStatus(Status status);
    void setAnalysisStatus(AnalysisStatus status);
    void setAnalysis(std::optional<AnalysisResult> analysis);
    void setFunnel(FunnelData funnel, FetchStatus status);
    void setDays(RevenueDays current, RevenueDays previous);
    void setLastPulledAt(std::optional<TimePoint> time);
    void setEvents(std::vector<RevenueEvent> events);

    void accessReady(int generation, const Access& access);
    void salesReady(int generation, const std::shared_ptr<const ASCClientProtocol>& client,
                    const RevenueIngest& ingest);
    void finishPull();
    void endPull();
    bool isCurrentPull(int generation) const { return generation == pullGeneration_ && !stopped_; }
    void pullFailed(int generation, std::exception_ptr error);
    // Events of the pulled days; without days, none when `clearWhenEmpty`, else kept.
    void rebuildEvents(bool clearWhenEmpty);
    std::optional<std::string> preferredCurrency() const;
    std::optional<std::string> dominantCurrency() const;
    ManagedApp currentApp() const;
    // The App Store IDs of the library's other apps: their own rows are never this app's.
    SalesRowAttribution::OtherApps otherApps() const;

    enum class Filter { country, sku, source };
    std::optional<std::string>& filterValue(Filter filter);
    void setFilter(Filter filter, std::optional<std::string> value);

    BackgroundOperation& freshRunner();
    void sweepRunners();
    void releaseStopWaiters();

    ManagedApp app_;
    Services services_;
    Logger logger_;

    Status status_;
    std::optional<TimePoint> lastPulledAt_;
    RevenueDateRange range_ = RevenueDateRange::last30Days;
    RevenueDerivation::Selection selection_;
    std::optional<FXRates> ratesInUse_;
    RevenueDays dayResults_ = noRevenueDays();
    RevenueDays previousResults_ = noRevenueDays();
    bool showEvents_ = true;
    std::vector<RevenueEvent> events_;
    FunnelData funnel_;
    FetchStatus funnelStatus_ = FetchStatus::ok();
    Derived derived_;
    std::optional<AnalysisResult> analysis_;
    AnalysisStatus analysisStatus_;

    int pullGeneration_ = 0;
    int analysisGeneration_ = 0;
    BackgroundOperation* pullRunner_ = nullptr;      // the running pull's, for its three calls
    BackgroundOperation* analysisRunner_ = nullptr;  // the latest analysis's
    std::vector<std::unique_ptr<BackgroundOperation>> runners_;
    bool stopped_ = false;
    std::vector<std::function<void()>> stopWaiters_;
};

}  // namespace vantrel::app
