/*
 * Queries the App Store's search and lookup service and turns replies into records. Each request
 * follows one path: check the base address, build the query, fetch the body through fetchBody,
 * decode it. Both lookups share first(), while the two searches share searchAddress and differ
 * only in how they read the body. rankPosition is built on searchRanked. Failures leave as
 * exceptions, so an empty list means the store had no match.
 */
#include "Core/PublicStore/ITunesSearchClient.hpp"

#include <algorithm>

#include "Core/Foundation/Numbers.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Foundation/URL.hpp"
#include "Core/PublicStore/ASOError.hpp"

namespace vantrel {

// Construction normalises the base; requireValidBase checks it for each request, before anything
// is sent.
ITunesSearchClient::ITunesSearchClient(std::shared_ptr<const HTTPClient> http, std::string baseURL)
    : http_(std::move(http)), baseURL_(publicstore::normalizedBase(std::move(baseURL))) {}

ITunesAppResult ITunesSearchClient::lookup(const std::string& appId, const std::string& country,
                                           std::stop_token stop) const {
    return first("id", appId, country, stop);
}

ITunesAppResult ITunesSearchClient::lookupBundleId(const std::string& bundleId, const std::string& country,
                                                   std::stop_token stop) const {
    return first("bundleId", bundleId, country, stop);
}

std::vector<ITunesAppResult> ITunesSearchClient::search(const std::string& term, const std::string& country,
                                                        std::int64_t limit, std::stop_token stop) const {
    return decodeResults(fetchBody(searchAddress(term, country, limit), stop));
}

std::vector<ITunesRankedApp> ITunesSearchClient::searchRanked(const std::string& term,
                                                              const std::string& country, std::int64_t limit,
                                                              std::stop_token stop) const {
    const std::string body = fetchBody(searchAddress(term, country, limit), stop);
    // An empty list still counts as an answer here. Only an absent one leads to the full decoding,
    // which reuses the fetched body, so no second request is sent.
    if (auto ranked = readRankedResults(body))
        return std::move(*ranked);
    std::vector<ITunesRankedApp> ranked;
    for (const auto& result : decodeResults(body))  // fails as the full decoding does
        ranked.push_back(ITunesRankedApp::of(result));
    return ranked;
}

std::string ITunesSearchClient::searchAddress(const std::string& term, const std::string& country,
                                              std::int64_t limit) const {
    publicstore::requireValidBase(baseURL_);
    // A limit of 0 or below becomes 1, and 500 becomes 200.
    const auto clamped = std::clamp<std::int64_t>(limit, 1, 200);
    return baseURL_ + "/search?" +
           url::encodeQuery({{"term", term},
                             {"country", text::lowercased(country)},
                             {"entity", "software"},
                             {"limit", std::to_string(clamped)}});
}

std::optional<std::int64_t> ITunesSearchClient::rankPosition(const std::string& appId,
                                                             const std::string& term,
                                                             const std::string& country,
                                                             std::stop_token stop) const {
    // Parsed before the search, so an id such as "abc" costs no request.
    const auto id = numbers::parseStrictInteger(appId);
    if (!id)
        return std::nullopt;
    const auto results = searchRanked(term, country, 200, stop);
    // The first match wins, and an app at index 4 gives position 5.
    for (std::size_t i = 0; i < results.size(); ++i)
        if (results[i].trackId == *id)
            return static_cast<std::int64_t>(i) + 1;
    return std::nullopt;
}

ITunesAppResult ITunesSearchClient::first(const std::string& key, const std::string& value,
                                          const std::string& country, std::stop_token stop) const {
    publicstore::requireValidBase(baseURL_);
    auto results = decodeResults(fetchBody(
        baseURL_ + "/lookup?" + url::encodeQuery({{key, value}, {"country", text::lowercased(country)}}),
        stop));
    // An empty list is a successful reply, but for a lookup it means the app was not found. The
    // error carries the id or bundle identifier, whichever was asked for.
    if (results.empty())
        throw ASOError::appNotFound(value);
    return std::move(results.front());
}

std::string ITunesSearchClient::fetchBody(const std::string& address, std::stop_token stop) const {
    auto [body, response] = publicstore::get(*http_, address, {{"Accept", "application/json"}}, stop);
    // Other success codes, such as 204, throw too, and their body is never decoded.
    if (response.statusCode != 200)
        throw ASOError::httpError(response.statusCode);
    // body is a structured binding, which a plain return would copy instead of move.
    return std::move(body);
}

std::vector<ITunesAppResult> ITunesSearchClient::decodeResults(const std::string& body) {
    // Parsing and typed decoding both sit inside the try, so malformed text and a missing or
    // mistyped member surface as the same parseFailure. Other exceptions pass through unchanged.
    try {
        const auto document = parseJSON(body);
        return JSONReader(document).as<ITunesSearchResponse>().results;
    } catch (const JSONDecodeError& error) {
        throw ASOError::parseFailure(std::string("JSON decode: ") + error.what());
    }
}

}  // namespace vantrel
