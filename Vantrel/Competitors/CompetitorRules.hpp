// Vantrel/Competitors/CompetitorRules.hpp
//
// The pure rules of the competitor views: the list order, the count line and the refresh banner of the
// tab, the texts of a row, the default storefronts, the comparison's rating, price and date texts, the
// description cuts, the length counter's tone and the product links. Counts in the tab are plain
// digits; counts after "×" follow the user's locale (LocaleFormat's integer form).
//
// Thread-safety: pure functions (the date texts read the process locale and time zone).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Core/Foundation/Time.hpp"
#include "Core/Tracking/CompetitorSnapshot.hpp"
#include "Core/Tracking/TrackedCompetitor.hpp"

namespace vantrel::app {

// One tracked competitor with its newest snapshot, as the views read them.
struct CompetitorEntry {
    TrackedCompetitor competitor;
    std::optional<CompetitorSnapshot> latest;
};

// Where a Refresh all run stands.
struct RefreshState {
    enum class Kind { running, finished, idle };
    Kind kind = Kind::idle;
    int completed = 0;  // running
    int total = 0;      // running
    std::string current;
    int updated = 0;  // finished
    int failed = 0;   // finished

    static RefreshState running(int completed, int total, std::string current) {
        return {Kind::running, completed, total, std::move(current), 0, 0};
    }
    static RefreshState finished(int updated, int failed) {
        return {Kind::finished, 0, 0, {}, updated, failed};
    }
    friend bool operator==(const RefreshState&, const RefreshState&) = default;
};

// Tone of a length counter: above the limit, within 3 of it, or well under it.
enum class CountTone { over, near, under };

namespace competitors {

inline constexpr const char* emDash = "\u2014";
inline constexpr const char* userAgent = "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15";

// Never refreshed first (newest added first), then the refreshed ones, newest capture first.
std::vector<CompetitorEntry> ordered(std::vector<CompetitorEntry> entries);
// Newest capture first, never refreshed last; equal dates keep their order.
std::vector<CompetitorEntry> newestCaptureFirst(std::vector<CompetitorEntry> entries);

std::string countLine(std::size_t count);
// The finished banner's text; empty for the other states.
std::string bannerText(const RefreshState& state);
// "2/3 · Name".
std::string progressText(const RefreshState& state);
bool bannerWarns(const RefreshState& state);

// The row's Rating column: "4.6★ × 1,234", "4.6★" or "—".
std::string rowRatingText(const std::optional<CompetitorSnapshot>& latest);
// The row's Updated column: relative when ISO 8601, the stored text otherwise, "—" when absent.
std::string lastUpdateText(const std::optional<CompetitorSnapshot>& latest, TimePoint now);
std::string captureText(const std::optional<CompetitorSnapshot>& latest, TimePoint now);
// The comparison's caption: "Compared in US · competitor refreshed 2 hours ago".
std::string comparisonCaption(const std::string& country, const std::optional<CompetitorSnapshot>& latest,
                              TimePoint now);
// The row's second line: the subtitle, the scrape note, or nothing.
std::optional<std::string> rowSecondLine(const std::optional<CompetitorSnapshot>& latest);
inline constexpr const char* scrapeFailedNote = "Subtitle scrape failed \u2014 try Refresh again.";

// The add sheet's first storefront: the second of exactly two locale parts, else "us".
std::string defaultCountry(const std::string& sourceLocale);
// Our storefront in the stacked view: the last locale part when it is two ASCII letters, else "us".
std::string ourCountry(const std::string& sourceLocale);

// Whether a figure can be a store rating (0 to 5 stars); a store, or a stand-in for one, can send any
// number, and 1e308 written out is hundreds of digits wide.
bool isRatingInRange(double rating);
// "%.1f" of a rating in range, else "—".
std::string ratingFigure(double rating);
// "%.1f★" with " × <count>" when the count is at least 1; "—" for no rating, one not above 0 or one
// out of range.
std::string ratingText(std::optional<double> rating, std::optional<std::int64_t> count);
// "4.5" with " × <count>" when the count is at least 1 (the stacked cards' meta item); "—" out of range.
std::string ratingSummary(double rating, std::optional<std::int64_t> count);
// "—" without a price or a currency, "Free" for 0, else "2.99 EUR" / "5.0 USD".
std::string priceText(std::optional<double> price, const std::optional<std::string>& currency);
// The medium date of an ISO 8601 text; any other text unchanged.
std::string tableDateText(const std::string& text);
// The first `length` characters, with "…" when the text was longer.
std::string descriptionPrefix(const std::string& text, std::size_t length);

CountTone countTone(std::size_t count, std::size_t limit);

// Tracked in this storefront: some competitor has the id and the country (lower-cased) exactly.
bool isTracked(const std::vector<TrackedCompetitor>& tracked, const std::string& appId,
               const std::string& country);
enum class EndCell { tracked, spinner, trackButton };
EndCell endCell(bool tracked, bool inProgress);

// "<web base>/<country>/app/id<app id>", each part one percent-encoded path segment.
std::string productLink(const std::string& webBase, const std::string& country, const std::string& appId);

// The addresses of a lookup's screenshots that may be loaded: https, or loopback http where allowed.
std::vector<std::string> loadableScreenshots(const std::optional<std::vector<std::string>>& addresses);
// Our screenshots: the local files when there are any, else the lookup's loadable addresses.
std::vector<std::string> ourScreenshots(const std::vector<std::string>& localFiles,
                                        const std::optional<std::vector<std::string>>& lookupAddresses);
inline constexpr std::size_t maxThumbnails = 10;
// The "+n" tile's text; empty when every screenshot has a thumbnail.
std::string overflowTileText(std::size_t screenshots);

}  // namespace competitors
}  // namespace vantrel::app
