// Vantrel/Revenue/RevenueDerivation.hpp
//
// Everything the revenue tab draws, rebuilt in one pure pass from the pulled windows, the funnel, the
// user's currency and filters and the exchange rates: the daily series, the totals of both windows,
// the country, SKU and traffic-source breakdowns, the currencies on offer and the funnel chart series.
//
// The app's rows are the owned rows that pass the SKU and country filters. Amounts are brought into
// the selected currency as they stand when already in it, else with the rates in use; a row without
// a currency, without a rate, or whose native or converted amount is not finite adds nothing to any
// proceeds or breakdown (its units still count), and while converting its currency is named in
// `unconvertedCurrencies` when its amount is not zero.
//
// Sums never leave their range: a row whose units or amount would carry its day, its window or a
// breakdown slice past the 64-bit or double range is named in `leftOutRows`; of the day's and the
// window's totals only the part that does not fit is left out (units, or money), so one bad cell
// never drops the row's other figures; a breakdown slice leaves out the whole row (its units still
// count as activity). An amount its currency's sum (which orders the
// currencies on offer) cannot take, a value the analytics sums (sources, daily totals, the chart's
// totals) cannot take, and a slice its "Other" row cannot take are likewise left out, and named in
// `leftOutFigures`.
//
// Thread-safety: pure functions over values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Core/Revenue/AnalyticsReportService.hpp"
#include "Core/Revenue/FXRates.hpp"
#include "Vantrel/Revenue/RevenueDayList.hpp"

namespace vantrel::app {

class RevenueDerivation {
public:
    struct DailyPoint {
        TimePoint date;
        double proceeds = 0;
        std::int64_t units = 0;
        std::int64_t paidUnits = 0;
        bool published = false;
        friend bool operator==(const DailyPoint&, const DailyPoint&) = default;
    };
    struct CountrySlice {
        std::string country;  // as the report writes it, or "Other"
        std::int64_t units = 0;
        double proceeds = 0;
        friend bool operator==(const CountrySlice&, const CountrySlice&) = default;
    };
    struct SKUSlice {
        std::string sku;
        std::string title;
        std::int64_t units = 0;
        double proceeds = 0;
        bool matchesCurrentApp = false;  // the SKU is the app's bundle id
        friend bool operator==(const SKUSlice&, const SKUSlice&) = default;
    };
    // A row left out of the sums because it would carry them out of range.
    struct LeftOutRow {
        TimePoint date;
        std::string sku;        // empty when the row has none
        std::string country;    // empty when the row has none
        bool previous = false;  // of the window before
        friend bool operator==(const LeftOutRow&, const LeftOutRow&) = default;
    };
    // A figure left out of a sum because it would carry it out of range.
    struct LeftOutFigure {
        std::optional<TimePoint> date;  // the day it is of; absent for a whole slice
        std::string slice;              // the source type or country it is of; empty when none
        std::string sum;                // the sum it was left out of, e.g. "Impressions"
        friend bool operator==(const LeftOutFigure&, const LeftOutFigure&) = default;
    };
    struct SourceSlice {
        std::string source;  // a "Source Type", or "Other"
        std::int64_t value = 0;
        friend bool operator==(const SourceSlice&, const SourceSlice&) = default;
    };

    struct Derived {
        std::vector<DailyPoint> dailySeries;
        std::vector<CountrySlice> topCountries;
        std::vector<SKUSlice> skuBreakdown;
        std::vector<SourceSlice> topImpressionSources;
        std::vector<SourceSlice> topPageViewSources;
        std::vector<SourceSlice> topDownloadSources;
        std::vector<std::string> availableCurrencies;
        std::vector<std::string> unconvertedCurrencies;  // ascending
        std::vector<LeftOutRow> leftOutRows;             // the current window's first, in row order
        std::vector<LeftOutFigure> leftOutFigures;       // in the order of the sums
        std::int64_t totalUnits = 0;
        std::int64_t totalPaidUnits = 0;
        double totalProceeds = 0;
        std::int64_t previousTotalUnits = 0;
        double previousTotalProceeds = 0;
        std::int64_t activeCountryCount = 0;
        bool hasData = false;
        std::vector<AnalyticsReportService::DailyValue> funnelImpressionsForChart;
        std::vector<AnalyticsReportService::DailyValue> funnelPageViewsForChart;
        std::vector<AnalyticsReportService::DailyValue> funnelFirstTimeDownloadsForChart;
        friend bool operator==(const Derived&, const Derived&) = default;
    };

    struct Selection {
        std::optional<std::string> currency;
        std::optional<std::string> country;
        std::optional<std::string> sku;
        std::optional<std::string> source;
        bool convertsCurrencies = true;
    };

    struct Input {
        const RevenueDayList& current;
        const RevenueDayList& previous;
        const AnalyticsReportService::FunnelData& funnel;
        const Selection& selection;
        const FXRates* storeRates;  // the exchange-rate store's table, if any
        const std::string& bundleId;
    };

    struct Output {
        std::optional<FXRates> ratesInUse;
        Derived derived;
    };

    static Output derive(const Input& in);

    static constexpr std::size_t countryCut = 10;
    static constexpr std::size_t sourceCut = 6;

    // Each of these names what its sums left out in `leftOut`, when given.
    static std::vector<SourceSlice> topSources(const std::vector<AnalyticsReportRow>& rows,
                                               const std::string& measure,
                                               std::vector<LeftOutFigure>* leftOut = nullptr);
    static std::vector<AnalyticsReportRow> rowsFromSource(const std::vector<AnalyticsReportRow>& rows,
                                                          const std::string& source);
    static std::vector<AnalyticsReportService::DailyValue> dailyTotals(
        const std::vector<AnalyticsReportRow>& rows, const std::string& column,
        const std::optional<std::string>& unique, std::vector<LeftOutFigure>* leftOut = nullptr);

    // The sum of the days' totals of `measure`.
    static std::int64_t sumOfTotals(const std::vector<AnalyticsReportService::DailyValue>& values,
                                    const std::string& measure = {},
                                    std::vector<LeftOutFigure>* leftOut = nullptr);

    // The current locale's name of a storefront ("Other" stays), else the code in upper case.
    static std::string countryName(const std::string& code);
    // The flag of a two-letter code, else the globe.
    static std::string flagEmoji(const std::string& code);
};

}  // namespace vantrel::app
