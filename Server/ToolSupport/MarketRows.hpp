// Server/ToolSupport/MarketRows.hpp
//
// One JSON row per record for the listing, review and sales tools, so every tool that shows an app,
// a purchase, an event, a version or a customer review shows it the same way. An absent text becomes
// "", an absent rating null; record ids are passed through.
//
// sumColumn adds the integer cells of one column of a sales report, grouped by another column's
// cell. A cell counts only when it is an optional sign and ASCII digits within the signed 64-bit
// range; anything else (blank, "1,234", "12.0", " 3") counts 0. A total or subtotal that leaves the
// 64-bit range throws ToolError::badArgument rather than wrapping; so do a report's totals.
//
// Thread-safety: free functions without state.
#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Records/AnalyticsRecords.hpp"
#include "Core/Records/AppRecords.hpp"
#include "Core/Records/JSONAPIDocuments.hpp"
#include "Core/Records/ReviewRecords.hpp"
#include "Core/Revenue/SalesReportRow.hpp"

namespace vantrel::mcp {

JSON appRow(const ASCResource<ASCAppAttributes>& app);
JSON purchaseRow(const ASCResource<InAppPurchaseAttributes>& purchase);
JSON eventRow(const ASCResource<AppEventAttributes>& event);
// The version as the review status tool lists it, with whether its state is a rejection.
JSON reviewVersionRow(const ASCResource<AppStoreVersionAttributes>& version);
JSON customerReviewRow(const ASCResource<CustomerReviewAttributes>& review);

// The four version states that mean App Review (or the developer) turned the version down.
bool isRejectionState(std::string_view state);

// A report cell read as an integer under the strict rule above; absent otherwise.
std::optional<std::int64_t> integerCell(std::optional<std::string_view> cell);

// A rank as JSON: the number, or null when absent.
JSON rankJSON(const std::optional<std::int64_t>& rank);

// The user-facing text of a failed public search or lookup: the description of an ASOError or an
// ASCError, else what() of the error.
std::string failureText(const std::exception& error);

// The date a sales report is read for when none is given: yesterday's Pacific day as "yyyy-MM-dd",
// whatever the frequency.
std::string defaultSalesReportDate(TimePoint now = std::chrono::system_clock::now());

// The report's totals, as the sales tool and the dashboard answer them: {"units", "proceedsByCurrency"},
// and "unreadableRows" (1-based row numbers) when some row's proceeds could not be counted. Proceeds
// are summed in each currency's minor units and written as it writes them (4.2, 0.3, 1200). Throws
// ToolError::badArgument when the unit total leaves the 64-bit range.
JSON totalsJSON(const std::vector<SalesReportRow>& rows);

struct ColumnSum {
    std::int64_t total = 0;
    std::map<std::string, std::int64_t> byKey;
};
ColumnSum sumColumn(const std::vector<SalesReportRow>& rows, std::string_view valueColumn,
                    std::string_view keyColumn);

// a + b, or ToolError::badArgument naming what overflowed.
std::int64_t checkedSum(std::int64_t a, std::int64_t b);

}  // namespace vantrel::mcp
