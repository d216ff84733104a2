/*
 * Looks up a row's cells by column name through the shared index, which maps a name to a position
 * in the row's cell list. The named accessors go through cell(), the integer ones by way of
 * intColumn().
 */
#include "Core/Revenue/AnalyticsReportRow.hpp"

#include "Core/Foundation/Numbers.hpp"

namespace vantrel {

AnalyticsReportRow::AnalyticsReportRow(const Cells& raw) {
    auto columns = std::make_shared<ColumnIndex>();
    for (const auto& [name, value] : raw) {
        // The size before the push is the position the next cell will take, so the name has to be
        // entered first.
        columns->emplace(name, cells_.size());
        cells_.push_back(value);
    }
    columns_ = std::move(columns);
}

AnalyticsReportRow::AnalyticsReportRow(std::shared_ptr<const ColumnIndex> columns,
                                       std::vector<std::string> cells)
    : columns_(std::move(columns)), cells_(std::move(cells)) {}

// A row without an index gives an empty map. With a header "A,A" and cells 1 and 2, only A with 2
// appears. Equality compares these maps, so the order of the columns does not count.
AnalyticsReportRow::Cells AnalyticsReportRow::raw() const {
    Cells raw;
    if (columns_) {
        for (const auto& [name, position] : *columns_)
            raw.emplace(name, cells_.at(position));
    }
    return raw;
}

// The pointer leads into this row's own cells and must not be used after the row is destroyed or
// assigned to. A position beyond the cells throws std::out_of_range.
const std::string* AnalyticsReportRow::cell(std::string_view column) const {
    if (!columns_)
        return nullptr;
    const auto found = columns_->find(column);
    return found == columns_->end() ? nullptr : &cells_.at(found->second);
}

std::optional<std::string> AnalyticsReportRow::dateString() const {
    const std::string* value = cell("Date");
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

std::optional<std::string> AnalyticsReportRow::sourceType() const {
    const std::string* value = cell("Source Type");
    if (value == nullptr || value->empty())
        return std::nullopt;
    return *value;
}

// A result of 0 does not tell a real zero from a missing or unreadable cell; call cell() where
// that matters.
std::int64_t AnalyticsReportRow::intColumn(const std::string& column) const {
    const std::string* value = cell(column);
    return value ? numbers::parseStrictInteger(*value).value_or(0) : 0;
}

// The names in these accessors must match the report's header to the letter, since a different
// spelling gives 0 and no error.
std::int64_t AnalyticsReportRow::impressions() const {
    return intColumn("Impressions");
}
std::int64_t AnalyticsReportRow::impressionsUnique() const {
    return intColumn("Impressions Unique Device");
}
std::int64_t AnalyticsReportRow::productPageViews() const {
    return intColumn("Product Page Views");
}
std::int64_t AnalyticsReportRow::productPageViewsUnique() const {
    return intColumn("Product Page Views Unique Device");
}
std::int64_t AnalyticsReportRow::totalDownloads() const {
    return intColumn("Total Downloads");
}
std::int64_t AnalyticsReportRow::firstTimeDownloads() const {
    return intColumn("First-Time Downloads");
}
std::int64_t AnalyticsReportRow::redownloads() const {
    return intColumn("Redownloads");
}

}  // namespace vantrel
