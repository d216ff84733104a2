// tests/Vantrel/Revenue/RevenueTestRows.hpp
//
// Sales rows and days for the revenue tests: app 111 ("com.example.app") and the other apps of its
// vendor, on Los Angeles days from 1 March 2026.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "Core/Foundation/Gzip.hpp"
#include "Core/Revenue/PacificDays.hpp"
#include "Core/Revenue/SalesReportService.hpp"
#include "Vantrel/Revenue/RevenueDayList.hpp"

namespace vantrel::app::testing {

// A Sale carries both identifiers by default and so belongs to this app. A row of another app has
// to change the SKU and the Apple identifier, since either one can match.
inline const std::string appStoreId = "111";
inline const std::string bundleId = "com.example.app";

// Tests fill this by position, as in {"US", 1, "0.99", "USD"}, so the order of the members is part
// of its use. The amount is text, as in a report cell, which lets a test write "1e308".
struct Sale {
    std::string country = "US";
    std::int64_t units = 1;
    std::string perUnit = "1";
    std::string currency = "USD";
    std::string sku = "com.example.app";
    std::string appleIdentifier = appStoreId;
    std::optional<std::string> title = "Example";
};

// The keys must equal the report's column headings. Without a title the cell is left out
// altogether, which differs from an empty one.
inline SalesReportRow rowOf(const Sale& sale) {
    SalesReportRow::Cells cells{{"Country Code", sale.country},
                                {"Units", std::to_string(sale.units)},
                                {"Developer Proceeds", sale.perUnit},
                                {"Currency of Proceeds", sale.currency},
                                {"SKU", sale.sku},
                                {"Apple Identifier", sale.appleIdentifier}};
    if (sale.title)
        cells["Title"] = *sale.title;
    return SalesReportRow(cells);
}

// The day must be 1 to 31, because the parsed result is dereferenced unchecked. Padding turns 3
// into "2026-03-03".
inline TimePoint march(int day) {
    char text[16];
    std::snprintf(text, sizeof text, "2026-03-%02d", day);
    return *PacificDays::parseDay(text);
}

// Rows are added whatever the status is, so a test can also build a failed day that has rows.
inline SalesReportService::DayResult dayOf(
    int day, const std::vector<Sale>& sales,
    SalesReportService::DayResult::Status status = SalesReportService::DayResult::Status::ok()) {
    SalesReportService::DayResult result{march(day), {}, status};
    for (const auto& sale : sales)
        result.rows.push_back(rowOf(sale));
    return result;
}

inline RevenueIngest ingestOf(const std::vector<SalesReportService::DayResult>& current,
                              const std::vector<SalesReportService::DayResult>& previous = {}) {
    return ingestRevenue(current, previous, appStoreId, bundleId, {});
}

// A report file as App Store Connect sends it.
inline std::string reportOf(const std::vector<Sale>& sales) {
    // The headings and the cells in the loop must keep the same order, with seven columns in each
    // line; a missing title still writes its empty cell.
    std::string text =
        "Country Code\tUnits\tDeveloper Proceeds\tCurrency of Proceeds\tSKU\tApple Identifier\tTitle\n";
    for (const auto& sale : sales)
        text += sale.country + "\t" + std::to_string(sale.units) + "\t" + sale.perUnit + "\t" +
                sale.currency + "\t" + sale.sku + "\t" + sale.appleIdentifier + "\t" +
                sale.title.value_or("") + "\n";
    return gzipCompress(text);
}

}  // namespace vantrel::app::testing
