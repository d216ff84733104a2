// Vantrel/Revenue/RevenueTabRules.hpp
//
// Every choice and text of the revenue tab that is not about money formatting, the chart or the
// impact cards: which panel fills the tab, the header's status line, toggle, banner and currency menu
// with its conversion note, which dashboard sections show, the KPI figures and their change badges,
// the breakdown rows' fractions, tints and help texts, the discovery sources' symbols and download
// ratios, the funnel's totals and conversions, and the AI card's state and badges.
//
// Changes divide by the magnitude of the previous figure, so a gain after net refunds reads as a gain.
// A filter that leaves no activity keeps the dashboard, so its Clear stays in reach.
//
// Thread-safety: pure functions.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Core/Foundation/LocaleFormat.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Revenue/AnalyticsReportService.hpp"
#include "Core/Revenue/FXRates.hpp"
#include "Core/Revenue/RevenueAnalysisService.hpp"
#include "Vantrel/Revenue/RevenueController.hpp"

namespace vantrel::app {

// The colours the tab names; the views map them onto the palette.
enum class RevenueTint { accent, info, success, warning, danger, purple, secondary, primary };

struct RevenueTabRules {
    using Status = RevenueController::Status;
    using FetchStatus = AnalyticsReportService::FetchStatus;
    using AnalysisResult = RevenueAnalysisService::AnalysisResult;

    // "" for exactly one, else "s".
    static std::string plural(std::int64_t count);

    // Which panel fills the content band.
    enum class Panel { vendorSetup, firstPull, noData, pullDiagnostics, noSales, unmatchedRows, dashboard };
    struct PanelInput {
        Status::Kind status = Status::Kind::idle;
        bool hasDayResults = false;
        bool hasData = false;
        bool countryOrSKUFilter = false;
        std::int64_t totalDays = 0;
        std::int64_t okDays = 0;
        std::int64_t vendorRowCount = 0;
    };
    static Panel panel(const PanelInput& in);
    // The message the no-data panel carries: the failure's, else none.
    static std::optional<std::string> failureMessage(const Status& status);

    // Header.
    static bool isPulling(const Status& status) { return status.kind == Status::Kind::pulling; }
    struct StatusLine {
        std::string summary;
        std::optional<std::string> lastPulled;
    };
    static StatusLine statusLine(const RevenueController& controller, TimePoint now);
    static std::string pulledSummary(std::int64_t okDays, std::int64_t dayCount);
    static std::string eventsToggleHelp(std::size_t eventCount);
    static std::string pullingBanner(RevenueDateRange range);
    static constexpr const char* pullingHelp =
        "Vantrel also pulls the equal-length window before this one in the background, so KPI cards can "
        "show 'X% vs previous period' deltas. That extra pull is silent.";
    static bool showsCurrencyMenu(std::size_t availableCurrencies, bool ratesLoaded);

    // Currency menu.
    static std::string displayedCurrency(const std::optional<std::string>& selected,
                                         const std::vector<std::string>& available);
    static std::vector<std::string> convertedCurrencyOptions(const std::optional<std::string>& localeCurrency,
                                                             const std::vector<std::string>& available,
                                                             const FXRates* rates);
    static std::string currencyMenuLabel(const std::string& displayed, bool showingConverted);
    static std::string conversionNote(bool showingConverted, const std::string& displayed,
                                      const std::optional<FXRates>& ratesInUse,
                                      const std::vector<std::string>& unconverted);
    struct MenuItem {
        std::string code;
        std::string text;
        bool checked = false;
        friend bool operator==(const MenuItem&, const MenuItem&) = default;
    };
    static std::vector<MenuItem> convertedItems(const std::vector<std::string>& options, bool converts,
                                                const std::string& displayed);
    static std::vector<MenuItem> reportedItems(const std::vector<std::string>& available, bool converts,
                                               const std::string& displayed);

    // Rows, then figures, the sums left out because they would carry them out of range, named (at most
    // three of each); empty when none was.
    static std::string leftOutNote(const std::vector<RevenueDerivation::LeftOutRow>& rows,
                                   const std::vector<RevenueDerivation::LeftOutFigure>& figures,
                                   const LocaleFormat& locale);

    // Dashboard sections.
    static bool showsDiscoverySources(const FetchStatus& status, const RevenueDerivation::Derived& derived);
    static bool showsEventsGroup(bool showEvents, std::size_t eventCount);

    // KPI strip.
    static std::optional<double> change(double current, double previous);
    static bool isUp(double change) { return change >= 0; }
    static std::string deltaText(double change);
    static std::string signedPercent(double change);
    static std::string proceedsSubtitle(std::int64_t okDays, const std::optional<std::string>& currency,
                                        bool showingConverted);
    static bool showsSparkline(const std::vector<double>& values);

    // Breakdown rows.
    static double shareFraction(double value, double first);
    // The bar's drawn width: at least a 2-point stub, never past the track.
    static double shareBarWidth(double trackWidth, double fraction);
    static double countryTintOpacity(std::size_t rank);
    static std::string scopeHelp(const std::string& name);
    static constexpr const char* countryTailHelp =
        "The remaining tail. Widen the range to see individual countries here.";
    static constexpr const char* noSKUActivity = "No SKU activity in the selected window.";

    // Discovery sources.
    static std::string sourceSymbol(const std::string& source);
    static std::map<std::string, std::int64_t> downloadsBySource(
        const std::vector<RevenueDerivation::SourceSlice>& downloads);
    static std::optional<std::string> downloadRatio(std::int64_t impressions, std::int64_t downloads);
    static std::string sourceHelp(const std::string& source);
    static constexpr const char* sourceTailHelp =
        "Sum of the long tail of sources. Widen the range to see individual sources here.";

    // Conversion funnel.
    enum class AnalyticsShown { justCreated, propagating, failed, funnel, noActivity };
    struct FunnelTotals {
        std::int64_t impressions = 0;
        std::int64_t pageViews = 0;
        std::int64_t downloads = 0;
        std::int64_t paidUnits = 0;
        friend bool operator==(const FunnelTotals&, const FunnelTotals&) = default;
    };
    static FunnelTotals funnelTotals(const RevenueDerivation::Derived& derived, bool sourceSelected);
    static AnalyticsShown analyticsShown(const FetchStatus& status, const FunnelTotals& totals);
    static std::string conversion(std::int64_t previous, std::int64_t next);
    static std::string percentOf(double rate);  // "%.1f%%" of rate × 100

    // AI card.
    enum class AIState { idle, running, result, failed };
    static AIState aiState(const RevenueController::AnalysisStatus& status, bool hasAnalysis);
    struct Badge {
        std::string text;
        RevenueTint tint;
    };
    static Badge confidenceBadge(AnalysisResult::Confidence confidence);
    struct Glyph {
        std::string symbol;
        RevenueTint tint;
    };
    static Glyph findingGlyph(AnalysisResult::Finding::Kind kind);
};

}  // namespace vantrel::app
