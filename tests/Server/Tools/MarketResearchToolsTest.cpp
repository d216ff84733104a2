/*
 * Runs the competitor lookup and the keyword sweep against scripted HTTP answers, so nothing here
 * needs the network. A test queues its exchanges in the order the tool will ask for them, passes
 * the scripted client to a search or hints client, and runs the tool on parsed JSON arguments. It
 * then reads the JSON text of the outcome and, where it matters, the recorded requests and pauses.
 * That record is how the argument errors are shown to come before any request.
 */
#include <gtest/gtest.h>

#include "Server/ToolContract/Tool.hpp"
#include "Server/Tools/MarketResearchTools.hpp"
#include "tests/Server/ServerTestSupport.hpp"
#include "tests/support/RecordingSleeper.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"

namespace vantrel::mcp {
namespace {

using testing::errorText;
using vantrel::testing::RecordingSleeper;
using vantrel::testing::ScriptedExchange;
using vantrel::testing::ScriptedHTTPClient;

// In these cases an id is a whole path component made of "id" and digits, wherever it stands in
// the path: .../id42/details gives "42". A bare "id", letters after it, a query parameter or a
// host name gives no id.
TEST(CompetitorIntelTest, TakesTheIdOnlyFromAnIdPathComponent) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"https://apps.apple.com/us/app/notes/id12345", "12345"},
        {"https://apps.apple.com/us/app/id42/details", "42"},
        {"https://apps.apple.com/us/app/notes/id", std::nullopt},
        {"https://apps.apple.com/us/app/notes/idabc", std::nullopt},
        {"https://apps.apple.com/us/app/notes?id=12345", std::nullopt},
        {"https://id12345.example/", std::nullopt},
        // The query and the fragment are not the path, even when they hold a slash.
        {"https://apps.apple.com?ref=/id999", std::nullopt},
        {"https://apps.apple.com#/id999", std::nullopt},
        {"https://apps.apple.com/us/app/notes/id12345?ref=/id999", "12345"},
        {"not a link", std::nullopt},
    };
    for (const auto& [url, id] : cases)
        EXPECT_EQ(CompetitorIntelTool::extractAppId(url), id) << url;
}

// Wraps one app in the envelope of a lookup answer, with a resultCount that agrees with the single
// entry.
std::string listing(const JSON& app) {
    return JSON{{"resultCount", 1}, {"results", JSON::array({app})}}.dump();
}

// The first answer only turns the bundle id into trackId 77. The second, asked for with id=77,
// carries the seller, rating and artwork that the result is checked for, so the order of the two
// exchanges matters.
TEST(CompetitorIntelTest, LooksUpByBundleIdThenByTheFoundIdAndShapesTheListing) {
    auto http = std::make_shared<ScriptedHTTPClient>(
        std::vector<ScriptedExchange>{{200, listing({{"trackId", 77}, {"trackName", "Rain"}}), {}, {}},
                                      {200,
                                       listing({{"trackId", 77},
                                                {"trackName", "Rain"},
                                                {"sellerName", "Clouds Ltd"},
                                                {"averageUserRating", 4.0},
                                                {"userRatingCount", 1000},
                                                {"formattedPrice", "Free"},
                                                {"version", "3.1"},
                                                {"artworkUrl100", "https://img.example/100.png"},
                                                {"screenshotUrls", {"a", "b", "c", "d", "e"}}}),
                                       {},
                                       {}}});
    const ITunesSearchClient search(http, "https://itunes.example");
    const auto outcome =
        CompetitorIntelTool::run(search, JSONValue::parse(R"({"bundleId":"com.x.rain","country":"de"})"));
    const JSON d = JSON::parse(outcome.text);
    EXPECT_EQ(d["country"], "de");
    // The five screenshotUrls count as iPhone screenshots; the answer has no iPad list, which
    // counts as 0.
    EXPECT_EQ(d["summary"],
              "Rain · by Clouds Ltd · 4.0★ from 1000 ratings · Free · v3.1 · 5 iPhone + 0 iPad "
              "screenshots (DE storefront)");
    // The expected value equals 4.0 × log10(1000), that is 4 × 3 = 12.
    EXPECT_DOUBLE_EQ(d["app"]["ratingAuthority"].get<double>(), 12.0);
    EXPECT_EQ(d["app"]["iconUrl"], "https://img.example/100.png");
    EXPECT_EQ(d["app"]["currency"], nullptr);
    EXPECT_EQ(d["app"]["appId"], "77");
    ASSERT_EQ(http->requests().size(), 2u);
    EXPECT_NE(http->requests()[1].url.find("id=77"), std::string::npos);
}

// With 1000 ratings the factor is 3, and 3 × 1e308 is past the largest double (about 1.8e308). The
// product would be infinite, which JSON cannot express, so the authority is reported as 0 while
// the rating itself stays 1e308.
TEST(CompetitorIntelTest, AnAuthorityPastTheRangeOfADoubleCountsZero) {
    auto http = std::make_shared<ScriptedHTTPClient>(std::vector<ScriptedExchange>{
        {200,
         listing(
             {{"trackId", 7}, {"trackName", "Big"}, {"averageUserRating", 1e308}, {"userRatingCount", 1000}}),
         {},
         {}}});
    const ITunesSearchClient search(http, "https://itunes.example");
    const auto outcome = CompetitorIntelTool::run(search, JSONValue::parse(R"({"appId":"7"})"));
    const JSON d = JSON::parse(outcome.text);
    EXPECT_EQ(d["app"]["ratingAuthority"], 0.0);
    EXPECT_EQ(d["app"]["rating"], 1e308);
}

// An empty appId counts as none given. The one queued answer, a 500, must still be unused after
// the first two calls; the third call takes it and reports the app as not found. Its message names
// 5 and not 9, so appId wins over url.
TEST(CompetitorIntelTest, FailuresNameWhatWasMissingOrNotFound) {
    auto http = std::make_shared<ScriptedHTTPClient>(std::vector<ScriptedExchange>{{500, "", {}, {}}});
    const ITunesSearchClient search(http, "https://itunes.example");
    EXPECT_EQ(errorText([&] { CompetitorIntelTool::run(search, JSONValue::parse(R"({"appId":""})")); }),
              "Invalid argument: competitor_intel requires one of: bundleId, appId, url");
    EXPECT_EQ(errorText([&] {
                  CompetitorIntelTool::run(search, JSONValue::parse(R"({"url":"https://x.example/id"})"));
              }),
              "Invalid argument: could not extract App Store id from URL 'https://x.example/id' — expected "
              "something "
              "like https://apps.apple.com/us/app/.../id12345");
    EXPECT_TRUE(http->requests().empty());
    EXPECT_EQ(errorText([&] {
                  CompetitorIntelTool::run(
                      search, JSONValue::parse(R"({"appId":"5","url":"https://x.example/id9"})"));
              }),
              ToolError::appNotFound("5 (country=us)").description());
}

// Builds the property list the hints client parses, keeping the order of the terms because their
// position becomes the rank. Terms go in unescaped, so they must not hold XML markup characters.
std::string hints(const std::vector<std::string>& terms) {
    std::string body =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>hints</key><array>";
    for (const auto& term : terms)
        body += "<dict><key>term</key><string>" + term + "</string></dict>";
    return body + "</array></dict></plist>";
}

// "habit tracker" is first for one seed and second for the other, hence probeCount 2 and bestRank
// 1. The limit of 2 cuts the candidates but not totalCandidates, which stays 3. The seeds are
// echoed as given, while matchedFrom holds the trimmed, lower-case form.
TEST(DiscoverKeywordsTest, RanksTermsAcrossSeedsAndCountsFromOne) {
    auto http = std::make_shared<ScriptedHTTPClient>(
        std::vector<ScriptedExchange>{{200, hints({"habit tracker", "habit app"}), {}, {}},
                                      {200, hints({"streak", "habit tracker"}), {}, {}}});
    auto sleeper = std::make_shared<RecordingSleeper>();
    const AutocompleteSweep sweep(AppleSearchHintsClient(http, "agent", "https://hints.example"), 1.5,
                                  sleeper);
    const JSON d = JSON::parse(
        DiscoverKeywordsTool::run(sweep, JSONValue::parse(R"({"seeds":["Habit ","streak"],"limit":2})"))
            .text);
    EXPECT_EQ(d["seeds"], JSON::parse(R"(["Habit ","streak"])"));
    EXPECT_EQ(d["totalCandidates"], 3);
    EXPECT_EQ(
        d["candidates"][0],
        JSON::parse(
            R"({"term":"habit tracker","probeCount":2,"bestRank":1,"matchedFrom":["habit","streak"]})"));
    EXPECT_EQ(d["candidates"].size(), 2u);
    // Two seeds make one pause, between the requests.
    EXPECT_EQ(sleeper->delays(), std::vector<double>{1.5});
    EXPECT_TRUE(d["summary"].get<std::string>().starts_with(
        "Swept 2 seed(s) in US storefront → 3 unique candidate(s). Top: habit tracker (probe×2, rank #1), "));
}

// A list without strings fails on the argument itself; "a" and " " are strings but leave the sweep
// no usable prefix.
TEST(DiscoverKeywordsTest, SeedsMustLeaveAUsablePrefix) {
    auto http = std::make_shared<ScriptedHTTPClient>();
    const AutocompleteSweep sweep(AppleSearchHintsClient(http, "agent", "https://hints.example"), 1.5,
                                  std::make_shared<RecordingSleeper>());
    EXPECT_EQ(errorText([&] { DiscoverKeywordsTool::run(sweep, JSONValue::parse(R"({"seeds":[1]})")); }),
              "Invalid argument: seeds must include at least one prefix string");
    EXPECT_EQ(
        errorText([&] { DiscoverKeywordsTool::run(sweep, JSONValue::parse(R"({"seeds":["a"," "]})")); }),
        "Invalid argument: Apple autocomplete sweep failed: Enter at least one prefix to sweep.");
    EXPECT_TRUE(http->requests().empty());
}

}  // namespace
}  // namespace vantrel::mcp
