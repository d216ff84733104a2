// Vantrel/Revenue/RevenueDayList.hpp
//
// One window of an app's daily sales, kept compact: per day its date, its report status and, per row
// of the vendor's report, only what the revenue figures read (units, units × per-unit proceeds, the
// proceeds currency as an index into the list's currency table, country, SKU, title, Apple
// Identifier) and whether the row belongs to the app. Made once per pull by `ingest`, which builds the
// app's row attribution from both windows' rows and the SKUs already known, and then immutable:
// shared between the controller and the session cache.
//
// Thread-safety: immutable once made; ingest may run on any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Core/Revenue/SalesReportService.hpp"
#include "Core/Revenue/SalesRowAttribution.hpp"

namespace vantrel::app {

struct RevenueRow {
    static constexpr std::int32_t noCurrency = -1;

    std::int64_t units = 0;
    double nativeProceeds = 0;  // units × per-unit proceeds; may be out of range (not finite)
    std::int32_t currency = noCurrency;
    bool owned = false;  // the app's row
    std::optional<std::string> country;
    std::optional<std::string> sku;
    std::optional<std::string> title;
    std::optional<std::string> appleIdentifier;
};

struct RevenueDay {
    TimePoint date;
    SalesReportService::DayResult::Status status = SalesReportService::DayResult::Status::ok();
    std::vector<RevenueRow> rows;
};

struct RevenueDayList {
    std::vector<std::string> currencies;
    std::vector<RevenueDay> days;

    const std::string* currencyOf(const RevenueRow& row) const {
        return row.currency == RevenueRow::noCurrency ? nullptr : &currencies[std::size_t(row.currency)];
    }
    std::int32_t currencyIndex(const std::string& code) const;  // noCurrency when absent
    std::size_t rowCount() const;
    bool empty() const { return days.empty(); }
};

using RevenueDays = std::shared_ptr<const RevenueDayList>;

// An empty window.
RevenueDays noRevenueDays();

struct RevenueIngest {
    RevenueDays current;
    RevenueDays previous;
    std::vector<std::string> appSKUs;  // ascending: the known and the newly learned
};

// Attributes and compacts both windows; the raw rows are not kept. A row of `otherApps` (the library's
// other apps: one of their Apple IDs, or an SKU under a longer bundle id of theirs) is never this
// app's, as the home page counts it.
RevenueIngest ingestRevenue(const std::vector<SalesReportService::DayResult>& current,
                            const std::vector<SalesReportService::DayResult>& previous,
                            const std::string& appStoreId, const std::string& bundleId,
                            const std::set<std::string>& knownAppSKUs,
                            const SalesRowAttribution::OtherApps& otherApps = {});

}  // namespace vantrel::app
