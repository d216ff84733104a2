// Core/Revenue/AnalyticsReportRow.hpp
//
// One data line of an analytics report segment: every cell by its column name, with accessors for
// the columns of the conversion funnel. Integer columns read a sign and ASCII digits within the
// signed 64-bit range and give 0 for anything else (a missing column, "", "1,234", "7.0", "1e3").
//
// Thread-safety: immutable value.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace vantrel {

class AnalyticsReportRow {
public:
    using Cells = std::map<std::string, std::string>;

    AnalyticsReportRow() = default;
    explicit AnalyticsReportRow(Cells raw) : raw_(std::move(raw)) {}

    const Cells& raw() const noexcept { return raw_; }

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

    friend bool operator==(const AnalyticsReportRow&, const AnalyticsReportRow&) = default;

private:
    Cells raw_;
};

}  // namespace vantrel
