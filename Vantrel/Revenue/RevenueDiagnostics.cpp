/*
 * Reduces a list of day results to tallies, keeping no state between calls. Figures about days go
 * by each day's status kind, while figures about rows walk the rows of every day without looking
 * at its status. Failure reasons are gathered while the days are counted and ranked afterwards, so
 * the dominant reason and the printed lines share one order.
 */
#include "Vantrel/Revenue/RevenueDiagnostics.hpp"

#include <algorithm>
#include <set>

namespace vantrel::app {

using Kind = SalesReportService::DayResult::Status::Kind;

std::int64_t RevenueDiagnostics::publishedDayCount(const RevenueDayList& days) {
    return std::count_if(days.days.begin(), days.days.end(),
                         [](const RevenueDay& day) { return day.status.kind() == Kind::ok; });
}

std::int64_t RevenueDiagnostics::ownedRowCount(const RevenueDayList& days) {
    std::int64_t count = 0;
    for (const auto& day : days.days)
        count +=
            std::count_if(day.rows.begin(), day.rows.end(), [](const RevenueRow& row) { return row.owned; });
    return count;
}

PullDiagnostic RevenueDiagnostics::pullDiagnostic(const RevenueDayList& days) {
    PullDiagnostic diagnostic;
    diagnostic.totalDays = std::int64_t(days.days.size());
    std::vector<std::pair<std::string, std::int64_t>> reasons;  // in order of first failure
    for (const auto& day : days.days) {
        switch (day.status.kind()) {
            case Kind::ok:
                ++diagnostic.okDays;
                break;
            case Kind::notYetPublished:
                ++diagnostic.notYetPublishedDays;
                break;
            case Kind::failed: {
                ++diagnostic.failedDays;
                const auto& reason = day.status.reason();
                auto known = std::find_if(reasons.begin(), reasons.end(),
                                          [&](const auto& entry) { return entry.first == reason; });
                // The linear search keeps the reasons in the order they first failed, which a map
                // keyed by text would lose and the sort below relies on for ties.
                if (known == reasons.end())
                    reasons.emplace_back(reason, 1);
                else
                    ++known->second;
                break;
            }
        }
    }
    // Failures A, B, B, A count two each; being stable, the sort leaves A in front, so A is
    // dominant and the lines read "2× A", "2× B".
    std::stable_sort(reasons.begin(), reasons.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (!reasons.empty())
        diagnostic.dominantFailureReason = reasons.front().first;
    for (const auto& [reason, count] : reasons)
        diagnostic.failureReasons.push_back(std::to_string(count) + "\u00D7 " + reason);
    return diagnostic;
}

VendorRowSummary RevenueDiagnostics::vendorRowSummary(const RevenueDayList& days) {
    VendorRowSummary summary;
    std::set<std::string> skus, identifiers;
    for (const auto& day : days.days)
        for (const auto& row : day.rows) {
            ++summary.rowCount;
            // The set drops repeats and yields ascending order, so the vectors filled below need
            // no sort of their own.
            if (row.sku && !row.sku->empty())
                skus.insert(*row.sku);
            if (row.appleIdentifier && !row.appleIdentifier->empty())
                identifiers.insert(*row.appleIdentifier);
            // A later row's title replaces an earlier one, so the last titled row in list order
            // names the SKU.
            if (row.sku && row.title && !row.title->empty())
                summary.titlesBySKU[*row.sku] = *row.title;
        }
    summary.skus.assign(skus.begin(), skus.end());
    summary.appleIdentifiers.assign(identifiers.begin(), identifiers.end());
    return summary;
}

}  // namespace vantrel::app
