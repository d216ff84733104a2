// Core/Revenue/AnalyticsReportRow.hpp
//
// One data line of an analytics report segment: every cell by its column name, with accessors for
// the columns of the conversion funnel. Integer columns read a sign and ASCII digits within the
// signed 64-bit range and give 0 for anything else (a missing column, "", "1,234", "7.0", "1e3").
//
// The rows of one segment share its header: a row holds its cells by position and the column index
// by pointer, so a segment costs its cells and one header, not a copy of every column name per row.
//
// Thread-safety: immutable value; the shared index is never changed.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class AnalyticsReportRow {
public:
    using Cells = std::map<std::string, std::string>;
    // Column name to the position of its cell; a name given twice points at its later column.
    using ColumnIndex = std::map<std::string, std::size_t, std::less<>>;

    AnalyticsReportRow() = default;
    explicit AnalyticsReportRow(const Cells& raw);
    // The row of a parsed segment: `cells` in the header's order, as many as it has columns.
    AnalyticsReportRow(std::shared_ptr<const ColumnIndex> columns, std::vector<std::string> cells);

    Cells raw() const;  // column name to cell
    // The cell of a column, absent when the segment has no such column.
    const std::string* cell(std::string_view column) const;
    // The column index this row reads its cells by; the rows of one segment hold the same one.
    const ColumnIndex* columns() const noexcept { return columns_.get(); }

    std::optional<std::string> dateString() const;  // "Date", also when empty
    std::int64_t impressions() const;
    std::int64_t impressionsUnique() const;
    std::int64_t productPageViews() const;
    std::int64_t productPageViewsUnique() const;
    std::int64_t totalDownloads() const;
    std::int64_t firstTimeDownloads() const;
    std::int64_t redownloads() const;
    std::optional<std::string> sourceType() const;  // absent when missing or empty

    // The column, matched exactly, as an integer; 0 when missing or not an integer.
    std::int64_t intColumn(const std::string& column) const;

    friend bool operator==(const AnalyticsReportRow& a, const AnalyticsReportRow& b) {
        return a.raw() == b.raw();
    }

private:
    std::shared_ptr<const ColumnIndex> columns_;
    std::vector<std::string> cells_;
};

}  // namespace vantrel
