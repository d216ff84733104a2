// stand-in-public-store: the public App Store services on loopback as a program of its own, for the
// screen runs: the search, the search hints, the lookup and the product pages, over the world of the
// JSON file named by its argument:
//   {"rankings": [{"term", "country", "appStoreId", "rank"}], "hints": ["term", ...],
//    "listings": [{"appStoreId", "country", "lookup": {lookup result fields}, "subtitle"}]}
// A search for a ranked term (any case) in its country answers 20 results (more when the rank needs
// them) with the app at its 1-based rank; any other search answers none. The hints for a typed text are
// the world's hint terms that begin with it (any case), in their order.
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

ScriptedAnswer hints(const JSON& world, const RecordedRequest& request) {
    const std::string typed = queryValue(request.query, "term");
    std::vector<std::string> terms;
    for (const auto& hint : world.value("hints", JSON::array())) {
        const auto term = hint.get<std::string>();
        if (vantrel::text::lowercased(term).starts_with(typed))
            terms.push_back(term);
    }
    return {200, {}, vantrel::testing::hintsPlist(terms), "text/xml"};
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

ScriptedAnswer lookup(const JSON& world, const RecordedRequest& request) {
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

// "/us/app/id1000000002" → the listing's page.
ScriptedAnswer productPage(const JSON& world, const RecordedRequest& request) {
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: stand-in-public-store <world.json>\n";
        return 2;
    }
    try {
        const JSON world = vantrel::testing::readWorld(argv[1]);
        vantrel::testing::LoopbackServer server;
        server.on("GET", "/*",
                  [world](const RecordedRequest& request) { return productPage(world, request); });
        server.on("GET", "/lookup",
                  [world](const RecordedRequest& request) { return lookup(world, request); });
        server.on("GET", "/WebObjects/MZSearchHints.woa/wa/hints",
                  [world](const RecordedRequest& request) { return hints(world, request); });
        server.on("GET", "/search",
                  [world](const RecordedRequest& request) { return search(world, request); });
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
