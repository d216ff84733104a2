// Core/PublicStore/AppStoreRecords.hpp
//
// What the public App Store services answer: an app as search and lookup give it and their envelope,
// one search hint, the facts of a product page, and the entries of a top chart. Decoding is strict:
// a required member that is missing, null or of the wrong type fails, an optional one that is missing
// or null is absent, an optional one of the wrong type fails too; unknown keys are ignored. Encoding
// writes optional members only when present. Dates and addresses stay the texts the service sent.
//
// Thread-safety: plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Foundation/JSON.hpp"

namespace vantrel {

struct ITunesAppResult {
    std::int64_t trackId = 0;
    std::string trackName;
    std::optional<std::string> bundleId;
    std::optional<std::string> sellerName;
    std::optional<std::string> artistName;
    std::optional<std::string> primaryGenreName;
    std::optional<std::vector<std::string>> genres;
    std::optional<double> averageUserRating;
    std::optional<std::int64_t> userRatingCount;
    std::optional<std::string> formattedPrice;
    std::optional<double> price;
    std::optional<std::string> currency;
    std::optional<std::string> description;
    std::optional<std::string> releaseNotes;
    std::optional<std::string> releaseDate;
    std::optional<std::string> currentVersionReleaseDate;
    std::optional<std::string> version;
    std::optional<std::string> artworkUrl60;
    std::optional<std::string> artworkUrl100;
    std::optional<std::string> artworkUrl512;
    std::optional<std::vector<std::string>> screenshotUrls;
    std::optional<std::vector<std::string>> ipadScreenshotUrls;
    std::optional<std::string> trackViewUrl;
    std::optional<std::vector<std::string>> languageCodesISO2A;
    std::optional<std::string> minimumOsVersion;
    std::optional<std::string> fileSizeBytes;  // a text, as the service sends it
    std::optional<std::vector<std::string>> advisories;

    std::int64_t id() const { return trackId; }
    // Rating (absent counts as 0) times log10 of the rating count when the count is at least 2; else 0.
    double ratingAuthority() const;

    friend bool operator==(const ITunesAppResult&, const ITunesAppResult&) = default;
};

struct ITunesSearchResponse {
    std::int64_t resultCount = 0;
    std::vector<ITunesAppResult> results;  // one undecodable element fails the whole envelope
    friend bool operator==(const ITunesSearchResponse&, const ITunesSearchResponse&) = default;
};

struct AutocompleteSuggestion {
    std::string term;       // trimmed
    std::int64_t rank = 0;  // position in the service's hint list, from 0; skipped entries leave gaps
    friend bool operator==(const AutocompleteSuggestion&, const AutocompleteSuggestion&) = default;
};

struct AppStorePageData {
    std::string appStoreId;
    std::optional<std::string> subtitle;
    std::optional<double> aggregateRating;
    std::optional<std::int64_t> aggregateRatingCount;
    std::optional<std::string> category;
    std::optional<std::string> operatingSystem;
    friend bool operator==(const AppStorePageData&, const AppStorePageData&) = default;
};

enum class ChartKind { topFree, topPaid, topGrossing };

struct ChartGenre {
    std::string genreId;
    std::string name;
    std::optional<std::string> url;
    friend bool operator==(const ChartGenre&, const ChartGenre&) = default;
};

// The JSON form has seven keys; `rank` is not among them (decoding gives 0, encoding leaves it out).
struct ChartApp {
    std::string id;
    std::string name;
    std::string artistName;
    std::vector<ChartGenre> genres;
    std::optional<std::string> releaseDate;
    std::optional<std::string> url;
    std::optional<std::string> artworkUrl100;
    std::int64_t rank = 0;
    friend bool operator==(const ChartApp&, const ChartApp&) = default;
};

// "top-free", "top-paid", "top-grossing"; fromRawValue is absent for any other text.
std::string_view rawValue(ChartKind kind);
std::optional<ChartKind> chartKindFromRawValue(std::string_view raw);
const std::vector<ChartKind>& allChartKinds();

void from_json(const JSONReader& reader, ITunesAppResult& out);
void from_json(const JSONReader& reader, ITunesSearchResponse& out);
void from_json(const JSONReader& reader, AutocompleteSuggestion& out);
void from_json(const JSONReader& reader, ChartKind& out);
void from_json(const JSONReader& reader, ChartGenre& out);
void from_json(const JSONReader& reader, ChartApp& out);
JSON toJSON(const ITunesAppResult& value);
JSON toJSON(const ITunesSearchResponse& value);
JSON toJSON(const AutocompleteSuggestion& value);
JSON toJSON(ChartKind value);
JSON toJSON(const ChartGenre& value);
JSON toJSON(const ChartApp& value);

}  // namespace vantrel
