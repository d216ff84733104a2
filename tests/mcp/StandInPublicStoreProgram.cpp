// stand-in-public-store: the public App Store services on loopback as a program of its own, for the
// screen runs: the search, the search hints, the lookup, the top chart and the product pages, over the
// world of the JSON file named by its argument:
//   {"rankings": [{"term", "country", "appStoreId", "rank"}], "hints": ["term", ...],
//    "apps": [{"id", "name", "seller", "genre", "subtitle", "screenshots", "missing"}], "lookupDelayMs",
//    "searchDelayMs", "listings": [{"appStoreId", "country", "lookup": {lookup result fields}, "subtitle"}]}
// A search for a ranked term (any case) in its country answers 20 results (more when the rank needs
// them) with the app at its 1-based rank; any other search answers the world's apps whose names hold
// the term. The hints for a typed text are the world's hint terms that begin with it (any case), in
// their order. Every search and hints answer waits the search delay (none by default), so a keyword
// refresh can be seen under way. A lookup answers the app of its id (none for a missing one) after the
// lookup delay, with as many screenshot addresses on this server as the app has; the chart lists every
// app; a product page carries the app's subtitle; a screenshot address answers one small PNG.
//
// Standard output: first one line {"baseURL"}, then one reply line per command. Standard input: one
// command per line, until it ends:
//   {"requests": true}  → {"requests": ["GET /search?term=...", ...]}
#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>

#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Foundation/URL.hpp"
#include "tests/support/LoopbackServer.hpp"
#include "tests/support/PublicStoreBodies.hpp"
#include "tests/support/StandInProgram.hpp"

namespace {

using vantrel::JSON;
using vantrel::testing::RecordedRequest;
using vantrel::testing::ResultRow;
using vantrel::testing::ScriptedAnswer;

// The decoded, lower-cased value of `name` in a raw query ("+" is a space).
std::string queryValue(const std::string& query, const std::string& name) {
    std::istringstream pairs(query);
    std::string pair;
    while (std::getline(pairs, pair, '&')) {
        const auto equals = pair.find('=');
        if (equals == std::string::npos || pair.substr(0, equals) != name)
            continue;
        std::string value = pair.substr(equals + 1);
        std::replace(value.begin(), value.end(), '+', ' ');
        return vantrel::text::lowercased(vantrel::url::percentDecoded(value));
    }
    return {};
}

std::chrono::milliseconds searchDelay(const JSON& world) {
    return std::chrono::milliseconds(world.value("searchDelayMs", 0));
}

ScriptedAnswer hints(const JSON& world, const RecordedRequest& request) {
    const std::string typed = queryValue(request.query, "term");
    std::vector<std::string> terms;
    for (const auto& hint : world.value("hints", JSON::array())) {
        const auto term = hint.get<std::string>();
        if (vantrel::text::lowercased(term).starts_with(typed))
            terms.push_back(term);
    }
    ScriptedAnswer answer{200, {}, vantrel::testing::hintsPlist(terms), "text/xml"};
    answer.delay = searchDelay(world);
    return answer;
}

ScriptedAnswer search(const JSON& world, const RecordedRequest& request) {
    const std::string term = queryValue(request.query, "term");
    const std::string country = queryValue(request.query, "country");
    std::vector<ResultRow> rows;
    for (const auto& ranking : world.value("rankings", JSON::array())) {
        if (vantrel::text::lowercased(ranking.at("term").get<std::string>()) != term ||
            ranking.value("country", "us") != country)
            continue;
        const int rank = ranking.at("rank").get<int>();
        for (int position = 1; position <= std::max(20, rank); ++position) {
            const std::int64_t id =
                position == rank ? ranking.at("appStoreId").get<std::int64_t>() : 2'000'000'000 + position;
            rows.push_back({id, 4.5, 1200});
        }
    }
    return {200, {}, vantrel::testing::searchBody(rows)};
}

JSON worldApp(const JSON& world, const std::string& id) {
    for (const auto& app : world.value("apps", JSON::array())) {
        if (app.at("id").get<std::string>() == id)
            return app;
    }
    return JSON();
}

JSON lookupResult(const JSON& app, const std::string& baseURL) {
    JSON shots = JSON::array();
    for (int n = 0; n < app.value("screenshots", 0); ++n)
        shots.push_back(baseURL + "/shots/" + app.at("id").get<std::string>() + "-" + std::to_string(n) +
                        ".png");
    return JSON{{"trackId", std::stoll(app.at("id").get<std::string>())},
                {"trackName", app.at("name")},
                {"sellerName", app.value("seller", "Stand-in Studio")},
                {"primaryGenreName", app.value("genre", "Productivity")},
                {"averageUserRating", 4.6},
                {"userRatingCount", 1280},
                {"formattedPrice", "Free"},
                {"price", 0.0},
                {"currency", "USD"},
                {"version", "2.4"},
                {"currentVersionReleaseDate", "2026-11-20T08:00:00Z"},
                {"description", app.value("description", "A calm place for your days, notes and plans.")},
                {"screenshotUrls", shots}};
}

ScriptedAnswer appLookup(const JSON& world, const RecordedRequest& request, const std::string& baseURL) {
    const JSON app = worldApp(world, queryValue(request.query, "id"));
    JSON results = JSON::array();
    if (!app.is_null() && !app.value("missing", false))
        results.push_back(lookupResult(app, baseURL));
    ScriptedAnswer answer{200, {}, JSON{{"resultCount", results.size()}, {"results", results}}.dump()};
    answer.delay = std::chrono::milliseconds(world.value("lookupDelayMs", 0));
    return answer;
}

ScriptedAnswer appSearch(const JSON& world, const std::string& term, const std::string& baseURL) {
    JSON results = JSON::array();
    for (const auto& app : world.value("apps", JSON::array())) {
        if (vantrel::text::lowercased(app.at("name").get<std::string>()).find(term) != std::string::npos)
            results.push_back(lookupResult(app, baseURL));
    }
    return {200, {}, JSON{{"resultCount", results.size()}, {"results", results}}.dump()};
}

const JSON* listingFor(const JSON& world, const std::string& appStoreId, const std::string& country) {
    if (!world.contains("listings"))
        return nullptr;
    for (const auto& listing : world.at("listings")) {
        if (std::to_string(listing.at("appStoreId").get<std::int64_t>()) == appStoreId &&
            listing.value("country", "us") == country)
            return &listing;
    }
    return nullptr;
}

ScriptedAnswer listingLookup(const JSON& world, const RecordedRequest& request) {
    const JSON* listing =
        listingFor(world, queryValue(request.query, "id"), queryValue(request.query, "country"));
    JSON results = JSON::array();
    if (listing) {
        JSON result = listing->value("lookup", JSON::object());
        result["trackId"] = listing->at("appStoreId");
        results.push_back(result);
    }
    return {200, {}, JSON{{"resultCount", results.size()}, {"results", results}}.dump()};
}

ScriptedAnswer chart(const JSON& world) {
    JSON entries = JSON::array();
    for (const auto& app : world.value("apps", JSON::array()))
        entries.push_back(
            JSON{{"id", app.at("id")},
                 {"name", app.at("name")},
                 {"artistName", app.value("seller", "Stand-in Studio")},
                 {"genres",
                  JSON::array({JSON{{"genreId", "6007"}, {"name", app.value("genre", "Productivity")}}})}});
    return {200, {}, JSON{{"feed", {{"results", entries}}}}.dump()};
}

ScriptedAnswer appPage(const JSON& world, const RecordedRequest& request) {
    const auto marker = request.path.rfind("/id");
    const JSON app = marker == std::string::npos ? JSON() : worldApp(world, request.path.substr(marker + 3));
    if (app.is_null())
        return {404, {}, "", "text/html"};
    return {200,
            {},
            "<html><p class=\"subtitle\">" + vantrel::testing::xmlEscaped(app.value("subtitle", "")) +
                "</p></html>",
            "text/html"};
}

// "/us/app/id1000000002" → the listing's page.
ScriptedAnswer listingPage(const JSON& world, const RecordedRequest& request) {
    const std::string& path = request.path;
    const auto marker = path.find("/app/id");
    if (marker == std::string::npos || marker < 2)
        return {404, {}, "not found", "text/plain"};
    const JSON* listing = listingFor(world, path.substr(marker + 7), path.substr(1, marker - 1));
    if (!listing)
        return {404, {}, "not found", "text/plain"};
    std::string body =
        "<html><body><h1>" +
        vantrel::testing::xmlEscaped(listing->value("lookup", JSON::object()).value("trackName", "")) +
        "</h1>";
    if (listing->contains("subtitle"))
        body += "<p class=\"subtitle\">" +
                vantrel::testing::xmlEscaped(listing->at("subtitle").get<std::string>()) + "</p>";
    return {200, {}, body + "</body></html>", "text/html"};
}

// The world's listings answer first; its apps answer the rest.
ScriptedAnswer lookup(const JSON& world, const RecordedRequest& request, const std::string& baseURL) {
    if (listingFor(world, queryValue(request.query, "id"), queryValue(request.query, "country")))
        return listingLookup(world, request);
    return appLookup(world, request, baseURL);
}

ScriptedAnswer productPage(const JSON& world, const RecordedRequest& request) {
    ScriptedAnswer listed = listingPage(world, request);
    return listed.status == 404 && world.contains("apps") ? appPage(world, request) : listed;
}

// A 36×72 phone-shaped picture: a coloured bar over a light page with two blocks of "text".
constexpr unsigned char screenshotPNG[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x24, 0x00, 0x00, 0x00, 0x48, 0x08, 0x02, 0x00, 0x00, 0x00, 0x11, 0x54, 0xc0,
    0xee, 0x00, 0x00, 0x00, 0x55, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0xed, 0xd7, 0xb1, 0x09, 0x00,
    0x21, 0x14, 0x44, 0x41, 0xab, 0x3c, 0x2c, 0xd9, 0x0a, 0xb4, 0x05, 0xc3, 0x8b, 0xe5, 0x02, 0x6b,
    0x10, 0xe5, 0x1f, 0xc2, 0xc0, 0xcb, 0x27, 0xda, 0x60, 0x53, 0x7e, 0x6a, 0x58, 0x09, 0x06, 0x83,
    0xc1, 0x60, 0x3f, 0x63, 0x63, 0x7c, 0x61, 0xc1, 0x60, 0xab, 0x58, 0x29, 0xed, 0x48, 0x30, 0xd8,
    0x3e, 0x66, 0xd4, 0xf7, 0x61, 0xbd, 0xbf, 0x47, 0x82, 0xc1, 0x60, 0x30, 0x18, 0x0c, 0x06, 0x83,
    0xc1, 0x60, 0x30, 0x18, 0xcc, 0x81, 0x87, 0xc1, 0x42, 0x9a, 0x37, 0xbd, 0x0c, 0xd7, 0xe5, 0xde,
    0xa4, 0x02, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

ScriptedAnswer screenshot() {
    return {200,
            {},
            std::string(reinterpret_cast<const char*>(screenshotPNG), sizeof screenshotPNG),
            "image/png"};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: stand-in-public-store <world.json>\n";
        return 2;
    }
    try {
        const JSON world = vantrel::testing::readWorld(argv[1]);
        vantrel::testing::LoopbackServer server;
        const std::string base = server.baseURL();
        // The last route that matches answers: the product pages catch what the others leave.
        server.on("GET", "/*",
                  [world](const RecordedRequest& request) { return productPage(world, request); });
        server.on("GET", "/WebObjects/MZSearchHints.woa/wa/hints",
                  [world](const RecordedRequest& request) { return hints(world, request); });
        server.on("GET", "/search", [world, base](const RecordedRequest& request) {
            ScriptedAnswer answer = search(world, request);
            if (answer.body.find("\"trackId\"") == std::string::npos && world.contains("apps"))
                answer = appSearch(world, queryValue(request.query, "term"), base);
            answer.delay = searchDelay(world);
            return answer;
        });
        server.on("GET", "/lookup",
                  [world, base](const RecordedRequest& request) { return lookup(world, request, base); });
        server.on("GET", "/api/v2/*", [world](const RecordedRequest&) { return chart(world); });
        server.on("GET", "/shots/*", [](const RecordedRequest&) { return screenshot(); });
        std::cout << JSON{{"baseURL", server.baseURL()}}.dump() << std::endl;
        vantrel::testing::answerCommands([&](const JSON& command) {
            if (!command.contains("requests"))
                return JSON{{"error", "unknown command"}};
            JSON lines = JSON::array();
            for (const auto& request : server.requests())
                lines.push_back(request.method + " " + request.path + "?" + request.query);
            return JSON{{"requests", lines}};
        });
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "stand-in-public-store: " << error.what() << "\n";
        return 1;
    }
}
