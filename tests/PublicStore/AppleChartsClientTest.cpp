#include "Core/PublicStore/AppleChartsClient.hpp"

#include <gtest/gtest.h>

#include "Core/Client/ASCError.hpp"
#include "tests/PublicStore/PublicStoreTesting.hpp"

namespace vantrel {
namespace {

using testing::errorOf;
using testing::ok;

// The second entry leaves out the optional members, and the first has an extra `kind`, so one feed
// covers both absent and unknown members.
constexpr const char* kMarketingFeed = R"({"feed":{"title":"Top","results":[
    {"id":"11","name":"One","artistName":"A","genres":[{"genreId":"6014","name":"Games","url":"https://g"}],
     "releaseDate":"2026-01-01","url":"https://one","artworkUrl100":"https://one.png","kind":"apps"},
    {"id":"22","name":"Two","artistName":"B","genres":[]}]}})";

// In this shape each value sits under a `label` or in `attributes`. The id appears twice: as a
// link in the label, which becomes the app's URL, and bare in `im:id`, which becomes its id.
// Category and release date are left out, so the plain entry also shows their absence.
JSON legacyEntry(const std::string& id, JSON images) {
    return JSON{{"id", {{"label", "https://apps/" + id}, {"attributes", {{"im:id", id}}}}},
                {"im:name", {{"label", "App " + id}}},
                {"im:artist", {{"label", "Maker"}}},
                {"im:image", std::move(images)}};
}

// The height is text, as the choice of artwork compares it as text.
JSON image(const std::string& height) {
    return JSON{{"label", "https://img/" + height}, {"attributes", {{"height", height}}}};
}

std::string legacyFeed(JSON entries) {
    return JSON{{"feed", {{"entry", std::move(entries)}}}}.dump();
}

class AppleChartsClientTest : public ::testing::Test {
protected:
    testing::PublicStoreStandIn standIn;
    // One base ends in a slash and the other does not, yet the expected paths of both feeds start
    // with a single slash, so joining has to cope with either form.
    AppleChartsClient client{standIn.http, standIn.base(), standIn.base() + "/"};
};

TEST_F(AppleChartsClientTest, WithoutAGenreReadsTheMarketingFeedRankedInOrder) {
    standIn.server.on("GET", "/api/v2/*", ok(kMarketingFeed));
    const auto apps = client.topApps(ChartKind::topPaid, "US", 50, std::nullopt);
    // "US" was passed in, so the country is lower-cased before it goes into the path.
    EXPECT_EQ(standIn.server.requests().at(0).path, "/api/v2/us/apps/top-paid/50/apps.json");
    EXPECT_EQ(headerValue(standIn.server.requests().at(0).headers, "Accept"), "application/json");
    ASSERT_EQ(apps.size(), 2u);
    // Ranks start at 1 and follow the feed's order; the feed itself carries no rank.
    EXPECT_EQ(apps[0].rank, 1);
    EXPECT_EQ(apps[1].rank, 2);
    EXPECT_EQ(apps[0].genres, (std::vector<ChartGenre>{{"6014", "Games", "https://g"}}));
    EXPECT_EQ(apps[1].releaseDate, std::nullopt);

    // The limit is clamped to 1 through 100 before it enters the path: 0 is sent as 1 and 250 as
    // 100. These calls are requests 1 and 2, because the log still holds the first one.
    client.topApps(ChartKind::topGrossing, "gb", 0, std::nullopt);
    client.topApps(ChartKind::topFree, "gb", 250, std::nullopt);
    EXPECT_EQ(standIn.server.requests().at(1).path, "/api/v2/gb/apps/top-grossing/1/apps.json");
    EXPECT_EQ(standIn.server.requests().at(2).path, "/api/v2/gb/apps/top-free/100/apps.json");
}

TEST_F(AppleChartsClientTest, AGenreReadsTheLegacyFeedWithItsId) {
    standIn.server.on("GET", "*", ok(legacyFeed(JSON::array())));
    // An empty entry list is a valid, empty chart and not an error.
    EXPECT_TRUE(client.topApps(ChartKind::topGrossing, "GB", 100, AppStoreGenre::games).empty());
    // `AppStoreGenre::all` is a genre like the others and selects the older feed with id 36; only
    // `std::nullopt` leads to the marketing feed. The limit -3 is raised to 1.
    client.topApps(ChartKind::topFree, "us", -3, AppStoreGenre::all);
    client.topApps(ChartKind::topPaid, "us", 10, AppStoreGenre::books);
    EXPECT_EQ(standIn.server.requests().at(0).path,
              "/gb/rss/topgrossingapplications/limit=100/genre=6014/json");
    EXPECT_EQ(standIn.server.requests().at(1).path, "/us/rss/topfreeapplications/limit=1/genre=36/json");
    EXPECT_EQ(standIn.server.requests().at(2).path, "/us/rss/toppaidapplications/limit=10/genre=6018/json");
}

TEST_F(AppleChartsClientTest, LegacyEntriesMapToChartApps) {
    auto first = legacyEntry("11", JSON::array({image("53"), image("100")}));
    first["category"] = {{"attributes", {{"im:id", "6014"}, {"label", "Games"}, {"scheme", "x"}}}};
    // The date must come from the `attributes` label. The outer label holds different text, so
    // reading the wrong one fails the comparison below.
    first["im:releaseDate"] = {{"label", "ignored"}, {"attributes", {{"label", "January 2, 2026"}}}};
    standIn.server.on("GET", "/us/rss/*",
                      ok(legacyFeed(JSON::array({first, legacyEntry("22", JSON::array())}))));

    const auto apps = client.topApps(ChartKind::topFree, "us", 2, AppStoreGenre::games);
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0], (ChartApp{"11",
                                 "App 11",
                                 "Maker",
                                 {{"6014", "Games", std::nullopt}},
                                 "January 2, 2026",
                                 "https://apps/11",
                                 "https://img/100",
                                 1}));
    // Without a category the genre list is empty, and without images the artwork is absent;
    // neither makes the entry fail.
    EXPECT_EQ(apps[1],
              (ChartApp{"22", "App 22", "Maker", {}, std::nullopt, "https://apps/22", std::nullopt, 2}));
}

struct ArtworkCase {
    std::vector<std::string> heights;
    std::optional<std::string> chosen;
};

class ArtworkChoice : public ::testing::TestWithParam<ArtworkCase> {};

TEST_P(ArtworkChoice, PrefersHeightOneHundredElseTheLastImage) {
    std::vector<std::pair<std::string, std::string>> images;
    // The position is added to each address so that images of equal height can be told apart: the
    // second of two "100" images is "100#1".
    for (std::size_t i = 0; i < GetParam().heights.size(); ++i)
        images.emplace_back(GetParam().heights[i], GetParam().heights[i] + "#" + std::to_string(i));
    EXPECT_EQ(AppleChartsClient::chooseArtwork(images), GetParam().chosen);
}

// Heights are compared as text, so "100.0" is no match and the last image, "53#1", is taken. Of
// two matches the first wins, giving "100#0". No images means no artwork.
INSTANTIATE_TEST_SUITE_P(Cases, ArtworkChoice,
                         ::testing::Values(ArtworkCase{{"53", "75", "100"}, "100#2"},
                                           ArtworkCase{{"53", "75"}, "75#1"},
                                           ArtworkCase{{"100", "100"}, "100#0"},
                                           ArtworkCase{{"100.0", "53"}, "53#1"},
                                           ArtworkCase{{}, std::nullopt}));

TEST_F(AppleChartsClientTest, MalformedFeedsFailWholeWithTheirPrefix) {
    struct Case {
        std::string path;
        std::string body;
        // Has to agree with `path`, since the genre decides which feed the client asks for.
        std::optional<AppStoreGenre> genre;
        std::string prefix;
    };
    // Placed second, behind a good entry, to show that one bad entry discards the whole chart.
    auto noArtist = legacyEntry("1", JSON::array());
    noArtist.erase("im:artist");
    // This image has a label but no attributes, so its height cannot be read. That fails the feed,
    // unlike an empty image list, which is accepted.
    auto imageWithoutAttributes = legacyEntry("2", JSON::array({JSON{{"label", "x"}}}));
    const std::vector<Case> cases{
        {"/us/rss/*", R"({"feed":{}})", AppStoreGenre::all, "Legacy chart decode: "},
        {"/us/rss/*", legacyFeed(JSON::array({legacyEntry("0", JSON::array()), noArtist})),
         AppStoreGenre::all, "Legacy chart decode: "},
        {"/us/rss/*", legacyFeed(JSON::array({imageWithoutAttributes})), AppStoreGenre::all,
         "Legacy chart decode: "},
        {"/api/v2/*", R"({"feed":{"results":[{"id":"1","name":"A","genres":[]}]}})", std::nullopt,
         "JSON decode: "},
        {"/api/v2/*", "[]", std::nullopt, "JSON decode: "},
    };
    for (const auto& c : cases) {
        // Several cases use the same path, so the loop relies on a later registration taking the
        // place of the earlier one.
        standIn.server.on("GET", c.path, ok(c.body));
        const auto error = errorOf<ASOError>([&] { client.topApps(ChartKind::topFree, "us", 5, c.genre); });
        // Stops the test here if nothing was thrown, because the next checks dereference `error`.
        ASSERT_TRUE(error) << c.body;
        EXPECT_EQ(error->kind(), ASOError::Kind::parseFailure);
        // `rfind` from position 0 can match only at the start, which makes this a prefix test. The
        // rest of the message is left open.
        EXPECT_EQ(error->text().rfind(c.prefix, 0), 0u) << error->text();
    }
}

TEST_F(AppleChartsClientTest, StatusesAndTransportFailures) {
    // The body is a good feed, so the status alone causes the failure: a 201 is refused before its
    // content counts.
    standIn.server.on("GET", "*", testing::ScriptedAnswer{201, {}, kMarketingFeed, "application/json"});
    EXPECT_EQ(errorOf<ASOError>([&] { client.topApps(ChartKind::topFree, "us", 5, std::nullopt); }),
              ASOError::httpError(201));
    standIn.server.on("GET", "*", testing::status(404));
    EXPECT_EQ(errorOf<ASOError>([&] { client.topApps(ChartKind::topFree, "us", 5, AppStoreGenre::games); }),
              ASOError::httpError(404));

    AppleChartsClient unreachable(standIn.http, testing::closedBase(), testing::closedBase());
    // Only the kind is compared, since the message of a failed connection can depend on the
    // system.
    EXPECT_EQ(
        errorOf<ASOError>([&] { unreachable.topApps(ChartKind::topFree, "us", 5, std::nullopt); })->kind(),
        ASOError::Kind::networkFailure);
}

TEST_F(AppleChartsClientTest, ACountryIsOnePathSegment) {
    standIn.server.on("GET", "*", ok(kMarketingFeed));
    client.topApps(ChartKind::topFree, "../x", 5, std::nullopt);
    // The slash is percent-encoded, so the country cannot add a segment to the path. The recorded
    // path is the undecoded one, which is what makes the encoding visible.
    EXPECT_EQ(standIn.server.requests().at(0).path, "/api/v2/..%2Fx/apps/top-free/5/apps.json");
}

}  // namespace
}  // namespace vantrel
