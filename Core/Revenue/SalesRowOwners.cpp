/*
 * Builds three lookup tables from the apps' identifiers once, then answers each row with a few
 * hash lookups. A match on the Apple ID ends the search; otherwise matches by parent and by SKU
 * are merged. The merge relies on a call counter and one stamp per app, so nothing has to be
 * cleared between calls.
 */
#include "Core/Revenue/SalesRowOwners.hpp"

#include <algorithm>

namespace vantrel {

namespace {

// Apps are added in ascending order, so looking at the last entry is enough to keep an app from
// appearing twice under a key, as when one of its SKUs equals its bundle id.
template <class Index>
void add(Index& index, const std::string& key, std::size_t app) {
    auto& apps = index[key];
    if (apps.empty() || apps.back() != app)
        apps.push_back(app);
}

}  // namespace

SalesRowOwners::SalesRowOwners(const std::vector<SalesRowAttribution>& apps) : stamps_(apps.size(), 0) {
    for (std::size_t app = 0; app < apps.size(); ++app) {
        const auto& attribution = apps[app];
        if (!attribution.appStoreId().empty()) {
            add(byAppleIdentifier_, attribution.appStoreId(), app);
            add(byParent_, attribution.appStoreId(), app);
        }
        for (const auto& sku : attribution.appSKUs())
            add(byParent_, sku, app);
        if (!attribution.bundleId().empty()) {
            add(byParent_, attribution.bundleId(), app);
            add(byBundle_, attribution.bundleId(), app);
            bundleLengths_.push_back(attribution.bundleId().size());
        }
    }
    std::sort(bundleLengths_.begin(), bundleLengths_.end());
    bundleLengths_.erase(std::unique(bundleLengths_.begin(), bundleLengths_.end()), bundleLengths_.end());
}

void SalesRowOwners::collect(const Index& index, std::string_view key) {
    const auto found = index.find(key);
    if (found == index.end())
        return;
    for (const auto app : found->second) {
        // `call_` is raised before any lookup, so the initial stamp 0 never equals a running call.
        if (stamps_[app] != call_) {
            stamps_[app] = call_;
            owners_.push_back(app);
        }
    }
}

const std::vector<std::size_t>& SalesRowOwners::owners(const SalesRowAttribution::IdentifierViews& row) {
    ++call_;
    owners_.clear();
    if (row.appleIdentifier) {
        collect(byAppleIdentifier_, *row.appleIdentifier);
        if (!owners_.empty())
            return owners_;  // a workspace app's own row is that app's alone
    }
    if (row.parentIdentifier)
        collect(byParent_, *row.parentIdentifier);
    if (row.sku && !byBundle_.empty()) {
        const std::string_view sku = *row.sku;
        const bool exact = byBundle_.contains(sku);
        collect(byBundle_, sku);
        // Else a bundle id followed by a dot, the longest that is some app's: every dot may close one.
        if (!exact && SalesRowAttribution::underBundle(row)) {
            // Cuts at the last dot first, so the first hit is the longest bundle id: "a.b.c.d"
            // tries "a.b.c", then "a.b", then "a".
            for (std::size_t dot = sku.rfind('.'); dot != std::string_view::npos && dot > 0;
                 dot = sku.rfind('.', dot - 1)) {
                if (std::binary_search(bundleLengths_.begin(), bundleLengths_.end(), dot) &&
                    byBundle_.contains(sku.substr(0, dot))) {
                    collect(byBundle_, sku.substr(0, dot));
                    break;
                }
            }
        }
    }
    // Matches by parent and by bundle were appended one after the other, so together they may be
    // out of order.
    std::sort(owners_.begin(), owners_.end());
    return owners_;
}

}  // namespace vantrel
