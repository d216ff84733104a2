// Core/Revenue/AnalyticsReportParser.hpp
//
// Reads an analytics report segment: gzip-compressed comma-separated text whose first line names the
// columns. A double quote toggles quoting and is dropped (so "" inside quotes adds nothing); a comma
// outside quotes ends a field; each field is trimmed of spaces and tabs. Reading never fails: text
// that is not UTF-8 gives no rows, a line whose field count differs from the header's is skipped,
// and a line ending in CR LF reads like one ending in LF. Only decompression fails, with
// AnalyticsParserError.
//
// Thread-safety: stateless; any number of threads at once.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Revenue/AnalyticsReportRow.hpp"

namespace vantrel {

// The decompressor failed: gunzip's exit status and its message ("gunzip failed (status 1): ...").
class AnalyticsParserError : public std::exception {
public:
    AnalyticsParserError(std::int32_t status, std::string stderrText);

    std::int32_t status() const noexcept { return status_; }
    const std::string& stderrText() const noexcept { return stderr_; }
    std::string description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    std::int32_t status_;
    std::string stderr_;
    std::string description_;
};

namespace AnalyticsReportParser {

std::string gunzip(std::string_view compressed);  // throws AnalyticsParserError
std::vector<AnalyticsReportRow> parseCSV(std::string_view text);
std::vector<AnalyticsReportRow> parse(std::string_view gzipped);  // throws AnalyticsParserError
// One line's fields; an empty line is one empty field. Exposed for its tests.
std::vector<std::string> splitCSVLine(std::string_view line);

}  // namespace AnalyticsReportParser

}  // namespace vantrel
