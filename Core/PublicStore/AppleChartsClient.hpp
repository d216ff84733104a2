// Core/PublicStore/AppleChartsClient.hpp
//
// The App Store's public top charts of one storefront: free, paid or grossing, optionally narrowed
// to one genre. Without a genre it reads the marketing-tools feed (PublicStore: the charts host,
// path "/api/v2/"), with one (`all` included) the legacy feed on the iTunes host, whose address
// carries the genre. Both become ChartApps ranked 1, 2, 3 in feed order. One GET per call ("Accept:
// application/json"), no retry, no cache. The country is lower-cased and sent as one path segment.
//
// Errors: ASOError (invalidURL, httpError, parseFailure with "JSON decode: " or "Legacy chart decode: ",
// networkFailure for a transport failure); a stop request passes as the seam's ASCError cancelled. No
// partial list is returned.
//
// Thread-safety: immutable; calls from many threads are independent.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Client/HTTPClient.hpp"
#include "Core/PublicStore/AppStoreGenre.hpp"
#include "Core/PublicStore/AppStoreRecords.hpp"
#include "Core/PublicStore/PublicStore.hpp"

namespace vantrel {

class AppleChartsClient {
public:
    explicit AppleChartsClient(std::shared_ptr<const HTTPClient> http,
                               std::string marketingBaseURL = publicstore::chartsBaseURL(),
                               std::string legacyBaseURL = publicstore::itunesBaseURL());

    // The limit is clamped to 1...100 and only asked of the feed; the list is neither cut nor padded.
    std::vector<ChartApp> topApps(ChartKind kind, const std::string& country, std::int64_t limit,
                                  std::optional<AppStoreGenre> genre, std::stop_token stop = {}) const;

    // "topfreeapplications", "toppaidapplications", "topgrossingapplications".
    static std::string_view legacyChartName(ChartKind kind);
    // The image whose "height" text is exactly "100", else the last one; absent without images.
    static std::optional<std::string> chooseArtwork(
        const std::vector<std::pair<std::string, std::string>>& images);

private:
    std::vector<ChartApp> fetchMarketingTools(ChartKind kind, const std::string& country, std::int64_t limit,
                                              std::stop_token stop) const;
    std::vector<ChartApp> fetchLegacy(ChartKind kind, const std::string& country, std::int64_t limit,
                                      AppStoreGenre genre, std::stop_token stop) const;
    std::string fetch(const std::string& address, std::stop_token stop) const;

    std::shared_ptr<const HTTPClient> http_;
    std::string marketingBaseURL_;
    std::string legacyBaseURL_;
};

}  // namespace vantrel
