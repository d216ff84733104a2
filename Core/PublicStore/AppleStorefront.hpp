// Core/PublicStore/AppleStorefront.hpp
//
// The App Store storefront ids of 62 countries under their lower-case ISO codes, and the storefront
// header value the search-hints service selects a country by.
//
// Thread-safety: the table is built once on first use and never changes.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

struct AppleStorefront {
    AppleStorefront() = delete;

    static const std::map<std::string, std::string>& map();
    // The storefront id of the lower-cased code (not trimmed) followed by "-1,29 t:apps3"; absent for
    // a code not in the table.
    static std::optional<std::string> storeFrontHeader(std::string_view country);
};

}  // namespace vantrel
