/*
 * Cuts one page out of a JSON list and wraps it as a 200 answer. The cursor is simply the decimal
 * index of the page's first resource, so nothing is remembered between requests. One pass over the
 * query settles limit and offset or ends in a 400, and gathers the other items for the link to the
 * next page.
 */
#include "tests/support/StandInPaging.hpp"

#include <charconv>
#include <optional>
#include <vector>

#include "tests/support/StandInASC.hpp"
#include "tests/support/StandInRequestParts.hpp"

namespace vantrel::testing {

namespace {

constexpr std::size_t defaultLimit = 50;
constexpr std::size_t maximumLimit = 200;

// The whole text has to be digits: "12x", "-1", an empty text and a value too large for size_t all
// give nullopt.
std::optional<std::size_t> number(const std::string& text) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

ScriptedAnswer invalidParameter(const std::string& name, const std::string& value, const std::string& why) {
    return StandInASC::errorDocument(
        400, "PARAMETER_ERROR.INVALID",
        "'" + value + "' is not a valid value for the parameter '" + name + "'. " + why);
}

}  // namespace

ScriptedAnswer pagedList(const std::string& baseURL, const std::string& path, const std::string& query,
                         const JSON& resources) {
    std::size_t limit = defaultLimit;
    std::size_t offset = 0;
    std::string kept;  // the query items besides the cursor, as sent
    for (const auto& item : requestQueryItems(query)) {
        if (item.name == "limit") {
            const auto given = number(item.value);
            // The range check also keeps a page from being empty while resources remain, which
            // would make the next link point at itself.
            if (!given || *given < 1 || *given > maximumLimit)
                return invalidParameter("limit", item.value, "The maximum allowed value is '200'.");
            limit = *given;
        }
        if (item.name == "cursor") {
            const auto given = number(item.value);
            // A cursor equal to the list's size passes and gives an empty last page.
            if (!given || *given > resources.size())
                return invalidParameter("cursor", item.value, "The cursor is not one this list gave.");
            offset = *given;
            continue;
        }
        // The limit is kept too, and items stay in their raw encoding, so the next page is asked
        // for with the same filters.
        kept += (kept.empty() ? "" : "&") + item.raw;
    }
    JSON data = JSON::array();
    for (std::size_t i = offset; i < resources.size() && data.size() < limit; ++i)
        data.push_back(resources[i]);
    JSON links = {{"self", baseURL + path + (query.empty() ? "" : "?" + query)}};
    // With 5 resources, "limit=2&cursor=2" holds indexes 2 and 3, and since 4 < 5 the next link
    // ends in "?cursor=4&limit=2".
    if (offset + data.size() < resources.size())
        links["next"] = baseURL + path + "?cursor=" + std::to_string(offset + data.size()) +
                        (kept.empty() ? "" : "&" + kept);
    const JSON document = {{"data", std::move(data)},
                           {"links", std::move(links)},
                           {"meta", {{"paging", {{"total", resources.size()}, {"limit", limit}}}}}};
    return ScriptedAnswer{200, {}, document.dump()};
}

}  // namespace vantrel::testing
