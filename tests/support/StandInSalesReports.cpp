/*
 * Serves gzip-compressed sales reports from a map keyed by vendor number and day. The constructor
 * checks and stores the rows, script() puts a ready answer in a map entry, and answer() looks a
 * request up and renders the rows to text only then. Rendering late lets one report stored for
 * every day carry the dates of whichever day is asked for. The lock covers the map in script() and
 * answer().
 */
#include "tests/support/StandInSalesReports.hpp"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "Core/Foundation/Gzip.hpp"
#include "tests/support/StandInASC.hpp"
#include "tests/support/StandInRequestParts.hpp"

namespace vantrel::testing {

namespace {

// The columns of Apple's SALES SUMMARY report, in its order.
const char* const kColumns[] = {"Provider",
                                "Provider Country",
                                "SKU",
                                "Developer",
                                "Title",
                                "Version",
                                "Product Type Identifier",
                                "Units",
                                "Developer Proceeds",
                                "Begin Date",
                                "End Date",
                                "Customer Currency",
                                "Country Code",
                                "Currency of Proceeds",
                                "Apple Identifier",
                                "Customer Price",
                                "Promo Code",
                                "Parent Identifier",
                                "Subscription",
                                "Period",
                                "Category",
                                "CMB",
                                "Device",
                                "Supported Platforms",
                                "Proceeds Reason",
                                "Preserved Pricing",
                                "Client",
                                "Order Type"};

bool isColumn(const std::string& name) {
    return std::find(std::begin(kColumns), std::end(kColumns), name) != std::end(kColumns);
}

// Strings go in without their JSON quotes, other values as JSON writes them: 3 becomes "3". An
// amount like "1.40" is best given as a string, because the number 1.40 would lose its last zero.
std::string cellText(const JSON& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// "yyyy-MM-dd" as Apple writes the report's dates, "MM/dd/yyyy".
std::string appleDate(const std::string& day) {
    // Only the length is checked; a text of another length, the empty day included, comes back
    // unchanged. "2026-12-14" becomes "12/14/2026".
    if (day.size() != 10)
        return day;
    return day.substr(5, 2) + "/" + day.substr(8, 2) + "/" + day.substr(0, 4);
}

// What a cell holds when the row leaves it out.
std::string defaultCell(const std::string& column, const std::string& day) {
    if (column == "Provider")
        return "APPLE";
    if (column == "Provider Country")
        return "US";
    if (column == "Begin Date" || column == "End Date")
        return appleDate(day);
    return {};
}

ScriptedAnswer noReport() {
    return StandInASC::errorDocument(404, "NOT_FOUND", "There were no sales for the date specified.");
}

}  // namespace

StandInSalesReports::StandInSalesReports(const JSON& reports) {
    for (const auto& report : reports) {
        const std::string vendor = report.value("vendorNumber", "");
        const std::string day = report.value("date", "");
        // Made up front so that the errors below can say which report is at fault.
        const std::string name = "the sales report of vendor " + vendor + (day.empty() ? "" : " on " + day);
        if (vendor.empty())
            throw std::invalid_argument("a sales report without a vendorNumber");
        std::vector<Row> rows;
        for (const auto& given : report.value("rows", JSON::array())) {
            Row row;
            for (const auto& [column, value] : given.items()) {
                const std::string cell = cellText(value);
                if (!isColumn(column))
                    throw std::invalid_argument(name + " names a column Apple's report lacks: " + column);
                // text() writes cells without escaping, so a tab would shift the columns after it
                // and a line break would split the row.
                if (cell.find_first_of("\t\r\n") != std::string::npos)
                    throw std::invalid_argument(name + " has a tab or line break in " + column);
                row[column] = cell;
            }
            rows.push_back(std::move(row));
        }
        // A later report for the same vendor and day replaces the earlier one.
        reports_[{vendor, day}] = Report{std::move(rows), std::nullopt};
    }
}

void StandInSalesReports::script(const JSON& route) {
    const int status = route.value("status", 200);
    // The answer is built before the lock is taken, so compressing does not hold up requests.
    const ScriptedAnswer answer =
        status == 200 ? ScriptedAnswer{200, {}, gzipCompress(route.value("gzip", "")), "application/a-gzip"}
                      : StandInASC::errorDocument(status, status == 404 ? "NOT_FOUND" : "ERROR",
                                                  "Stand-in sales answer.");
    std::lock_guard guard(lock_);
    // This replaces a report already stored under the same key. Without a "date" the answer takes
    // the every-day entry, so a day with an entry of its own still answers from that one.
    reports_[{route.at("vendorNumber").get<std::string>(), route.value("date", "")}] = Report{{}, answer};
}

std::optional<ScriptedAnswer> StandInSalesReports::answer(const RecordedRequest& request) const {
    if (request.method != "GET" || request.path != "/v1/salesReports")
        return std::nullopt;
    const auto query = requestQuery(request.query);
    // A filter the request lacks reads as an empty text, so a missing report type counts as
    // another kind of report.
    const auto asked = [&](const char* filter) {
        const auto found = query.find(filter);
        return found == query.end() ? std::string() : found->second;
    };
    const bool dailySales = asked("filter[reportType]") == "SALES" &&
                            asked("filter[reportSubType]") == "SUMMARY" &&
                            asked("filter[frequency]") == "DAILY";
    const std::string vendor = asked("filter[vendorNumber]");
    const std::string day = asked("filter[reportDate]");
    std::lock_guard guard(lock_);
    // The day's own entry comes first, then the every-day one. A day stored without rows therefore
    // stays a day without sales even when the vendor also has an every-day report.
    for (const auto& key : {std::pair(vendor, day), std::pair(vendor, std::string())}) {
        const auto found = reports_.find(key);
        if (found == reports_.end())
            continue;
        const Report& report = found->second;
        // Checked before the kind of report, so a scripted answer is sent for any type, subtype or
        // frequency.
        if (report.scripted)
            return report.scripted;
        if (!dailySales || report.rows.empty())
            return noReport();
        // The day asked for is passed on, not the key's, which is empty for an every-day report.
        return ScriptedAnswer{200, {}, gzipCompress(text(report.rows, day)), "application/a-gzip"};
    }
    // Reached when neither key matched. A vendor with entries for other days gets the 404
    // document, while an unknown vendor gives nullopt and leaves the request to the caller.
    const bool known = std::any_of(reports_.begin(), reports_.end(),
                                   [&](const auto& entry) { return entry.first.first == vendor; });
    return known ? std::optional(noReport()) : std::nullopt;
}

std::string StandInSalesReports::text(const std::vector<Row>& rows, const std::string& day) {
    std::string out;
    for (const char* column : kColumns)
        out += std::string(out.empty() ? "" : "\t") + column;
    out += '\n';
    for (const auto& row : rows) {
        std::string line;
        for (const char* column : kColumns) {
            const auto cell = row.find(column);
            // The first column is told by its pointer rather than by an empty line, because a row
            // may set "Provider" to an empty text and the tab after it must still be written.
            if (column != kColumns[0])
                line += '\t';
            // A cell the row names wins even when it is empty; the default applies only to columns
            // left out.
            line += cell != row.end() ? cell->second : defaultCell(column, day);
        }
        out += line + '\n';
    }
    return out;
}

}  // namespace vantrel::testing
