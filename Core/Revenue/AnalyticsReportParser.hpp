// Core/Revenue/AnalyticsReportParser.hpp
//
// Reads an analytics report segment: gzip-compressed comma-separated text whose first line names the
// columns. A double quote toggles quoting and is dropped (so "" inside quotes adds nothing); a comma
// outside quotes ends a field; each field is trimmed of spaces and tabs. Reading never fails: bytes
// that are not UTF-8 are read as U+FFFD (the figures are ASCII), a line whose field count differs
// from the header's is skipped,
// and a line ending in CR LF reads like one ending in LF. The rows of one segment share its header.
// Only decompression fails, with ReportParserError (a corrupt body, or one that unpacks past the
// limits of gunzipReport).
//
// Thread-safety: stateless; any number of threads at once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Core/Revenue/AnalyticsReportRow.hpp"
#include "Core/Revenue/ReportParserError.hpp"

namespace vantrel {

namespace AnalyticsReportParser {

std::string gunzip(std::string_view compressed);  // throws ReportParserError
std::vector<AnalyticsReportRow> parseCSV(std::string_view text);
std::vector<AnalyticsReportRow> parse(std::string_view gzipped);  // throws ReportParserError
// One line's fields; an empty line is one empty field. Exposed for its tests.
std::vector<std::string> splitCSVLine(std::string_view line);

}  // namespace AnalyticsReportParser

}  // namespace vantrel
