/*
 * Turns a compressed report segment into rows. parse unpacks it with gunzip and passes the text to
 * parseCSV, which splits the lines with splitCSVLine and gives the rows one shared column index.
 */
#include "Core/Revenue/AnalyticsReportParser.hpp"

#include <memory>

#include "Core/Foundation/Text.hpp"
#include "Core/Revenue/ReportLines.hpp"

namespace vantrel {

namespace AnalyticsReportParser {

std::string gunzip(std::string_view compressed) {
    return gunzipReport(compressed);
}

// The line a, "b,c" ,d gives the three fields a, b,c and d. The quoting state is local to the
// call, so an unclosed quote swallows commas only up to the end of its own line.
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
    // The last field has no comma after it and is added here, so "a," gives two fields, the second
    // empty.
    fields.push_back(text::trimmedHorizontal(field));
    return fields;
}

std::vector<AnalyticsReportRow> parseCSV(std::string_view segment) {
    std::vector<AnalyticsReportRow> rows;
    // The figures are ASCII: a stray byte in a cell must not cost the segment its rows.
    std::string repaired;
    // Valid text is read in place. Otherwise the view points into the repaired string, which must
    // therefore outlive the reading of the lines.
    const std::string_view text =
        text::isValidUTF8(segment) ? segment : (repaired = text::decodeUTF8Lossily(segment));
    const auto lines = reportLines(text);
    if (lines.size() < 2)
        return rows;
    const std::vector<std::string> header = splitCSVLine(lines.front());
    auto columns = std::make_shared<AnalyticsReportRow::ColumnIndex>();
    for (std::size_t position = 0; position < header.size(); ++position)
        columns->insert_or_assign(header[position], position);  // a repeated name keeps the later cell
    for (std::size_t index = 1; index < lines.size(); ++index) {
        auto fields = splitCSVLine(lines[index]);
        // This check keeps the rule that every position in the shared index has a cell in the row;
        // AnalyticsReportRow looks cells up by those positions.
        if (fields.size() != header.size())
            continue;
        rows.emplace_back(columns, std::move(fields));
    }
    return rows;
}

std::vector<AnalyticsReportRow> parse(std::string_view gzipped) {
    return parseCSV(gunzip(gzipped));
}

}  // namespace AnalyticsReportParser

}  // namespace vantrel
