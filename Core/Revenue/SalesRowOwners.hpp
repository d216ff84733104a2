// Core/Revenue/SalesRowOwners.hpp
//
// The apps that own a sales row, found through an index over their identifiers instead of asking
// every app's SalesRowAttribution in turn: a workspace of many apps reads each row once. It answers
// what SalesRowAttribution::owns answers for each app told the other apps' Apple IDs: a row whose
// Apple Identifier is an app's of the workspace goes to that app (those apps, when two share the id)
// alone, and an SKU under several bundle ids to the app of the longest, so no row counts for two apps.
//
// Thread-safety: not thread-safe (`owners` reuses its scratch); one per thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Core/Revenue/SalesRowAttribution.hpp"

namespace vantrel {

class SalesRowOwners {
public:
    explicit SalesRowOwners(const std::vector<SalesRowAttribution>& apps);

    // The positions in `apps` of every app that owns the row, ascending, each once. The reference
    // holds until the next call.
    const std::vector<std::size_t>& owners(const SalesRowAttribution::IdentifierViews& row);

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };
    using Index = std::unordered_map<std::string, std::vector<std::size_t>, Hash, std::equal_to<>>;

    void collect(const Index& index, std::string_view key);

    Index byAppleIdentifier_;  // trimmed App Store ids
    Index byParent_;           // App Store ids, SKUs and bundle ids
    Index byBundle_;           // bundle ids, for an SKU that is one or starts with one and a dot
    std::vector<std::size_t> bundleLengths_;  // so only prefixes as long as some bundle id are looked up
    std::vector<std::size_t> stamps_;  // per app, the call that last counted it, so none is counted twice
    std::size_t call_ = 0;
    std::vector<std::size_t> owners_;
};

}  // namespace vantrel
