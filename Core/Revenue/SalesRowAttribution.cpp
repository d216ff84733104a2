#include "Core/Revenue/SalesRowAttribution.hpp"

#include "Core/Foundation/Text.hpp"

namespace vantrel {

std::optional<std::string> SalesRowAttribution::trimmed(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    std::string result = text::trimmedHorizontal(*text);
    if (result.empty())
        return std::nullopt;
    return result;
}

SalesRowAttribution::Identifiers SalesRowAttribution::identifiers(const SalesReportRow& row) {
    return {trimmed(row.appleIdentifier()), trimmed(row.parentIdentifier()), trimmed(row.sku())};
}

namespace {

std::vector<SalesRowAttribution::Identifiers> identifiersOf(const std::vector<SalesReportRow>& rows) {
    std::vector<SalesRowAttribution::Identifiers> identifiers;
    identifiers.reserve(rows.size());
    for (const auto& row : rows)
        identifiers.push_back(SalesRowAttribution::identifiers(row));
    return identifiers;
}

}  // namespace

SalesRowAttribution::SalesRowAttribution(const std::string& appStoreId, std::string bundleId,
                                         std::set<std::string> knownAppSKUs,
                                         const std::vector<SalesReportRow>& learningFrom)
    : SalesRowAttribution(appStoreId, std::move(bundleId), std::move(knownAppSKUs),
                          identifiersOf(learningFrom)) {}

SalesRowAttribution::SalesRowAttribution(const std::string& appStoreId, std::string bundleId,
                                         std::set<std::string> knownAppSKUs,
                                         const std::vector<Identifiers>& learningFrom)
    : appStoreId_(text::trimmedHorizontal(appStoreId)),
      bundleId_(std::move(bundleId)),
      appSKUs_(std::move(knownAppSKUs)) {
    if (appStoreId_.empty())
        return;
    for (const auto& row : learningFrom)
        learn(row);
}

void SalesRowAttribution::learn(const Identifiers& row) {
    if (row.appleIdentifier != appStoreId_)
        return;
    if (row.parentIdentifier)
        return;  // an item sold inside the app: its SKU is not the app's
    if (row.sku)
        appSKUs_.insert(*row.sku);
}

bool SalesRowAttribution::owns(const Identifiers& row) const {
    if (!appStoreId_.empty() && row.appleIdentifier == appStoreId_)
        return true;
    if (const auto& parent = row.parentIdentifier) {
        if (!appStoreId_.empty() && *parent == appStoreId_)
            return true;
        if (appSKUs_.contains(*parent))
            return true;
        if (!bundleId_.empty() && *parent == bundleId_)
            return true;
    }
    if (const auto& sku = row.sku; sku && !bundleId_.empty()) {
        if (*sku == bundleId_ || (sku->size() > bundleId_.size() && sku->starts_with(bundleId_) &&
                                  (*sku)[bundleId_.size()] == '.'))
            return true;
    }
    return false;
}

}  // namespace vantrel
