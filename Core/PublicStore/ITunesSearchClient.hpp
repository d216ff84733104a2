// Core/PublicStore/ITunesSearchClient.hpp
//
// The public App Store search and lookup service: which apps match a term in a country, and what the
// store shows for an app id or a bundle identifier. No credentials. Each call sends at most one GET
// ("Accept: application/json", nothing else) to the base address (PublicStore: the iTunes host),
// counts only status 200 as success and never retries. Values are sent as given, only the country
// is lower-cased; every query value is percent-encoded.
//
// Errors: ASOError (invalidURL, httpError, parseFailure with "JSON decode: ...", appNotFound, and
// networkFailure for a transport failure); a stop request passes as the seam's ASCError cancelled.
//
// Thread-safety: immutable; calls from many threads are independent.
#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Core/Client/HTTPClient.hpp"
#include "Core/PublicStore/AppStoreRecords.hpp"
#include "Core/PublicStore/ITunesRankedResults.hpp"
#include "Core/PublicStore/PublicStore.hpp"

namespace vantrel {

class ITunesSearchClient {
public:
    explicit ITunesSearchClient(std::shared_ptr<const HTTPClient> http,
                                std::string baseURL = publicstore::itunesBaseURL());

    // The first result; appNotFound (with the id as passed) when there is none.
    ITunesAppResult lookup(const std::string& appId, const std::string& country,
                           std::stop_token stop = {}) const;
    ITunesAppResult lookupBundleId(const std::string& bundleId, const std::string& country,
                                   std::stop_token stop = {}) const;
    // The limit is clamped to 1...200; an empty list is a valid answer.
    std::vector<ITunesAppResult> search(const std::string& term, const std::string& country,
                                        std::int64_t limit, std::stop_token stop = {}) const;
    // The same search read only for ranking (ITunesRankedResults); same request, same errors.
    std::vector<ITunesRankedApp> searchRanked(const std::string& term, const std::string& country,
                                              std::int64_t limit, std::stop_token stop = {}) const;
    // The 1-based position of the app among the first 200 results; absent when it is not among them,
    // and at once (nothing sent) when the id is not a decimal integer. Search errors are thrown.
    std::optional<std::int64_t> rankPosition(const std::string& appId, const std::string& term,
                                             const std::string& country, std::stop_token stop = {}) const;

private:
    ITunesAppResult first(const std::string& key, const std::string& value, const std::string& country,
                          std::stop_token stop) const;
    std::string searchAddress(const std::string& term, const std::string& country, std::int64_t limit) const;
    std::string fetchBody(const std::string& address, std::stop_token stop) const;
    static std::vector<ITunesAppResult> decodeResults(const std::string& body);

    std::shared_ptr<const HTTPClient> http_;
    std::string baseURL_;
};

}  // namespace vantrel
