// Core/Revenue/SalesReportParser.hpp
//
// Turns a daily sales report, a gzip-compressed tab-separated text, into rows keyed by the header's
// column names, and totals units and proceeds per currency (in its minor units). Reading never fails: bytes
// that are not UTF-8 are read as U+FFFD (the figures are ASCII; a title's stray byte must not empty the day),
// a line whose cell count differs from the header's is skipped, the trailing "Total_Rows" line is not a row,
// and a line ending in CR LF reads like one ending in LF. Decompression fails with ReportParserError (a
// corrupt body, or one that unpacks past the limits of gunzipReport), and so does a unit total leaving the
// signed 64-bit range.
//
// Thread-safety: stateless; any number of threads at once.
#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Revenue/CurrencyAmount.hpp"
#include "Core/Revenue/ReportParserError.hpp"
#include "Core/Revenue/SalesReportRow.hpp"

namespace vantrel {

namespace SalesReportParser {

struct Totals {
    std::int64_t units = 0;
    // Summed in each currency's minor units; only currencies with a row of non-zero proceeds.
    std::map<std::string, CurrencyAmount> proceedsByCurrency;
    // The positions of rows whose proceeds could not be counted: their product, or the currency's sum
    // with them, leaves the signed 64-bit range of minor units. They count 0, like an unreadable cell.
    std::vector<std::size_t> unreadableRows;
    friend bool operator==(const Totals&, const Totals&) = default;
};

// Every gzip member of the body, decompressed in memory. Throws ReportParserError.
std::string gunzip(std::string_view compressed);
std::vector<SalesReportRow> parseTSV(std::string_view text);
std::vector<SalesReportRow> parse(std::string_view gzipped);  // throws ReportParserError
// Throws ReportParserError sumOutOfRange when the unit total leaves the signed 64-bit range.
Totals aggregate(const std::vector<SalesReportRow>& rows);

}  // namespace SalesReportParser

}  // namespace vantrel
