// Core/Revenue/WorkspaceRevenueSummary.hpp
//
// The sales of a workspace's apps over a window of days set against the window before: proceeds per
// currency, per day and per app, first-time downloads, the proceeds no app claims, and how many days
// App Store Connect has published. Every currency whose window nets non-zero is listed per currency,
// one that nets negative from refunds included, so converted totals agree with the report. The main
// currency is the one with the largest positive total (the lower code on a tie); per-app and daily
// proceeds are counted in it, other currencies appear per currency. `converted` restates the summary
// in one currency with an exchange-rate table.
//
// A pure computation over day results already downloaded: never fails, no clock, no input or output.
// The persisted JSON form has the 19 field names as keys; "currency" and "failure" may be missing or
// null, every other key is required with its type.
//
// Thread-safety: immutable values.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Core/Foundation/JSON.hpp"
#include "Core/Revenue/FXRates.hpp"
#include "Core/Revenue/SalesReportService.hpp"

namespace vantrel {

struct WorkspaceRevenueSummary {
    struct AppRef {
        std::string key;  // the caller's key of every per-app map
        std::string appStoreId;
        std::string bundleId;
        std::set<std::string> knownAppSKUs;
        friend bool operator==(const AppRef&, const AppRef&) = default;
    };

    // The summary in one currency. Equality compares `reported` by its codes only.
    struct Converted {
        struct Reported {
            std::string code;
            double amount = 0;
        };
        std::string currency;
        double proceeds = 0;
        double previousProceeds = 0;
        std::vector<double> daily;
        std::map<std::string, double> proceedsByApp;
        std::vector<Reported> reported;  // the summary's proceedsByCurrency, largest first
        std::vector<std::string> unconverted;
        std::string rateDate;

        bool isEstimate() const;  // some amount of `reported` was in another currency
        std::optional<double> changeFraction() const;
        friend bool operator==(const Converted& a, const Converted& b);
    };

    std::optional<std::string> currency;
    double proceeds = 0;
    double previousProceeds = 0;
    std::vector<double> daily;
    std::int64_t downloads = 0;
    std::int64_t previousDownloads = 0;
    std::map<std::string, double> proceedsByApp;
    std::map<std::string, double> proceedsByCurrency;
    std::map<std::string, double> previousByCurrency;
    std::map<std::string, std::vector<double>> dailyByCurrency;
    std::map<std::string, std::map<std::string, double>> proceedsByAppByCurrency;
    std::map<std::string, std::int64_t> downloadsByApp;
    double unattributedProceeds = 0;
    std::map<std::string, std::vector<std::string>> appSKUs;
    std::map<std::string, double> otherCurrencies;
    std::int64_t publishedDays = 0;
    bool latestDayPublished = false;
    std::int64_t windowDays = 0;
    std::optional<std::string> failure;

    static WorkspaceRevenueSummary make(const std::vector<SalesReportService::DayResult>& current,
                                        const std::vector<SalesReportService::DayResult>& previous,
                                        const std::vector<AppRef>& apps);

    // Absent when the table is empty or lacks the target.
    std::optional<Converted> converted(const std::string& to, const FXRates& rates) const;

    std::size_t otherCurrencyCount() const { return otherCurrencies.size(); }
    // (proceeds - previous) / previous; absent unless the previous total is positive.
    std::optional<double> changeFraction() const;

    friend bool operator==(const WorkspaceRevenueSummary&, const WorkspaceRevenueSummary&) = default;
};

JSON toJSON(const WorkspaceRevenueSummary& summary);
void from_json(const JSONReader& reader, WorkspaceRevenueSummary& out);  // throws JSONDecodeError

}  // namespace vantrel
