/*
 * Turns the raw sales reports of two windows into compact day lists, deciding on the way which
 * rows are the app's. ingestRevenue first collects the identifiers of the rows, current window
 * before previous, and builds one attribution from them. A Compactor then walks the same rows in
 * the same order and takes each row's identifiers from a shared iterator. The two walks have to
 * stay in step, because position alone ties an identifiers entry to its row.
 */
#include "Vantrel/Revenue/RevenueDayList.hpp"

#include <map>

#include "Core/Revenue/SalesRowAttribution.hpp"

namespace vantrel::app {
namespace {

using DayResult = SalesReportService::DayResult;

class Compactor {
public:
    Compactor(const SalesRowAttribution& attribution, const SalesRowAttribution::OtherApps& others)
        : attribution_(attribution), others_(others) {}

    // Leaves `identifiers` just past this window's last row, ready for the next window. The map of
    // currency codes lives for one call, so each window gets its own currency table, and an index
    // from one list means nothing in the other.
    RevenueDays compact(const std::vector<DayResult>& days,
                        std::vector<SalesRowAttribution::Identifiers>::const_iterator& identifiers) {
        auto list = std::make_shared<RevenueDayList>();
        list->days.reserve(days.size());
        std::map<std::string, std::int32_t, std::less<>> codes;
        for (const auto& day : days) {
            RevenueDay compact{day.date, day.status, {}};
            compact.rows.reserve(day.rows.size());
            for (const auto& row : day.rows)
                compact.rows.push_back(compactRow(row, *identifiers++, *list, codes));
            list->days.push_back(std::move(compact));
        }
        return list;
    }

private:
    RevenueRow compactRow(const SalesReportRow& row, const SalesRowAttribution::Identifiers& ids,
                          RevenueDayList& list,
                          std::map<std::string, std::int32_t, std::less<>>& codes) const {
        RevenueRow compact;
        compact.units = row.units();
        compact.nativeProceeds = static_cast<double>(compact.units) * row.perUnitProceeds();
        if (auto code = row.proceedsCurrency()) {
            // The table's size before the push is the index of a new code, so rows in USD, EUR,
            // USD get 0, 1, 0. The map holds its own copy of the code, which leaves the string
            // free to be moved into the table.
            auto [slot, added] = codes.try_emplace(*code, std::int32_t(list.currencies.size()));
            if (added)
                list.currencies.push_back(std::move(*code));
            compact.currency = slot->second;
        }
        compact.owned = attribution_.owns(ids, others_);
        compact.country = row.country();
        compact.sku = row.sku();
        compact.title = row.title();
        compact.appleIdentifier = row.appleIdentifier();
        return compact;
    }

    const SalesRowAttribution& attribution_;
    const SalesRowAttribution::OtherApps& others_;
};

}  // namespace

std::int32_t RevenueDayList::currencyIndex(const std::string& code) const {
    for (std::size_t i = 0; i < currencies.size(); ++i)
        if (currencies[i] == code)
            return std::int32_t(i);
    return RevenueRow::noCurrency;
}

std::size_t RevenueDayList::rowCount() const {
    std::size_t count = 0;
    for (const auto& day : days)
        count += day.rows.size();
    return count;
}

RevenueDays noRevenueDays() {
    // Built on the first call and shared by later ones, so callers get a list to read instead of a
    // null pointer.
    static const RevenueDays none = std::make_shared<const RevenueDayList>();
    return none;
}

RevenueIngest ingestRevenue(const std::vector<DayResult>& current, const std::vector<DayResult>& previous,
                            const std::string& appStoreId, const std::string& bundleId,
                            const std::set<std::string>& knownAppSKUs,
                            const SalesRowAttribution::OtherApps& otherApps) {
    // Each row's identifiers are read once: for learning SKUs and for ownership.
    std::vector<SalesRowAttribution::Identifiers> identifiers;
    for (const auto* window : {&current, &previous})
        for (const auto& day : *window)
            for (const auto& row : day.rows)
                identifiers.push_back(SalesRowAttribution::identifiers(row));
    const SalesRowAttribution attribution(appStoreId, bundleId, knownAppSKUs, identifiers);

    Compactor compactor(attribution, otherApps);
    auto next = identifiers.cbegin();
    RevenueIngest ingest;
    ingest.current = compactor.compact(current, next);
    ingest.previous = compactor.compact(previous, next);
    ingest.appSKUs.assign(attribution.appSKUs().begin(), attribution.appSKUs().end());
    return ingest;
}

}  // namespace vantrel::app
