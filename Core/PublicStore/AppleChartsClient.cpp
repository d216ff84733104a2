/*
 * Fetches a top chart from one of two feeds and turns either into the same ranked list. topApps
 * bounds the limit and picks the feed by whether a genre is given; both paths check their base
 * address, build the URL and share fetch for the request and status check. The marketing feed
 * decodes directly into ChartApp, while the legacy feed has another shape and is mapped entry by
 * entry in legacyEntry. Decoding errors from both become ASOError parse failures.
 */
#include "Core/PublicStore/AppleChartsClient.hpp"

#include <algorithm>

#include "Core/Foundation/Text.hpp"
#include "Core/Foundation/URL.hpp"
#include "Core/PublicStore/ASOError.hpp"

namespace vantrel {

namespace {

// The legacy feed wraps its texts in objects, with the text itself under "label".
std::string label(const JSONReader& object) {
    return object.get<std::string>("label");
}

// `position` counts from 0. A missing required member throws, which ends the whole list rather
// than skipping this entry.
ChartApp legacyEntry(const JSONReader& entry, std::size_t position) {
    ChartApp app;
    const auto id = entry.required("id");
    app.id = id.required("attributes").get<std::string>("im:id");
    app.url = label(id);
    app.name = label(entry.required("im:name"));
    app.artistName = label(entry.required("im:artist"));
    // The category may be absent, leaving genres empty, but one that is present must carry its
    // attributes, id and label.
    if (const auto category = entry.optional("category")) {
        const auto attributes = category->required("attributes");
        app.genres.push_back({attributes.get<std::string>("im:id"), label(attributes), std::nullopt});
    }
    if (const auto released = entry.optional("im:releaseDate"))
        app.releaseDate = label(released->required("attributes"));
    std::vector<std::pair<std::string, std::string>> images;
    // Feed order is kept because chooseArtwork falls back on the last image. An empty list gives
    // no artwork, whereas a missing "im:image" fails the entry.
    for (const auto& image : entry.required("im:image").elements())
        images.emplace_back(image.required("attributes").get<std::string>("height"), label(image));
    app.artworkUrl100 = AppleChartsClient::chooseArtwork(images);
    app.rank = static_cast<std::int64_t>(position) + 1;
    return app;
}

}  // namespace

AppleChartsClient::AppleChartsClient(std::shared_ptr<const HTTPClient> http, std::string marketingBaseURL,
                                     std::string legacyBaseURL)
    : http_(std::move(http)),
      marketingBaseURL_(publicstore::normalizedBase(std::move(marketingBaseURL))),
      legacyBaseURL_(publicstore::normalizedBase(std::move(legacyBaseURL))) {}

std::string_view AppleChartsClient::legacyChartName(ChartKind kind) {
    switch (kind) {
        case ChartKind::topFree:
            return "topfreeapplications";
        case ChartKind::topPaid:
            return "toppaidapplications";
        case ChartKind::topGrossing:
            return "topgrossingapplications";
    }
    return {};
}

std::optional<std::string> AppleChartsClient::chooseArtwork(
    const std::vector<std::pair<std::string, std::string>>& images) {
    // Heights are compared as text. Given "53", "75", "100" the third address is taken; given
    // "53", "75" the loop finds nothing and the address for "75" is returned below.
    for (const auto& [height, address] : images)
        if (height == "100")
            return address;
    if (images.empty())
        return std::nullopt;
    return images.back().second;
}

std::vector<ChartApp> AppleChartsClient::topApps(ChartKind kind, const std::string& country,
                                                 std::int64_t limit, std::optional<AppStoreGenre> genre,
                                                 std::stop_token stop) const {
    // A limit of 0 becomes 1 and 250 becomes 100, so both feeds get a number in range.
    const auto clamped = std::clamp<std::int64_t>(limit, 1, 100);
    if (!genre)
        return fetchMarketingTools(kind, country, clamped, stop);
    return fetchLegacy(kind, country, clamped, *genre, stop);
}

std::vector<ChartApp> AppleChartsClient::fetchMarketingTools(ChartKind kind, const std::string& country,
                                                             std::int64_t limit, std::stop_token stop) const {
    publicstore::requireValidBase(marketingBaseURL_);
    // For topFree, "US" and 25 the path is /api/v2/us/apps/top-free/25/apps.json. The request
    // stays outside the try block, so its errors keep their own kind.
    const auto body =
        fetch(marketingBaseURL_ + "/api/v2/" + url::encodeSegment(text::lowercased(country)) + "/apps/" +
                  std::string(rawValue(kind)) + "/" + std::to_string(limit) + "/apps.json",
              stop);
    try {
        const auto document = parseJSON(body);
        auto apps = JSONReader(document).required("feed").get<std::vector<ChartApp>>("results");
        // Decoding leaves each rank at 0, so the position in the feed supplies it here.
        for (std::size_t i = 0; i < apps.size(); ++i)
            apps[i].rank = static_cast<std::int64_t>(i) + 1;
        return apps;
    } catch (const JSONDecodeError& error) {
        throw ASOError::parseFailure(std::string("JSON decode: ") + error.what());
    }
}

std::vector<ChartApp> AppleChartsClient::fetchLegacy(ChartKind kind, const std::string& country,
                                                     std::int64_t limit, AppStoreGenre genre,
                                                     std::stop_token stop) const {
    publicstore::requireValidBase(legacyBaseURL_);
    // For topPaid, "US" and 10 the path starts /us/rss/toppaidapplications/limit=10/genre= and
    // ends with the genre's number and /json.
    const auto body = fetch(legacyBaseURL_ + "/" + url::encodeSegment(text::lowercased(country)) + "/rss/" +
                                std::string(legacyChartName(kind)) + "/limit=" + std::to_string(limit) +
                                "/genre=" + std::to_string(rawValue(genre)) + "/json",
                            stop);
    try {
        const auto document = parseJSON(body);
        const auto entries = JSONReader(document).required("feed").required("entry").elements();
        std::vector<ChartApp> apps;
        apps.reserve(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i)
            apps.push_back(legacyEntry(entries[i], i));
        return apps;
    } catch (const JSONDecodeError& error) {
        throw ASOError::parseFailure(std::string("Legacy chart decode: ") + error.what());
    }
}

std::string AppleChartsClient::fetch(const std::string& address, std::stop_token stop) const {
    auto [body, response] = publicstore::get(*http_, address, {{"Accept", "application/json"}}, stop);
    if (response.statusCode != 200)
        throw ASOError::httpError(response.statusCode);
    // `body` is a structured binding, which a plain return would copy; the explicit move avoids
    // copying the whole reply.
    return std::move(body);
}

}  // namespace vantrel
