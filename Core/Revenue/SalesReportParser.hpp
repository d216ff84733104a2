// Core/Revenue/SalesReportParser.hpp
//
// Turns a daily sales report, a gzip-compressed tab-separated text, into rows keyed by the header's
// column names, and totals units and proceeds per currency. Reading never fails: text that is not
// UTF-8 gives no rows, a line whose cell count differs from the header's is skipped, the trailing
// "Total_Rows" line is not a row, and a line ending in CR LF reads like one ending in LF. Only
// decompression fails, with SalesReportParserError.
//
// Thread-safety: stateless; any number of threads at once.
#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Revenue/SalesReportRow.hpp"

namespace vantrel {

// The decompressor failed: gunzip's exit status and its message ("gunzip failed (status 1): ...").
class SalesReportParserError : public std::exception {
public:
    SalesReportParserError(std::int32_t status, std::string stderrText);

    std::int32_t status() const noexcept { return status_; }
    const std::string& stderrText() const noexcept { return stderr_; }
    std::string description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }
    friend bool operator==(const SalesReportParserError& a, const SalesReportParserError& b) {
        return a.status_ == b.status_ && a.stderr_ == b.stderr_;
    }

private:
    std::int32_t status_;
    std::string stderr_;
    std::string description_;
};

namespace SalesReportParser {

struct Totals {
    std::int64_t units = 0;
    std::map<std::string, double> proceedsByCurrency;  // only currencies with non-zero proceeds
    friend bool operator==(const Totals&, const Totals&) = default;
};

// Every gzip member of the body, decompressed in memory. Throws SalesReportParserError.
std::string gunzip(std::string_view compressed);
std::vector<SalesReportRow> parseTSV(std::string_view text);
std::vector<SalesReportRow> parse(std::string_view gzipped);  // throws SalesReportParserError
Totals aggregate(const std::vector<SalesReportRow>& rows);

}  // namespace SalesReportParser

}  // namespace vantrel
