#include "Core/Revenue/AnalyticsReportRow.hpp"

#include "Core/Foundation/Numbers.hpp"

namespace vantrel {

std::optional<std::string> AnalyticsReportRow::dateString() const {
    const auto found = raw_.find("Date");
    return found == raw_.end() ? std::nullopt : std::optional<std::string>(found->second);
}

std::optional<std::string> AnalyticsReportRow::sourceType() const {
    const auto found = raw_.find("Source Type");
    if (found == raw_.end() || found->second.empty())
        return std::nullopt;
    return found->second;
}

std::int64_t AnalyticsReportRow::intColumn(const std::string& column) const {
    const auto found = raw_.find(column);
    return found == raw_.end() ? 0 : numbers::parseStrictInteger(found->second).value_or(0);
}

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
