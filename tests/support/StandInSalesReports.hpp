// tests/support/StandInSalesReports.hpp
//
// App Store Connect's daily sales reports behind StandInASC. GET /v1/salesReports answers the SALES
// SUMMARY DAILY report of the vendor number and day asked for ("filter[vendorNumber]",
// "filter[reportDate]" as "yyyy-MM-dd") as Apple does: tab-separated text with a header of Apple's
// columns, gzip-compressed; a day the vendor sold nothing, and any other kind of report, is a 404 error
// document, as Apple answers a day without sales.
//
// The reports are a list, each a vendor number, a day and its rows, a row naming the columns it fills
// (the others stay empty):
//   [{"vendorNumber": "85001234", "date": "2026-12-14",
//     "rows": [{"Title": "Quill Journal", "SKU": "com.example.quill-journal",
//               "Apple Identifier": "1000000002", "Product Type Identifier": "1", "Units": 3,
//               "Developer Proceeds": "1.40", "Currency of Proceeds": "USD", "Country Code": "US"}]}]
// A report without "date" stands for every day that no other report of its vendor names; a report
// without rows is a day without sales. "Provider" and "Provider Country" default to Apple's "APPLE"
// and "US", "Begin Date" and "End Date" to the day as Apple writes it ("MM/dd/yyyy"). A vendor number
// no report names is left to the stand-in (404).
//
// Thread-safety: locked; the stand-in's threads and the test may use it at once.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Core/Foundation/JSON.hpp"
#include "tests/support/LoopbackServer.hpp"

namespace vantrel::testing {

class StandInSalesReports {
public:
    // Throws std::invalid_argument, naming the report, for a row Apple's report could not hold (a
    // column it lacks, a value with a tab or a line break) or a report without a vendor number.
    explicit StandInSalesReports(const JSON& reports);

    // An answer sent as it is given, in place of a report: {"vendorNumber", "date" (optional),
    // "status", "gzip"}, with status 200 the text "gzip" compressed, else an error document of that
    // status.
    void script(const JSON& route);

    // The answer to a sales report request; none for any other request.
    std::optional<ScriptedAnswer> answer(const RecordedRequest& request) const;

private:
    using Row = std::map<std::string, std::string>;  // by column
    struct Report {
        std::vector<Row> rows;
        std::optional<ScriptedAnswer> scripted;
    };
    // The report's text for `day` ("yyyy-MM-dd").
    static std::string text(const std::vector<Row>& rows, const std::string& day);

    mutable std::mutex lock_;
    // By vendor number and day; a day of "" stands for every day.
    std::map<std::pair<std::string, std::string>, Report> reports_;
};

}  // namespace vantrel::testing
