/*
 * Turns tool arguments into public App Store requests and shapes the answers as JSON with a
 * one-line summary. For a competitor listing, the identifier given is first reduced to a store id,
 * so one lookup by id and country yields the record that both the summary and the detailed object
 * are built from. For keyword discovery, the sweep passed in does the searching, and the code here
 * cuts its terms to the limit and renumbers their ranks. Each tool has one run that takes its
 * client and a shorter one that builds the client and forwards to it.
 */
#include "Server/Tools/MarketResearchTools.hpp"

#include <cmath>
#include <cstdio>

#include "Core/Client/CurlHTTPClient.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/PublicStore/ASOError.hpp"
#include "Server/ToolSupport/MarketRows.hpp"
#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

namespace {

// Treats an empty string like a missing argument. CompetitorIntelTool::run picks the first
// identifier that is present, so without this an empty appId would win over a filled-in url or
// bundleId.
std::optional<std::string> nonEmpty(const ToolArguments& arguments, const char* key) {
    auto value = optionalString(arguments, key);
    if (value && value->empty())
        return std::nullopt;
    return value;
}

// A missing list becomes an empty array, so the caller can iterate over the field without testing
// for null first.
JSON textList(const std::optional<std::vector<std::string>>& list) {
    return list ? JSON(*list) : JSON::array();
}

// A missing value becomes JSON null instead of a default, which keeps an app without ratings apart
// from one rated 0.
template <class T>
JSON orNull(const std::optional<T>& value) {
    return value ? JSON(*value) : JSON(nullptr);
}

// Rating × log10(count); a product past the range of a double (a hostile rating) counts 0.
double ratingAuthority(double rating, std::int64_t count) {
    // The count must be at least 1, which listingObject ensures, because log10(0) is minus
    // infinity. A rating of 4.5 from 1000 ratings gives 4.5 × 3 = 13.5, and a count of 1 gives 0
    // whatever the finite rating.
    const double authority = rating * std::log10(static_cast<double>(count));
    return std::isfinite(authority) ? authority : 0;
}

// Flattens a store record into the "app" object of the answer. Absent lists become empty arrays,
// and absent rating, price and currency values become null; the other absent texts become empty
// strings. The keys are therefore present in each answer, whatever the store left out.
JSON listingObject(const ITunesAppResult& app) {
    const double rating = app.averageUserRating.value_or(0.0);
    // A missing, zero or negative count ends up as 1, so its logarithm is 0. The optional is
    // dereferenced only when it holds 2 or more: if it is empty, value_or(1) is below 2 and the
    // first branch is taken.
    const std::int64_t count = app.userRatingCount.value_or(1) < 2 ? 1 : *app.userRatingCount;
    // The artist name stands in only when the seller name is absent; a seller name that is present
    // but empty is kept.
    const std::string developer = app.sellerName ? *app.sellerName : app.artistName.value_or("");
    const std::string icon = app.artworkUrl512 ? *app.artworkUrl512 : app.artworkUrl100.value_or("");
    // The numeric track id is sent as text, the type the appId argument takes, so a caller can
    // pass it straight back. An empty currency is turned into null just like a missing one.
    return JSON{{"name", app.trackName},
                {"bundleId", app.bundleId.value_or("")},
                {"appId", std::to_string(app.trackId)},
                {"developer", developer},
                {"category", app.primaryGenreName.value_or("")},
                {"genres", textList(app.genres)},
                {"rating", orNull(app.averageUserRating)},
                {"ratingCount", orNull(app.userRatingCount)},
                {"ratingAuthority", ratingAuthority(rating, count)},
                {"price", orNull(app.formattedPrice)},
                {"priceValue", orNull(app.price)},
                {"currency", app.currency && !app.currency->empty() ? JSON(*app.currency) : JSON(nullptr)},
                {"version", app.version.value_or("")},
                {"releaseDate", app.releaseDate.value_or("")},
                {"lastUpdatedDate", app.currentVersionReleaseDate.value_or("")},
                {"minimumOsVersion", app.minimumOsVersion.value_or("")},
                {"fileSizeBytes", app.fileSizeBytes.value_or("")},
                {"supportedLanguages", textList(app.languageCodesISO2A)},
                {"advisories", textList(app.advisories)},
                {"trackViewUrl", app.trackViewUrl.value_or("")},
                {"iconUrl", icon},
                {"screenshots",
                 {{"iPhone", textList(app.screenshotUrls)}, {"iPad", textList(app.ipadScreenshotUrls)}}},
                {"description", app.description.value_or("")},
                {"whatsNew", app.releaseNotes.value_or("")}};
}

}  // namespace

std::optional<std::string> CompetitorIntelTool::extractAppId(const std::string& url) {
    // Only the path counts: after "scheme://host", before any query or fragment.
    const auto scheme = url.find("://");
    // A position of 0 means that nothing stands before "://", so there is no scheme.
    if (scheme == std::string::npos || scheme == 0)
        return std::nullopt;
    // The host ends at the first "/", "?" or "#"; an address without a path has no id.
    const auto pathStart = url.find_first_of("/?#", scheme + 3);
    // If "?" or "#" comes before the first "/", the host is followed directly by a query or
    // fragment, and a slash inside that part must not be read as a path.
    if (pathStart == std::string::npos || url[pathStart] != '/')
        return std::nullopt;
    // Without a query or fragment the search gives npos. The resulting count is then larger than
    // the rest of the string, and substr cuts it down to the end.
    const std::string path = url.substr(pathStart, url.find_first_of("?#", pathStart) - pathStart);
    std::size_t start = 0;
    // The comparison includes path.size() because substr accepts that position and yields an empty
    // component there, as after a trailing slash. After the last component, start becomes size + 1
    // and the loop ends.
    while (start <= path.size()) {
        const auto end = std::min(path.find('/', start), path.size());
        const std::string component = path.substr(start, end - start);
        // The size test demands at least one character after "id". A bare "id" would otherwise
        // pass the digit test, which finds nothing to object to, and return an empty id. A word
        // such as "ideas" fails on its first letter after the prefix.
        if (component.size() > 2 && component.starts_with("id") &&
            component.find_first_not_of("0123456789", 2) == std::string::npos)
            return component.substr(2);
        start = end + 1;
    }
    return std::nullopt;
}

// Builds a line such as "Sample · by Example Seller · 4.5★ from 1200 ratings · Free · v2.1 · 5
// iPhone + 0 iPad screenshots (US storefront)". Parts without data are left out, except the
// version, which shows as "v?".
std::string CompetitorIntelTool::makeSummary(const ITunesAppResult& app, const std::string& country) {
    std::vector<std::string> parts{app.trackName};
    if (app.sellerName && !app.sellerName->empty())
        parts.push_back("by " + *app.sellerName);
    // The average and the count are shown together or not at all, since the phrase needs both.
    if (app.averageUserRating && app.userRatingCount) {
        char rating[32];
        // One decimal is kept, so 4.26 reads "4.3". The buffer size bounds the write: a number too
        // long for it is cut off instead of running past the end.
        std::snprintf(rating, sizeof rating, "%.1f", *app.averageUserRating);
        parts.push_back(std::string(rating) + "★ from " + std::to_string(*app.userRatingCount) + " ratings");
    }
    if (app.formattedPrice && !app.formattedPrice->empty())
        parts.push_back(*app.formattedPrice);
    parts.push_back("v" + app.version.value_or("?"));
    const std::size_t iPhone = app.screenshotUrls ? app.screenshotUrls->size() : 0;
    const std::size_t iPad = app.ipadScreenshotUrls ? app.ipadScreenshotUrls->size() : 0;
    if (iPhone + iPad >= 1)
        parts.push_back(std::to_string(iPhone) + " iPhone + " + std::to_string(iPad) + " iPad screenshots");
    return text::joined(parts, " · ") + " (" + text::uppercased(country) + " storefront)";
}

namespace {

// Built on the first call and then reused. The descriptor publishes its schema and run parses with
// the same list, so an argument added here reaches both.
const ArgumentList& competitorIntelArguments() {
    static const ArgumentList list{
        ToolArgument::string("bundleId", "Bundle id of the competitor, e.g. 'com.example.weather'."),
        ToolArgument::string("appId", "Numeric App Store id, e.g. '1234567890'."),
        ToolArgument::string("url", "Full App Store URL — id is parsed out automatically."),
        ToolArgument::string("country",
                             "Two-letter ISO storefront code (default 'us'). The description, "
                             "price and review counts you see depend on which storefront you "
                             "query."),
    };
    return list;
}

}  // namespace

ToolDescriptor CompetitorIntelTool::descriptor() {
    return ToolDescriptor{"vantrel_competitor_intel",
                          "Pull a competitor app's public metadata + screenshots from\n"
                          "the App Store. Uses Apple's public iTunes Search /\n"
                          "Lookup API — no App Store Connect credentials required\n"
                          "and doesn't touch your apps. Useful for inspiration,\n"
                          "gap analysis, and tracking what other apps in your\n"
                          "category are shipping. Pass either bundleId, appId\n"
                          "(numeric App Store id), or a full App Store URL.",
                          JSONValue(competitorIntelArguments().schema())};
}

// Settles on one id in the order appId, url, bundleId, then fetches the listing. When several
// identifiers are given, the later ones in that order are ignored.
ToolOutcome CompetitorIntelTool::run(const ITunesSearchClient& search, const JSONValue& given) {
    const ToolArguments arguments(competitorIntelArguments(), given);
    const auto bundleId = nonEmpty(arguments, "bundleId");
    const auto appId = nonEmpty(arguments, "appId");
    const auto url = nonEmpty(arguments, "url");
    const std::string country = optionalString(arguments, "country").value_or("us");

    std::string id;
    if (appId) {
        id = *appId;
    } else if (url) {
        const auto extracted = extractAppId(*url);
        // A url without an id ends the call even if bundleId was given too; the chain does not
        // move on to the next identifier.
        if (!extracted) {
            throw ToolError::badArgument(
                "could not extract App Store id from URL '" + *url +
                "' — expected something like https://apps.apple.com/us/app/.../id12345");
        }
        id = *extracted;
    } else if (bundleId) {
        // Only the track id is kept from this first lookup. The listing is then fetched again by
        // id, so all three kinds of identifier end in the same request below.
        id = std::to_string(search.lookupBundleId(*bundleId, country).trackId);
    } else {
        throw ToolError::badArgument("competitor_intel requires one of: bundleId, appId, url");
    }

    ITunesAppResult listing;
    try {
        // The error names the country as well as the id, because an app can be on sale in one
        // storefront and absent from another.
        listing = search.lookup(id, country);
    } catch (const std::exception&) {
        throw ToolError::appNotFound(id + " (country=" + country + ")");
    }
    return ToolOutcome::success(prettyJSON(JSON{
        {"summary", makeSummary(listing, country)}, {"country", country}, {"app", listingObject(listing)}}));
}

// The temporary client lives until the inner run has returned, so the reference passed to it stays
// valid throughout.
ToolOutcome CompetitorIntelTool::run(const JSONValue& arguments) {
    return run(ITunesSearchClient(CurlHTTPClient::shared()), arguments);
}

namespace {

const ArgumentList& discoverKeywordsArguments() {
    static const ArgumentList list{
        ToolArgument::strings("seeds",
                              "Prefix strings to sweep. Each prefix probes Apple's suggest endpoint "
                              "and returns up to 10 suggestions; you typically want 2-6 seeds "
                              "related to your domain (e.g. ['habit','routine','streak','focus']).")
            .required(),
        ToolArgument::string("country", "Two-letter storefront code. Default 'us'."),
        ToolArgument::integer("limit",
                              "Max number of candidates returned (default 30). Results are already "
                              "sorted by composite score (probeCount DESC, bestRank ASC)."),
    };
    return list;
}

}  // namespace

// The text tells callers that bestRank starts at 1, which holds because run adds 1 to the sweep's
// own rank.
ToolDescriptor DiscoverKeywordsTool::descriptor() {
    return ToolDescriptor{"vantrel_discover_keywords",
                          "Sweep Apple's App Store search autocomplete for one or\n"
                          "more seed prefixes and return the popular completions\n"
                          "real users see while typing. The autocomplete index is\n"
                          "Apple's own — no proprietary \"search volume\" estimate\n"
                          "— so candidates that appear across multiple seed\n"
                          "prefixes (`probeCount` > 1) and that surface at low\n"
                          "`bestRank` (1 is the first suggestion shown) are the\n"
                          "high-demand terms. Use to find keyword opportunities,\n"
                          "refine your en-US keywords field, or scope a\n"
                          "competitor-research push.",
                          JSONValue(discoverKeywordsArguments().schema())};
}

// Sweeps the seeds, keeps the first terms up to the limit in the order the sweep delivers them,
// and adds a summary. Nothing is sorted here, so the order promised in the limit argument's text
// depends on the sweep.
ToolOutcome DiscoverKeywordsTool::run(const AutocompleteSweep& sweep, const JSONValue& given) {
    const ToolArguments arguments(discoverKeywordsArguments(), given);
    // Missing seeds become an empty list, so they meet the same error as an empty array.
    const auto seeds = optionalStringArray(arguments, "seeds").value_or(std::vector<std::string>{});
    const std::string country = optionalString(arguments, "country").value_or("us");
    const std::int64_t limit = optionalInt(arguments, "limit").value_or(30);
    if (seeds.empty())
        throw ToolError::badArgument("seeds must include at least one prefix string");

    std::vector<AutocompleteSweep::DiscoveredTerm> terms;
    // A sweep that throws yields no partial list; its message is passed on inside the new error.
    try {
        terms = sweep.sweep(seeds, country);
    } catch (const std::exception& error) {
        throw ToolError::badArgument("Apple autocomplete sweep failed: " + failureText(error));
    }
    JSON candidates = JSON::array();
    // The index is cast to a signed type so that a negative limit compares correctly. A limit of 0
    // or less gives no candidates, while totalCandidates still counts all the terms found.
    for (std::size_t i = 0; i < terms.size() && static_cast<std::int64_t>(i) < limit; ++i) {
        const auto& term = terms[i];
        // A term suggested for two prefixes, first in one of them, has a bestRank of 0 in the
        // sweep and is reported with probeCount 2 and bestRank 1.
        candidates.push_back(JSON{{"term", term.term},
                                  {"probeCount", static_cast<std::int64_t>(term.prefixesMatched.size())},
                                  // The hints count from 0; callers are told 1 is the first suggestion.
                                  {"bestRank", term.bestRank + 1},
                                  {"matchedFrom", term.prefixesMatched}});
    }
    const std::string upper = text::uppercased(country);
    std::string summary;
    // Finding nothing is a successful answer with an empty candidate list, and the summary
    // suggests likely causes.
    if (terms.empty()) {
        summary =
            "Swept " + std::to_string(seeds.size()) + " seed(s) in " + upper +
            " storefront — no autocomplete suggestions returned. The seeds may be too long or Apple may be "
            "rate-limiting from this IP.";
    } else {
        std::vector<std::string> top;
        // Reads the finished candidates rather than the terms, so the ranks already start at 1 and
        // the limit applies: with a limit of 3, three are named at most.
        for (std::size_t i = 0; i < candidates.size() && i < 5; ++i) {
            top.push_back(candidates[i]["term"].get<std::string>() + " (probe×" +
                          std::to_string(candidates[i]["probeCount"].get<std::int64_t>()) + ", rank #" +
                          std::to_string(candidates[i]["bestRank"].get<std::int64_t>()) + ")");
        }
        summary = "Swept " + std::to_string(seeds.size()) + " seed(s) in " + upper + " storefront → " +
                  std::to_string(terms.size()) + " unique candidate(s). Top: " + text::joined(top, ", ") +
                  (terms.size() > 5 ? " …" : "") + ".";
    }
    // The candidates are moved into the answer here, so the summary, which reads them, has to be
    // complete before this point.
    return ToolOutcome::success(prettyJSON(JSON{{"seeds", seeds},
                                                {"country", country},
                                                {"totalCandidates", static_cast<std::int64_t>(terms.size())},
                                                {"candidates", std::move(candidates)},
                                                {"summary", summary}}));
}

// The pause between prefixes is fixed here; the other overload uses whatever sweep it is handed.
ToolOutcome DiscoverKeywordsTool::run(const JSONValue& arguments) {
    const AutocompleteSweep sweep(
        AppleSearchHintsClient(CurlHTTPClient::shared(), AppleSearchHintsClient::defaultUserAgent), 1.5);
    return run(sweep, arguments);
}

}  // namespace vantrel::mcp
