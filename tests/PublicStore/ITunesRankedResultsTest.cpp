/*
 * Checks a quick reader that takes only ids and ratings from a search reply against the strict
 * decoding of the same text. The quick reader may decline by returning nothing, but when it
 * answers, its figures must equal those of the strict path. `expectAgreement` runs both on one
 * body and also checks whether the quick reader was expected to answer. The bodies come from one
 * full sample result, altered one member at a time and wrapped in an envelope.
 */
#include "Core/PublicStore/ITunesRankedResults.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vantrel {
namespace {

// The strict decoding of a whole reply, read for ranking; none when it fails.
std::optional<std::vector<ITunesRankedApp>> fullyDecoded(const std::string& body) {
    try {
        std::vector<ITunesRankedApp> ranked;
        for (const auto& result : JSONReader(parseJSON(body)).as<ITunesSearchResponse>().results)
            ranked.push_back(ITunesRankedApp::of(result));
        return ranked;
    } catch (const JSONDecodeError&) {
        return std::nullopt;
    }
}

// Sets many known members with valid types, so that changing one of them is the only reason a case
// can fail. `features` and `kind` are extra members that must be skipped, nested values included.
// In the raw literals the escapes in `description` reach the parser as JSON escapes.
const std::string fullResult =
    R"({"trackId": 11, "trackName": "Quill", "bundleId": "com.q", "sellerName": "Q", "artistName": "Q",)"
    R"( "primaryGenreName": "Books", "genres": ["Books", "Lifestyle"], "averageUserRating": 4.5,)"
    R"( "userRatingCount": 120, "formattedPrice": "Free", "price": 0, "currency": "USD",)"
    R"( "description": "A \"journal\"\n\u00e9", "releaseNotes": "Fixes", "releaseDate": "2024-01-01",)"
    R"( "currentVersionReleaseDate": "2024-02-01", "version": "2.1", "artworkUrl60": "a",)"
    R"( "artworkUrl100": "b", "artworkUrl512": "c", "screenshotUrls": ["s1", "s2"],)"
    R"( "ipadScreenshotUrls": [], "trackViewUrl": "v", "languageCodesISO2A": ["EN"],)"
    R"( "minimumOsVersion": "16.0", "fileSizeBytes": "1024", "advisories": [],)"
    R"( "features": [{"deep": [1, {"x": null}]}], "isGameCenterEnabled": false, "kind": "software"})";

// `count` is JSON text, so a case can pass a quoted number or null. It need not match the number
// of results: several cases send 2 with one result and are still read.
std::string reply(const std::string& results, const std::string& count = "2") {
    return R"({"resultCount": )" + count + R"(, "results": [)" + results + "]}";
}

// A result with one member replaced (or added when missing).
std::string resultWith(const std::string& member, const std::string& value) {
    // An empty `value` removes the member, while the text "null" keeps it with a null. The two
    // differ for required and optional members alike, so cases use both.
    JSON result = JSON::parse(fullResult);
    if (value.empty())
        result.erase(member);
    else
        result[member] = JSON::parse(value);
    return result.dump();
}

// Whatever the reply, the quick reading never answers otherwise than the strict decoding: it answers
// the same figures, or leaves the reply to it.
void expectAgreement(const std::string& body, bool quick) {
    const auto ranked = readRankedResults(body);
    const auto full = fullyDecoded(body);
    if (ranked) {
        // Both sides are optionals, so a quick answer to a reply the strict decoding rejects fails
        // here too.
        EXPECT_EQ(ranked, full) << body;
    }
    // Also catches a quick reader that declines too often: its figures would never be wrong, but
    // the speed would be lost without notice.
    EXPECT_EQ(ranked.has_value(), quick) << body;
}

TEST(ITunesRankedResultsTest, ReadsTheIdsAndRatingsOfAWholeReplyInOrder) {
    // The price is 2^64 - 1, too big for a signed 64-bit integer but fine for a fractional number,
    // so the result is still read. The whole number 5 is accepted as a rating, and the null count
    // becomes absent.
    const std::string second = R"({"trackId": 12, "trackName": "Pebble", "averageUserRating": 5,)"
                               R"( "userRatingCount": null, "price": 18446744073709551615})";
    const auto ranked = readRankedResults(reply(fullResult + "," + second));
    ASSERT_TRUE(ranked);
    EXPECT_EQ(*ranked, (std::vector<ITunesRankedApp>{{11, 4.5, 120}, {12, 5.0, std::nullopt}}));
    expectAgreement(reply(fullResult + "," + second), true);
    // A reply without results is answered with an empty list, which is different from declining.
    expectAgreement(reply("", "0"), true);
}

TEST(ITunesRankedResultsTest, LeavesEveryReplyTheStrictDecodingMightJudgeOtherwiseToIt) {
    struct Case {
        std::string body;
        // False means the quick reader must decline. The strict decoding may still accept such a
        // body.
        bool quick;
    };
    // The same 2^64 - 1 that passes as a price is declined as a `trackId`. With a repeated
    // envelope member both readers must settle on the same one: a second `results` list is read,
    // while a null repeating `resultCount` makes the quick reader decline. The 100 nested arrays
    // are valid JSON and go past the depth limit only. The last body sits in a raw literal, so it
    // holds a backslash and an x, an escape that JSON does not know.
    const std::vector<Case> cases = {
        // Members the ranking does not read, of the wrong type: the full decoding fails.
        {reply(resultWith("description", "5")), false},
        {reply(resultWith("genres", R"(["Books", 3])")), false},
        {reply(resultWith("screenshotUrls", R"("s1")")), false},
        {reply(resultWith("advisories", R"([null])")), false},
        {reply(resultWith("price", R"("free")")), false},
        {reply(resultWith("fileSizeBytes", "1024")), false},
        {reply(resultWith("trackName", "")), false},
        {reply(resultWith("trackName", "null")), false},
        {reply(resultWith("trackId", "")), false},
        {reply(resultWith("trackId", R"("11")")), false},
        {reply(resultWith("trackId", "18446744073709551615")), false},
        {reply(resultWith("userRatingCount", "1.5")), false},
        {reply(resultWith("averageUserRating", "true")), false},
        // Nulls of optional members are absent; unknown members of any shape are skipped.
        {reply(resultWith("description", "null")), true},
        {reply(resultWith("genres", "null")), true},
        {reply(resultWith("averageUserRating", "null")), true},
        {reply(resultWith("artistName", "")), true},
        {reply(resultWith("extra", R"({"results": [1], "trackId": "x"})")), true},
        // Whole floats as integers are the full decoding's to read.
        {reply(resultWith("trackId", "11.0")), false},
        {reply(resultWith("userRatingCount", "120.0")), false},
        // The envelope.
        {reply(fullResult, R"("2")"), false},
        {reply(fullResult, "null"), false},
        {reply(fullResult, "2.0"), false},
        {R"({"results": [)" + fullResult + "]}", false},
        {R"({"resultCount": 1})", false},
        {R"({"resultCount": 1, "results": {}})", false},
        {R"({"resultCount": 1, "results": [1]})", false},
        {R"({"resultCount": 1, "results": [null]})", false},
        {"[" + reply(fullResult) + "]", false},
        {R"({"resultCount": 1, "results": [], "results": [)" + fullResult + "]}", true},
        {R"({"resultCount": 1, "resultCount": null, "results": []})", false},
        {R"({"resultCount": 1, "results": [], "other": [[[{}]]]})", true},
        // Text that is no JSON, or nested past the quick reading's depth.
        {reply(fullResult) + " x", false},
        {reply(fullResult).substr(0, 40), false},
        {"", false},
        {R"({"resultCount": 0, "results": [], "deep": )" + std::string(100, '[') + std::string(100, ']') +
             "}",
         false},
        {reply(R"({"trackId": 1, "trackName": "\xff"})"), false},
    };
    for (const auto& [body, quick] : cases)
        expectAgreement(body, quick);
}

}  // namespace
}  // namespace vantrel
