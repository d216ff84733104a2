// Server/Tools/GetSalesReportTool.hpp
//
// "vantrel_get_sales_report": one Sales and Trends report of a vendor, unpacked and totalled: units,
// proceeds per currency, subscription totals for the two subscription report types, and on request
// every parsed row. The vendor number is the argument, else VANTREL_ASC_VENDOR_NUMBER; the date
// defaults to yesterday in Pacific time for every frequency. Parameters are upper-cased and sent on
// without a membership test.
//
// Errors: ToolError::badArgument without a vendor number, for a report App Store Connect has not
// published (a 404 among its errors) and for sums leaving the 64-bit range; other App Store Connect
// errors and unpacking failures (ReportParserError: a corrupt report, or one too large) pass through.
// A row whose proceeds overflow counts 0 and is named in the totals' "unreadableRows".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Revenue/SalesReportRow.hpp"
#include "Server/Foundation/JSONValue.hpp"
#include "Server/ToolContract/Tool.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

class GetSalesReportTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments);

    // The totals of "SUBSCRIPTION" and "SUBSCRIPTION_EVENT" reports (exact type match); absent otherwise.
    static std::optional<JSON> subscriptionTotals(const std::string& reportType,
                                                  const std::vector<SalesReportRow>& rows);
};

}  // namespace vantrel::mcp
