/*
 * Converts store records between C++ values and JSON, and chart kinds between enum and text. Each
 * from_json fills an existing object through a JSONReader, and nested lists are decoded by asking
 * the reader for a vector of the element type; toJSON builds those lists element by element. The
 * optional members of an app result pass through visitOptionals in both directions. Chart kinds
 * rest on rawValue, whose texts chartKindFromRawValue searches for the reverse mapping.
 */
#include "Core/PublicStore/AppStoreRecords.hpp"

#include <cmath>

namespace vantrel {

namespace {

// One table of the optional members keeps decoding and encoding in step.
template <class Visit>
void visitOptionals(ITunesAppResult& r, Visit&& visit) {
    // An optional member added to the struct but not listed here would be neither read nor
    // written, and nothing would report it.
    visit("bundleId", r.bundleId);
    visit("sellerName", r.sellerName);
    visit("artistName", r.artistName);
    visit("primaryGenreName", r.primaryGenreName);
    visit("genres", r.genres);
    visit("averageUserRating", r.averageUserRating);
    visit("userRatingCount", r.userRatingCount);
    visit("formattedPrice", r.formattedPrice);
    visit("price", r.price);
    visit("currency", r.currency);
    visit("description", r.description);
    visit("releaseNotes", r.releaseNotes);
    visit("releaseDate", r.releaseDate);
    visit("currentVersionReleaseDate", r.currentVersionReleaseDate);
    visit("version", r.version);
    visit("artworkUrl60", r.artworkUrl60);
    visit("artworkUrl100", r.artworkUrl100);
    visit("artworkUrl512", r.artworkUrl512);
    visit("screenshotUrls", r.screenshotUrls);
    visit("ipadScreenshotUrls", r.ipadScreenshotUrls);
    visit("trackViewUrl", r.trackViewUrl);
    visit("languageCodesISO2A", r.languageCodesISO2A);
    visit("minimumOsVersion", r.minimumOsVersion);
    visit("fileSizeBytes", r.fileSizeBytes);
    visit("advisories", r.advisories);
}

}  // namespace

double ITunesAppResult::ratingAuthority() const {
    // A count of 0 has no finite logarithm, and a count of 1 would give log10(1) = 0 anyway. With
    // a rating of 4.5 and 1000 ratings the result is 4.5 * 3 = 13.5.
    if (!userRatingCount || *userRatingCount < 2)
        return 0;
    return averageUserRating.value_or(0) * std::log10(static_cast<double>(*userRatingCount));
}

std::string_view rawValue(ChartKind kind) {
    switch (kind) {
        case ChartKind::topFree:
            return "top-free";
        case ChartKind::topPaid:
            return "top-paid";
        case ChartKind::topGrossing:
            return "top-grossing";
    }
    return {};
}

// Compares exactly, so "Top-Free" finds nothing. A kind left out of allChartKinds could be written
// but not read back.
std::optional<ChartKind> chartKindFromRawValue(std::string_view raw) {
    for (auto kind : allChartKinds())
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

const std::vector<ChartKind>& allChartKinds() {
    static const std::vector<ChartKind> kinds{ChartKind::topFree, ChartKind::topPaid, ChartKind::topGrossing};
    return kinds;
}

void from_json(const JSONReader& reader, ITunesAppResult& out) {
    out.trackId = reader.get<std::int64_t>("trackId");
    out.trackName = reader.get<std::string>("trackName");
    // `member` is a reference to an optional: decay_t strips the reference and value_type names
    // the type to ask for, such as double for price.
    visitOptionals(out, [&](const char* key, auto& member) {
        member = reader.getOptional<typename std::decay_t<decltype(member)>::value_type>(key);
    });
}

void from_json(const JSONReader& reader, ITunesSearchResponse& out) {
    out.resultCount = reader.get<std::int64_t>("resultCount");
    out.results = reader.get<std::vector<ITunesAppResult>>("results");
}

void from_json(const JSONReader& reader, AutocompleteSuggestion& out) {
    out.term = reader.get<std::string>("term");
    out.rank = reader.get<std::int64_t>("rank");
}

void from_json(const JSONReader& reader, ChartKind& out) {
    const auto kind = chartKindFromRawValue(reader.string());
    // The dereference below needs a match, so a failed lookup must not get past this check.
    if (!kind)
        reader.fail("unknown chart kind \"" + reader.string() + "\"");
    out = *kind;
}

void from_json(const JSONReader& reader, ChartGenre& out) {
    out.genreId = reader.get<std::string>("genreId");
    out.name = reader.get<std::string>("name");
    out.url = reader.getOptional<std::string>("url");
}

void from_json(const JSONReader& reader, ChartApp& out) {
    out.id = reader.get<std::string>("id");
    out.name = reader.get<std::string>("name");
    out.artistName = reader.get<std::string>("artistName");
    out.genres = reader.get<std::vector<ChartGenre>>("genres");
    out.releaseDate = reader.getOptional<std::string>("releaseDate");
    out.url = reader.getOptional<std::string>("url");
    out.artworkUrl100 = reader.getOptional<std::string>("artworkUrl100");
    // Clears the rank of a reused object; AppleChartsClient numbers the apps after decoding.
    out.rank = 0;
}

JSON toJSON(const ITunesAppResult& value) {
    JSON object{{"trackId", value.trackId}, {"trackName", value.trackName}};
    // visitOptionals takes a mutable reference, so the const value is copied first.
    auto copy = value;
    visitOptionals(copy, [&](const char* key, auto& member) { putIfPresent(object, key, member); });
    return object;
}

JSON toJSON(const ITunesSearchResponse& value) {
    JSON results = JSON::array();
    for (const auto& result : value.results)
        results.push_back(toJSON(result));
    // The count is written as stored, not recomputed from the list.
    return JSON{{"resultCount", value.resultCount}, {"results", std::move(results)}};
}

JSON toJSON(const AutocompleteSuggestion& value) {
    return JSON{{"term", value.term}, {"rank", value.rank}};
}

JSON toJSON(ChartKind value) {
    return JSON(std::string(rawValue(value)));
}

JSON toJSON(const ChartGenre& value) {
    JSON object{{"genreId", value.genreId}, {"name", value.name}};
    putIfPresent(object, "url", value.url);
    return object;
}

JSON toJSON(const ChartApp& value) {
    JSON genres = JSON::array();
    for (const auto& genre : value.genres)
        genres.push_back(toJSON(genre));
    // Because rank is left out, a ranked app does not compare equal after a round trip: rank 3
    // comes back as 0.
    JSON object{{"id", value.id}, {"name", value.name}, {"artistName", value.artistName}, {"genres", genres}};
    putIfPresent(object, "releaseDate", value.releaseDate);
    putIfPresent(object, "url", value.url);
    putIfPresent(object, "artworkUrl100", value.artworkUrl100);
    return object;
}

}  // namespace vantrel
