/*
 * Turns tracked competitors, snapshots and refresh counts into the order, texts and choices the
 * competitor views show. The functions keep no state: lists to be sorted come in by value and go
 * back in order, and a missing rating, price or date ends as a dash instead of an error. Ratings
 * share isRatingInRange and ratingFigure, store dates share parsedStoreDate, and both storefront
 * choices split the locale through localeParts.
 */
#include "Vantrel/Competitors/CompetitorRules.hpp"

#include <algorithm>
#include <cmath>

#include "Core/Client/URLPolicy.hpp"
#include "Core/Foundation/DateText.hpp"
#include "Core/Foundation/LocaleFormat.hpp"
#include "Core/Foundation/Numbers.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Foundation/URL.hpp"

namespace vantrel::app::competitors {

namespace {

std::vector<std::string> localeParts(const std::string& locale) {
    std::vector<std::string> parts;
    // Empty parts are dropped, so "en--US" yields "en" and "US" and counts as two parts.
    for (const auto part : text::split(locale, '-')) {
        if (!part.empty())
            parts.emplace_back(part);
    }
    return parts;
}

bool isTwoASCIILetters(const std::string& text) {
    return text.size() == 2 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
           });
}

// Tries the form with fractional seconds first, then the plain one. A text that fits neither gives
// nullopt, which lets the callers show it as it stands.
std::optional<TimePoint> parsedStoreDate(const std::string& text) {
    if (auto fractional = parseISO8601Fractional(text))
        return fractional;
    return parseISO8601(text);
}

std::string localCount(std::int64_t count) {
    return LocaleFormat().integer(count);
}

}  // namespace

std::vector<CompetitorEntry> ordered(std::vector<CompetitorEntry> entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const CompetitorEntry& a, const CompetitorEntry& b) {
        // Three cases keep this a strict ordering, as std::stable_sort needs: two refreshed
        // entries compare by capture, two unrefreshed ones by creation, and in a mixed pair the
        // unrefreshed one goes first.
        if (a.latest && b.latest)
            return a.latest->capturedAt > b.latest->capturedAt;
        if (a.latest || b.latest)
            return !a.latest.has_value();
        return a.competitor.createdAt > b.competitor.createdAt;
    });
    return entries;
}

std::vector<CompetitorEntry> newestCaptureFirst(std::vector<CompetitorEntry> entries) {
    // TimePoint::min() stands in for a missing capture, so such entries sort last and tie among
    // themselves.
    const auto captured = [](const CompetitorEntry& entry) {
        return entry.latest ? entry.latest->capturedAt : TimePoint::min();
    };
    std::stable_sort(entries.begin(), entries.end(), [&](const CompetitorEntry& a, const CompetitorEntry& b) {
        return captured(a) > captured(b);
    });
    return entries;
}

std::string countLine(std::size_t count) {
    if (count == 0)
        return "Track competing apps to compare titles, subtitles, and ratings.";
    if (count == 1)
        return "1 competitor tracked";
    return std::to_string(count) + " competitors tracked";
}

std::string bannerText(const RefreshState& state) {
    if (state.kind != RefreshState::Kind::finished)
        return {};
    // Failures switch the wording: 2 updated and 1 failed give "Refreshed 2, 1 failed.", while 1
    // and 0 give "Refreshed 1 competitor."
    if (state.failed > 0)
        return "Refreshed " + std::to_string(state.updated) + ", " + std::to_string(state.failed) +
               " failed.";
    return "Refreshed " + std::to_string(state.updated) + " competitor" + (state.updated == 1 ? "" : "s") +
           ".";
}

std::string progressText(const RefreshState& state) {
    // The controller passes the number already passed over as completed, so the first of three
    // shows as "0/3".
    return std::to_string(state.completed) + "/" + std::to_string(state.total) + " \u00B7 " + state.current;
}

bool bannerWarns(const RefreshState& state) {
    return state.kind == RefreshState::Kind::finished && state.failed > 0;
}

std::string rowRatingText(const std::optional<CompetitorSnapshot>& latest) {
    if (!latest)
        return emDash;
    // The aggregate count wins over ratingCount when both are present.
    return ratingText(latest->averageRating,
                      latest->aggregateRatingCount ? latest->aggregateRatingCount : latest->ratingCount);
}

std::string lastUpdateText(const std::optional<CompetitorSnapshot>& latest, TimePoint now) {
    if (!latest || !latest->lastUpdateDate)
        return emDash;
    if (const auto date = parsedStoreDate(*latest->lastUpdateDate))
        return dates::relativeNamed(*date, now);
    return *latest->lastUpdateDate;
}

std::string captureText(const std::optional<CompetitorSnapshot>& latest, TimePoint now) {
    return latest ? dates::relativeNamed(latest->capturedAt, now) : "never";
}

std::string comparisonCaption(const std::string& country, const std::optional<CompetitorSnapshot>& latest,
                              TimePoint now) {
    return "Compared in " + text::uppercased(country) + " \u00B7 competitor refreshed " +
           captureText(latest, now);
}

std::optional<std::string> rowSecondLine(const std::optional<CompetitorSnapshot>& latest) {
    if (!latest)
        return std::nullopt;
    if (latest->subtitle && !latest->subtitle->empty())
        return latest->subtitle;
    if (latest->htmlFetchFailed)
        return std::string(scrapeFailedNote);
    return std::nullopt;
}

std::string defaultCountry(const std::string& sourceLocale) {
    const auto parts = localeParts(sourceLocale);
    // A script part makes three parts, so "zh-Hant-TW" falls back to "us" here, while ourCountry
    // finds "TW" in it.
    return parts.size() == 2 ? text::lowercased(parts[1]) : "us";
}

std::string ourCountry(const std::string& sourceLocale) {
    const auto parts = localeParts(sourceLocale);
    // Only a region names a storefront: "zh-Hans" would ask the store for "hans".
    if (!parts.empty() && isTwoASCIILetters(parts.back()))
        return parts.back();
    return "us";
}

bool isRatingInRange(double rating) {
    return rating >= 0 && rating <= 5;  // NaN fails both
}

std::string ratingFigure(double rating) {
    return isRatingInRange(rating) ? numbers::formatFixed(rating, 1) : std::string(emDash);
}

std::string ratingText(std::optional<double> rating, std::optional<std::int64_t> count) {
    // Zero counts as no rating here, unlike in ratingSummary, where it reads "0.0".
    if (!rating || !(*rating > 0) || !isRatingInRange(*rating))
        return emDash;
    std::string text = ratingFigure(*rating) + "\u2605";
    if (count && *count >= 1)
        text += " \u00D7 " + localCount(*count);
    return text;
}

std::string ratingSummary(double rating, std::optional<std::int64_t> count) {
    if (!isRatingInRange(rating))
        return emDash;
    std::string text = ratingFigure(rating);
    if (count && *count >= 1)
        text += " \u00D7 " + localCount(*count);
    return text;
}

std::string priceText(std::optional<double> price, const std::optional<std::string>& currency) {
    if (!price || !currency)
        return emDash;
    if (*price == 0)
        return "Free";
    std::string amount = numbers::formatShortest(*price);
    // A whole amount gets a fraction, so 5 reads "5.0" while 2.99 stays; isfinite keeps ".0" off
    // infinity and NaN.
    if (amount.find('.') == std::string::npos && std::isfinite(*price))
        amount += ".0";
    return amount + " " + *currency;
}

std::string tableDateText(const std::string& text) {
    if (const auto date = parsedStoreDate(text))
        return dates::mediumDate(*date);
    return text;
}

std::string descriptionPrefix(const std::string& text, std::size_t length) {
    // Counts graphemes, not bytes, so an accented letter or an emoji is not cut in half. A text of
    // exactly `length` comes back without the ellipsis.
    if (text::graphemeCount(text) <= length)
        return text;
    return text::graphemePrefix(text, length) + "\u2026";
}

CountTone countTone(std::size_t count, std::size_t limit) {
    if (count > limit)
        return CountTone::over;
    // Adding to count instead of subtracting from limit keeps the unsigned arithmetic from
    // wrapping for limits below 3. With a limit of 30, 27 to 30 are near, 26 is under and 31 is
    // over.
    if (count + 3 >= limit)
        return CountTone::near;
    return CountTone::under;
}

bool isTracked(const std::vector<TrackedCompetitor>& tracked, const std::string& appId,
               const std::string& country) {
    // Only the asked country is lowered, so this relies on stored countries being lower case
    // already: "US" finds a competitor stored under "us".
    const std::string lowered = text::lowercased(country);
    return std::any_of(tracked.begin(), tracked.end(), [&](const TrackedCompetitor& competitor) {
        return competitor.appStoreId == appId && competitor.country == lowered;
    });
}

EndCell endCell(bool tracked, bool inProgress) {
    // Tracked wins over a track still in progress, so the spinner gives way as soon as the
    // competitor is in the list.
    if (tracked)
        return EndCell::tracked;
    return inProgress ? EndCell::spinner : EndCell::trackButton;
}

std::string productLink(const std::string& webBase, const std::string& country, const std::string& appId) {
    // Encoding "id" and the number as one segment keeps a slash in an id from adding a path level;
    // "us" and "42" give "/us/app/id42" after the base.
    return webBase + "/" + url::encodeSegment(country) + "/app/" + url::encodeSegment("id" + appId);
}

std::vector<std::string> loadableScreenshots(const std::optional<std::vector<std::string>>& addresses) {
    std::vector<std::string> loadable;
    if (!addresses)
        return loadable;
    // A remote reply never names a local file or a plain-http host for us to read.
    for (const auto& address : *addresses) {
        // Refused addresses are left out silently and the others keep their order, so the result
        // can be shorter than the reply.
        if (isPermittedURL(address))
            loadable.push_back(address);
    }
    return loadable;
}

std::vector<std::string> ourScreenshots(const std::vector<std::string>& localFiles,
                                        const std::optional<std::vector<std::string>>& lookupAddresses) {
    // One local file is enough to set the lookup's addresses aside; the two sources are never
    // mixed.
    return localFiles.empty() ? loadableScreenshots(lookupAddresses) : localFiles;
}

std::string overflowTileText(std::size_t screenshots) {
    // The comparison guards the unsigned subtraction, which would wrap below maxThumbnails: 13
    // screenshots give "+3", 10 give an empty text.
    return screenshots > maxThumbnails ? "+" + std::to_string(screenshots - maxThumbnails) : std::string();
}

}  // namespace vantrel::app::competitors
