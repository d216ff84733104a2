#include "Core/PublicStore/AppleSearchHintsClient.hpp"

#include <cstdlib>
#include <limits>
#include <set>

#include <plist/plist.h>

#include "Core/Foundation/Text.hpp"
#include "Core/Foundation/URL.hpp"
#include "Core/PublicStore/ASOError.hpp"
#include "Core/PublicStore/AppleStorefront.hpp"

namespace vantrel {

namespace {

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistHandle = std::unique_ptr<void, PlistFree>;

std::optional<std::string> stringValue(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return std::nullopt;
    char* value = nullptr;
    plist_get_string_val(node, &value);
    if (!value)
        return std::nullopt;
    std::string out(value);
    std::free(value);
    return out;
}

}  // namespace

AppleSearchHintsClient::AppleSearchHintsClient(std::shared_ptr<const HTTPClient> http, std::string userAgent,
                                               std::string baseURL)
    : http_(std::move(http)),
      userAgent_(std::move(userAgent)),
      baseURL_(publicstore::normalizedBase(std::move(baseURL))) {}

std::vector<AutocompleteSuggestion> AppleSearchHintsClient::suggestions(const std::string& term,
                                                                        const std::string& country,
                                                                        std::stop_token stop) const {
    const auto trimmed = text::trimmedWhiteSpace(term);
    if (trimmed.empty())
        return {};
    const auto storefront = AppleStorefront::storeFrontHeader(country);
    if (!storefront)
        throw ASOError::unsupportedCountry(country);
    publicstore::requireValidBase(baseURL_);
    const auto address =
        baseURL_ + "/WebObjects/MZSearchHints.woa/wa/hints?" +
        url::encodeQuery(
            {{"clientApplication", "Software"}, {"term", trimmed}, {"country", text::lowercased(country)}});
    auto [body, response] = publicstore::get(
        *http_, address,
        {{"User-Agent", userAgent_}, {"X-Apple-Store-Front", *storefront}, {"Accept", "application/xml,*/*"}},
        stop);
    if (response.statusCode != 200)
        throw ASOError::httpError(response.statusCode);
    return parseSuggestions(body);
}

std::vector<AutocompleteSuggestion> AppleSearchHintsClient::parseSuggestions(std::string_view body) {
    plist_t raw = nullptr;
    if (!body.empty() && body.size() <= std::numeric_limits<uint32_t>::max())
        plist_from_memory(body.data(), static_cast<uint32_t>(body.size()), &raw);
    const PlistHandle root(raw);
    if (!root)
        throw ASOError::parseFailure(
            "plist read: The data couldn't be read because it isn't in the correct format");
    if (plist_get_node_type(root.get()) != PLIST_DICT)
        throw ASOError::parseFailure("expected top-level dict");

    plist_t hints = plist_dict_get_item(root.get(), "hints");
    if (!hints || plist_get_node_type(hints) != PLIST_ARRAY)
        return {};
    const auto count = plist_array_get_size(hints);
    for (uint32_t i = 0; i < count; ++i)
        if (plist_get_node_type(plist_array_get_item(hints, i)) != PLIST_DICT)
            return {};  // one foreign element empties the whole list

    std::vector<AutocompleteSuggestion> out;
    std::set<std::string> taken;
    for (uint32_t i = 0; i < count; ++i) {
        const auto term = stringValue(plist_dict_get_item(plist_array_get_item(hints, i), "term"));
        if (!term)
            continue;
        auto trimmed = text::trimmedWhiteSpace(*term);
        if (trimmed.empty() || !taken.insert(trimmed).second)
            continue;
        out.push_back({std::move(trimmed), static_cast<std::int64_t>(i)});
    }
    return out;
}

}  // namespace vantrel
