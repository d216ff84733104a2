/*
 * Downloads one sales report, unpacks it and reduces its rows to totals in a JSON document. A run
 * settles the vendor number, normalises the report parameters, fetches the compressed body and
 * turns it into rows, which feed the general totals and, for two report types, an extra
 * subscription section. An answer saying that the report does not exist is reworded as an argument
 * error with publishing times; other client errors keep their type.
 */
#include "Server/Tools/GetSalesReportTool.hpp"

#include <cstdlib>

#include "Core/Client/ASCError.hpp"
#include "Core/Client/SalesReportVersion.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Revenue/SalesReportParser.hpp"
#include "Server/ToolSupport/MarketRows.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

namespace {

std::string upperArgument(const ToolArguments& arguments, const char* key, const char* fallback) {
    // "daily" becomes "DAILY". The upper case matters beyond the request: subscriptionTotals
    // compares the report type exactly, so "subscription" would otherwise lose its extra section.
    return text::uppercased(optionalString(arguments, key).value_or(fallback));
}

bool endsWith(const std::string& text, std::string_view suffix) {
    // The length test must come first. For "Day" and "Offers", 3 - 6 would wrap around to a huge
    // unsigned position and compare would throw std::out_of_range.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

JSON sumsObject(const std::map<std::string, std::int64_t>& sums) {
    // Starting from an explicit object makes an empty map come out as {} rather than null.
    JSON object = JSON::object();
    for (const auto& [key, value] : sums)
        object[key] = value;
    return object;
}

// Counts active subscriptions from either of two row layouts. A row with a readable "Subscribers"
// cell counts by that cell alone; any other row counts by the sum of its columns ending in
// "Subscriptions" or "Offers". The column breakdown is filled by the second kind only, so its
// values can add up to less than the total.
JSON activeSubscriptions(const std::vector<SalesReportRow>& rows) {
    std::int64_t total = 0;
    std::map<std::string, std::int64_t> byName;
    std::map<std::string, std::int64_t> byColumn;
    for (const auto& row : rows) {
        // Taking the reference creates the entry at 0, so a subscription without any count is
        // still listed. Rows without a name share the key "". The reference stays valid while
        // byColumn grows, as that is a separate map.
        auto& nameSum = byName[std::string(row.cell("Subscription Name").value_or(""))];
        // Tests whether the cell holds an integer, not whether it is non-zero: a "Subscribers"
        // value of 0 still settles the row, and its other columns are not looked at.
        if (const auto subscribers = integerCell(row.cell("Subscribers"))) {
            total = checkedSum(total, *subscribers);
            nameSum = checkedSum(nameSum, *subscribers);
            // Going on to the columns as well would count the same row twice.
            continue;
        }
        for (const auto& [column, cell] : row.raw()) {
            if (!endsWith(column, "Subscriptions") && !endsWith(column, "Offers"))
                continue;
            const auto count = integerCell(cell);
            // Zeros are dropped so that the breakdown lists only columns that contribute. A row
            // with 5 in one "... Subscriptions" column, 0 in another and 2 in an "... Offers"
            // column adds 7 to the total and to its name, and makes two column entries.
            if (!count || *count == 0)
                continue;
            total = checkedSum(total, *count);
            nameSum = checkedSum(nameSum, *count);
            byColumn[column] = checkedSum(byColumn[column], *count);
        }
    }
    // Billing retry and grace period are summed over all rows and kept apart from the active
    // total; neither column name ends in a suffix counted above. The per-name split that sumColumn
    // makes is not used here.
    return JSON{{"activeSubscriptions", total},
                {"activeBySubscription", sumsObject(byName)},
                {"activeByOfferColumn", sumsObject(byColumn)},
                {"billingRetry", sumColumn(rows, "Billing Retry", "Subscription Name").total},
                {"gracePeriod", sumColumn(rows, "Grace Period", "Subscription Name").total}};
}

}  // namespace

std::optional<JSON> GetSalesReportTool::subscriptionTotals(const std::string& reportType,
                                                           const std::vector<SalesReportRow>& rows) {
    if (reportType == "SUBSCRIPTION")
        return activeSubscriptions(rows);
    if (reportType == "SUBSCRIPTION_EVENT") {
        // Adds up "Quantity" grouped by "Event": rows of 3 and 2 for one event and 4 for another
        // give a total of 9 and the groups 5 and 4.
        const ColumnSum events = sumColumn(rows, "Quantity", "Event");
        return JSON{{"totalEvents", events.total}, {"eventsByType", sumsObject(events.byKey)}};
    }
    // No value, rather than an empty object, lets run leave the "subscriptionTotals" key out
    // altogether.
    return std::nullopt;
}

namespace {

const ArgumentList& getSalesReportArguments() {
    // Shared by the descriptor and run, and built on first use. The defaults named in these texts
    // are applied in run, so a changed default must be edited in both places.
    static const ArgumentList list{
        ToolArgument::string("vendor_number",
                             "Developer team vendor number. Falls back to "
                             "VANTREL_ASC_VENDOR_NUMBER env var if omitted."),
        ToolArgument::string("report_date",
                             "YYYY-MM-DD. Default: yesterday in Pacific Time. For WEEKLY pass the Sunday "
                             "end date; for MONTHLY pass YYYY-MM."),
        ToolArgument::oneOf("report_type",
                            {"SALES", "PRE_ORDER", "SUBSCRIPTION", "SUBSCRIPTION_EVENT", "SUBSCRIBER",
                             "SUBSCRIPTION_OFFER_CODE_REDEMPTION", "NEWSSTAND"},
                            "Apple report type. Default SALES."),
        ToolArgument::oneOf("report_subtype", {"SUMMARY", "DETAILED", "OPT_IN"},
                            "Apple report sub-type. Default SUMMARY."),
        ToolArgument::oneOf("frequency", {"DAILY", "WEEKLY", "MONTHLY", "YEARLY"},
                            "Reporting cadence. Default DAILY."),
        ToolArgument::boolean(
            "include_rows",
            "If true, include the full parsed TSV rows. Default false (totals + row count only)."),
    };
    return list;
}

}  // namespace

ToolDescriptor GetSalesReportTool::descriptor() {
    return ToolDescriptor{"vantrel_get_sales_report",
                          "Fetch an Apple Sales and Trends report —\n"
                          "gzipped TSV body, decompressed and aggregated\n"
                          "server-side. Returns total units sold and\n"
                          "proceeds-by-currency (Apple reports each\n"
                          "territory in its local currency, so per-currency\n"
                          "breakdown is more useful than a fake combined\n"
                          "total).\n"
                          "\n"
                          "Vendor number is the developer team's id, NOT\n"
                          "the app id. Find it in App Store Connect →\n"
                          "Payments and Financial Reports footer. Pass via\n"
                          "`vendor_number` arg or set\n"
                          "VANTREL_ASC_VENDOR_NUMBER in the environment\n"
                          "Claude Code launches the MCP server with.\n"
                          "\n"
                          "Availability: DAILY at T+1, WEEKLY on the\n"
                          "Sunday after the reporting week, MONTHLY on\n"
                          "the 5th of the following month. Default\n"
                          "`report_date` is yesterday in Pacific Time\n"
                          "(Apple's reporting calendar).\n"
                          "\n"
                          "Set `include_rows: true` to get the full\n"
                          "parsed TSV back; default returns only totals\n"
                          "+ row count to keep responses small.\n"
                          "\n"
                          "Visualization tip: the `totals` payload\n"
                          "(units + proceedsByCurrency) and the per-row\n"
                          "breakdown (with `include_rows: true`) are\n"
                          "chart-ready. In Claude web / Desktop, render\n"
                          "as a recharts artifact (bar per currency or\n"
                          "pie per country). In artifact-less clients,\n"
                          "pipe through `vantrel_render_chart`.",
                          JSONValue(getSalesReportArguments().schema())};
}

ToolOutcome GetSalesReportTool::run(const ASCClientProtocol& client, const JSONValue& given) {
    const ToolArguments arguments(getSalesReportArguments(), given);
    const auto vendor = vendorNumberArgument(arguments);
    // Checked before any request is made; the message tells the caller where to find the number
    // and both ways to supply it.
    if (!vendor) {
        throw ToolError::badArgument(
            "vendor_number is required. Find it in App Store Connect → Payments and Financial Reports "
            "(footer of "
            "the page lists 'Vendor #'). Pass it per call or export VANTREL_ASC_VENDOR_NUMBER in the "
            "environment "
            "Claude Code launches the MCP server with.");
    }
    const std::string reportType = upperArgument(arguments, "report_type", "SALES");
    const std::string subType = upperArgument(arguments, "report_subtype", "SUMMARY");
    const std::string frequency = upperArgument(arguments, "frequency", "DAILY");
    const bool includeRows = optionalBool(arguments, "include_rows").value_or(false);
    auto date = optionalString(arguments, "report_date");
    // An empty date counts as omitted. The chosen value is kept because it is sent, echoed in the
    // document and quoted in the error message.
    const std::string reportDate = date && !date->empty() ? *date : defaultSalesReportDate();

    std::string body;
    try {
        // The report version is derived from the type and sub-type, so it must be looked up with
        // the same upper-cased values that are sent.
        body = client.getSalesReport(*vendor, reportType, subType, frequency, reportDate,
                                     SalesReportVersion::current(reportType, subType));
    } catch (const ASCError& error) {
        // Only the apiErrors kind carries a list to examine. A single 404 is enough, even beside
        // errors of another status, and texts are gathered from all of them: the detail if
        // present, else the title, else nothing.
        bool unpublished = false;
        std::vector<std::string> details;
        if (error.kind() == ASCError::Kind::apiErrors) {
            for (const auto& item : error.errors()) {
                unpublished = unpublished || item.status == "404";
                if (item.detail)
                    details.push_back(*item.detail);
                else if (item.title)
                    details.push_back(*item.title);
            }
        }
        // A bare throw passes on the original exception object, so callers still see the ASCError
        // with its kind and error list.
        if (!unpublished)
            throw;
        throw ToolError::badArgument(
            "No " + reportType + " " + subType + " " + frequency + " report for vendor " + *vendor + " on " +
            reportDate +
            ". Apple publishes DAILY at T+1 (sometimes T+2), WEEKLY the Sunday after, "
            "MONTHLY on the 5th. Apple response: " +
            (details.empty() ? std::string("(none)") : text::joined(details, " ")));
    }
    // Outside the try on purpose: failures in unpacking or parsing are not mistaken for an
    // unpublished report and reach the caller as they were thrown.
    const auto rows = SalesReportParser::parseTSV(SalesReportParser::gunzip(body));
    // Echoes the parameters as they were sent, after upper-casing and defaults, so the caller can
    // see which report the totals belong to. A report without rows is still a success, with a
    // rowCount of 0.
    JSON document{{"vendorNumber", *vendor},
                  {"reportType", reportType},
                  {"reportSubType", subType},
                  {"frequency", frequency},
                  {"reportDate", reportDate},
                  {"rowCount", static_cast<std::int64_t>(rows.size())},
                  {"totals", totalsJSON(rows)},
                  {"summary", "Got " + reportType + " " + subType + " " + frequency + " report for " +
                                  reportDate + " — " + std::to_string(rows.size()) + " row(s)."}};
    if (auto subscriptions = subscriptionTotals(reportType, rows))
        document["subscriptionTotals"] = std::move(*subscriptions);
    // Rows are added on request only, since they can dwarf the totals. Each becomes an object of
    // column name to cell as parsed, and the list keeps the report's order.
    if (includeRows) {
        JSON list = JSON::array();
        for (const auto& row : rows)
            list.push_back(JSON(row.raw()));
        document["rows"] = std::move(list);
    }
    return ToolOutcome::success(prettyJSON(document));
}

}  // namespace vantrel::mcp
