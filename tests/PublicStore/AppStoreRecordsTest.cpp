/*
 * Checks how public store records are read from JSON and written back, and how the lookup tables
 * and the error type behave. Most tests pass JSON text through `decode`, which parses it and then
 * reads it as the wanted type, and compare the outcome with a value or with `JSONDecodeError`.
 * Rules with many inputs run as parameterised suites, where a small case struct carries the input
 * and the expected outcome. The tests share no mutable state, so they can run in any order.
 */
#include "Core/PublicStore/AppStoreRecords.hpp"

#include <gtest/gtest.h>

#include "Core/PublicStore/ASOError.hpp"
#include "Core/PublicStore/AppStoreGenre.hpp"
#include "Core/PublicStore/AppleStorefront.hpp"

namespace vantrel {
namespace {

// The argument is JSON text, not a plain value: a string must bring its own JSON quotes, while
// bare digits parse as a number.
template <class T>
T decode(const std::string& text) {
    const auto document = parseJSON(text);
    return JSONReader(document).as<T>();
}

struct DecodeCase {
    std::string json;
    bool decodes;
};

class ITunesAppResultDecoding : public ::testing::TestWithParam<DecodeCase> {};

// The failing branch names `JSONDecodeError`, so an exception of another, unrelated type fails the
// test as well.
TEST_P(ITunesAppResultDecoding, RequiresIdAndNameAndRejectsWrongTypes) {
    if (GetParam().decodes)
        EXPECT_NO_THROW(decode<ITunesAppResult>(GetParam().json));
    else
        EXPECT_THROW(decode<ITunesAppResult>(GetParam().json), JSONDecodeError);
}

// A null `price` and the unknown member `x` are harmless. The two number-like members have
// opposite types: `userRatingCount` must be a JSON number, so "12" fails, and `fileSizeBytes` must
// be a string, so 12 fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, ITunesAppResultDecoding,
    ::testing::Values(DecodeCase{R"({"trackId":1,"trackName":"A"})", true},
                      DecodeCase{R"({"trackId":1,"trackName":"A","price":null,"x":[1]})", true},
                      DecodeCase{R"({"trackId":1})", false}, DecodeCase{R"({"trackName":"A"})", false},
                      DecodeCase{R"({"trackId":1,"trackName":"A","userRatingCount":"12"})", false},
                      DecodeCase{R"({"trackId":1,"trackName":"A","fileSizeBytes":12})", false},
                      DecodeCase{R"({"trackId":1,"trackName":"A","genres":"Games"})", false}));

TEST(ITunesAppResult, MinimalRecordHasEveryOptionalAbsentAndEncodesOnlyWhatItHas) {
    // The null `price` must end up the same as a `price` that was never sent: it equals the
    // untouched `expected` record, and encoding leaves the key out instead of writing null back.
    const auto minimal = decode<ITunesAppResult>(R"({"trackId":42,"trackName":"Notes","price":null})");
    ITunesAppResult expected;
    expected.trackId = 42;
    expected.trackName = "Notes";
    EXPECT_EQ(minimal, expected);
    EXPECT_EQ(minimal.id(), 42);
    EXPECT_EQ(toJSON(minimal), JSON::parse(R"({"trackId":42,"trackName":"Notes"})"));

    const auto full = decode<ITunesAppResult>(
        R"({"trackId":7,"trackName":"X","fileSizeBytes":"1024","genres":["Games"],"price":0.99,
            "currentVersionReleaseDate":"2026-01-02T03:04:05Z","averageUserRating":4.5})");
    // Size and dates stay the text that was received; nothing converts "1024" to a number.
    EXPECT_EQ(full.fileSizeBytes, "1024");
    EXPECT_EQ(full.currentVersionReleaseDate, "2026-01-02T03:04:05Z");
    // Encoding and decoding again must give an equal record, so a member added to only one of the
    // two directions shows up here once this sample sets it.
    EXPECT_EQ(decode<ITunesAppResult>(toJSON(full).dump()), full);
}

TEST(ITunesSearchResponse, OneBadResultFailsTheEnvelope) {
    EXPECT_EQ(decode<ITunesSearchResponse>(R"({"resultCount":0,"results":[]})").results.size(), 0u);
    // `results` is required even when the count is zero; a missing list is not read as an empty
    // one.
    EXPECT_THROW(decode<ITunesSearchResponse>(R"({"resultCount":0})"), JSONDecodeError);
    // The second result has no `trackName`. The good first result is not salvaged, because the
    // exception replaces the whole response.
    EXPECT_THROW(decode<ITunesSearchResponse>(
                     R"({"resultCount":2,"results":[{"trackId":1,"trackName":"A"},{"trackId":2}]})"),
                 JSONDecodeError);
}

// Both inputs are optional because a record may lack either figure; such a record must still yield
// a number.
struct AuthorityCase {
    std::optional<double> rating;
    std::optional<std::int64_t> count;
    double expected;
};

class RatingAuthority : public ::testing::TestWithParam<AuthorityCase> {};

TEST_P(RatingAuthority, IsRatingTimesLogOfCountFromTwoRatings) {
    ITunesAppResult app;
    app.averageUserRating = GetParam().rating;
    app.userRatingCount = GetParam().count;
    EXPECT_DOUBLE_EQ(app.ratingAuthority(), GetParam().expected);
}

// The logarithm has base 10: 4.5 with 1000 ratings gives 4.5 × 3 = 13.5, and 4 with 100 gives 4 ×
// 2 = 8. One rating gives log 1 = 0, hence 0, and a missing rating or count gives 0 too.
INSTANTIATE_TEST_SUITE_P(Cases, RatingAuthority,
                         ::testing::Values(AuthorityCase{4.5, 1000, 13.5}, AuthorityCase{4, 100, 8},
                                           AuthorityCase{5, 1, 0}, AuthorityCase{5, std::nullopt, 0},
                                           AuthorityCase{std::nullopt, 500, 0}));

TEST(ChartApp, RankIsNotPartOfTheJSONButOfEquality) {
    auto app = decode<ChartApp>(
        R"({"id":"1","name":"A","artistName":"B","genres":[{"genreId":"6014","name":"Games","url":null}],
            "releaseDate":null,"rank":9})");
    // The text says rank 9, yet the decoded rank is 0: the position has to be filled in by whoever
    // knows the order of the list.
    EXPECT_EQ(app.rank, 0);
    EXPECT_EQ(app.genres, (std::vector<ChartGenre>{{"6014", "Games", std::nullopt}}));
    EXPECT_FALSE(toJSON(app).contains("rank"));
    EXPECT_FALSE(toJSON(app).contains("releaseDate"));
    auto ranked = app;
    ranked.rank = 3;
    // `ranked` differs from `app` in nothing but the rank, so this proves that equality looks at
    // it even though the JSON does not carry it.
    EXPECT_NE(app, ranked);
    // The empty genre list is acceptable; the missing `artistName` is what makes this throw.
    EXPECT_THROW(decode<ChartApp>(R"({"id":"1","name":"A","genres":[]})"), JSONDecodeError);
}

TEST(ChartKind, DecodesRawValuesOnly) {
    EXPECT_EQ(decode<ChartKind>(R"("top-grossing")"), ChartKind::topGrossing);
    // The enumerator's spelling is refused; the hyphenated wire value is what decodes.
    EXPECT_THROW(decode<ChartKind>(R"("topGrossing")"), JSONDecodeError);
    // The comparison is on vectors, so the order of the kinds is fixed along with the set.
    EXPECT_EQ(allChartKinds(),
              (std::vector<ChartKind>{ChartKind::topFree, ChartKind::topPaid, ChartKind::topGrossing}));
    EXPECT_EQ(toJSON(ChartKind::topPaid), JSON("top-paid"));
}

TEST(AppStoreGenre, TableLookups) {
    // 6019 is a gap in the table, so a number close to valid ids must still give no genre.
    EXPECT_EQ(appStoreGenreFromRawValue(6019), std::nullopt);
    EXPECT_EQ(appStoreGenreFromRawValue(0), std::nullopt);
    EXPECT_EQ(appStoreGenreFromRawValue(36), AppStoreGenre::all);
    EXPECT_EQ(displayName(AppStoreGenre::newsstand), "Magazines & Newspapers");
    // Adding or removing a genre changes this count, and the two checks below pin which genres
    // stand first and last.
    EXPECT_EQ(allAppStoreGenres().size(), 28u);
    EXPECT_EQ(allAppStoreGenres().front(), AppStoreGenre::all);
    EXPECT_EQ(allAppStoreGenres().back(), AppStoreGenre::graphicsDesign);
    // The text holds no JSON quotes, so the genre is read from the number 6014.
    EXPECT_EQ(decode<AppStoreGenre>("6014"), AppStoreGenre::games);
    EXPECT_THROW(decode<AppStoreGenre>("6019"), JSONDecodeError);
}

TEST(AppleStorefront, HeaderForKnownCountriesInAnyCase) {
    EXPECT_EQ(AppleStorefront::map().size(), 62u);
    EXPECT_EQ(AppleStorefront::storeFrontHeader("us"), "143441-1,29 t:apps3");
    EXPECT_EQ(AppleStorefront::storeFrontHeader("GB"), "143444-1,29 t:apps3");
    EXPECT_EQ(AppleStorefront::storeFrontHeader("xx"), std::nullopt);
    // Case is ignored but spaces are not trimmed, so a padded code counts as unknown.
    EXPECT_EQ(AppleStorefront::storeFrontHeader(" us"), std::nullopt);
}

struct ErrorCase {
    ASOError error;
    std::string text;
};

class ASOErrorText : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ASOErrorText, DescribesEachCase) {
    EXPECT_EQ(GetParam().error.description(), GetParam().text);
    // Both sides are C strings, so this compares characters; a plain equality check would compare
    // the two pointers.
    EXPECT_STREQ(GetParam().error.what(), GetParam().text.c_str());
}

// The payload lands inside a fixed sentence that adds its own full stop: "bad" becomes "Failed to
// parse Apple's response: bad."
INSTANTIATE_TEST_SUITE_P(
    Cases, ASOErrorText,
    ::testing::Values(ErrorCase{ASOError::unsupportedCountry("xx"),
                                "Country \"xx\" is not in our App Store storefront map."},
                      ErrorCase{ASOError::httpError(503), "App Store endpoint returned HTTP 503."},
                      ErrorCase{ASOError::parseFailure("bad"), "Failed to parse Apple's response: bad."},
                      ErrorCase{ASOError::appNotFound("123"),
                                "App with id 123 was not found on the App Store."},
                      ErrorCase{ASOError::invalidURL(), "Could not construct a valid URL for this query."}));

TEST(ASOError, EqualityFollowsCaseAndPayload) {
    EXPECT_EQ(ASOError::httpError(404), ASOError::httpError(404));
    EXPECT_FALSE(ASOError::httpError(404) == ASOError::httpError(500));
    // Both errors carry the payload "1", so only the kind of error can tell them apart.
    EXPECT_FALSE(ASOError::appNotFound("1") == ASOError::unsupportedCountry("1"));
}

}  // namespace
}  // namespace vantrel
