#include "Core/Revenue/AnalyticsReportParser.hpp"

#include "Core/Foundation/Gzip.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Revenue/ReportLines.hpp"

namespace vantrel {

AnalyticsParserError::AnalyticsParserError(std::int32_t status, std::string stderrText)
    : status_(status),
      stderr_(std::move(stderrText)),
      description_(gunzipFailedDescription(status_, stderr_)) {}

namespace AnalyticsReportParser {

std::string gunzip(std::string_view compressed) {
    try {
        return vantrel::gunzip(compressed);
    } catch (const GzipError& error) {
        throw AnalyticsParserError(error.status(), error.what());
    }
}

std::vector<std::string> splitCSVLine(std::string_view line) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.push_back(text::trimmedHorizontal(field));
            field.clear();
        } else {
            field.push_back(c);
        }
    }
    fields.push_back(text::trimmedHorizontal(field));
    return fields;
}

std::vector<AnalyticsReportRow> parseCSV(std::string_view text) {
    std::vector<AnalyticsReportRow> rows;
    if (!text::isValidUTF8(text))
        return rows;
    const auto lines = reportLines(text);
    if (lines.size() < 2)
        return rows;
    const std::vector<std::string> columns = splitCSVLine(lines.front());
    for (std::size_t index = 1; index < lines.size(); ++index) {
        auto fields = splitCSVLine(lines[index]);
        if (fields.size() != columns.size())
            continue;
        AnalyticsReportRow::Cells raw;
        for (std::size_t column = 0; column < columns.size(); ++column)
            raw.insert_or_assign(columns[column], std::move(fields[column]));
        rows.emplace_back(std::move(raw));
    }
    return rows;
}

std::vector<AnalyticsReportRow> parse(std::string_view gzipped) {
    return parseCSV(gunzip(gzipped));
}

}  // namespace AnalyticsReportParser

}  // namespace vantrel
