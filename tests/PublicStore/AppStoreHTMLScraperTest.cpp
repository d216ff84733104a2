/*
 * Feeds HTML to the App Store scraper and checks which fields it extracts, then lets it fetch
 * pages from a local server. Parsing has two independent parts: a JSON block in a script tag with
 * a fixed id and type gives rating, count, category and operating system, and a paragraph gives
 * the subtitle. Missing or malformed parts leave their fields absent instead of failing the page.
 * Fetching wraps the parser and turns bad statuses, undecodable bodies and transport failures into
 * ASOError. The helpers page() and block() build the input, and tables hold the variants.
 */
#include "Core/PublicStore/AppStoreHTMLScraper.hpp"

#include <gtest/gtest.h>

#include "Core/Client/ASCError.hpp"
#include "tests/PublicStore/PublicStoreTesting.hpp"

namespace vantrel {
namespace {

using testing::errorOf;

// The script goes into the head and the subtitle into the body. Tests that leave out the second
// argument therefore expect "Notes & Lists", whatever the script contains.
std::string page(const std::string& script,
                 const std::string& subtitle = R"(<p class="subtitle">Notes &amp; Lists</p>)") {
    return "<!DOCTYPE html><html><head><title>x</title>" + script + "</head><body><h1>App</h1>" + subtitle +
           "</body></html>";
}

std::string block(const std::string& json) {
    return R"(<script id="software-application" type="application/ld+json">)" + json + "</script>";
}

// Holds one value for each field read from the block. Finding the category "Productivity" is how
// later tests tell that the block was used.
constexpr const char* kApplication =
    R"({"@type":"SoftwareApplication","applicationCategory":"Productivity","operatingSystem":"iOS 17.0",
        "aggregateRating":{"@type":"AggregateRating","ratingValue":4.6,"reviewCount":1200}})";

TEST(AppStoreHTMLScraperParse, ReadsTheStructuredDataAndTheSubtitle) {
    const auto data = AppStoreHTMLScraper::parse(page(block(kApplication)), "42");
    // The id comes from the argument of parse(), as the page does not contain it.
    EXPECT_EQ(data, (AppStorePageData{"42", "Notes & Lists", 4.6, 1200, "Productivity", "iOS 17.0"}));
}

struct BlockCase {
    std::string script;
    // Also false where the tag matches but its content yields no category: broken JSON, an array
    // at the top level, or a category that is not a text.
    bool found;
};

class StructuredDataBlock : public ::testing::TestWithParam<BlockCase> {};

TEST_P(StructuredDataBlock, IsFoundWithIdAndTypeInEitherOrder) {
    const auto data = AppStoreHTMLScraper::parse(page(GetParam().script), "1");
    EXPECT_EQ(data.category.has_value(), GetParam().found) << GetParam().script;
    EXPECT_EQ(data.subtitle, "Notes & Lists");  // the subtitle does not depend on the block
}

// The id may stand with or without double quotes, and other attributes may lie between it and the
// type, but a type in single quotes is not recognised. A block without its closing script tag is
// not found either, even if its JSON is complete.
INSTANTIATE_TEST_SUITE_P(
    Cases, StructuredDataBlock,
    ::testing::Values(
        BlockCase{block(kApplication), true},
        BlockCase{std::string(R"(<script type="application/ld+json" nonce="n" id="software-application">)") +
                      kApplication + "</script>",
                  true},
        BlockCase{std::string(R"(<script id=software-application type="application/ld+json">)") +
                      kApplication + "</script>",
                  true},
        BlockCase{std::string(R"(<script id="software-application" type='application/ld+json'>)") +
                      kApplication + "</script>",
                  false},
        BlockCase{
            std::string(R"(<script id="other" type="application/ld+json">)") + kApplication + "</script>",
            false},
        // A word character before "id=" is no attribute; a later id of the tag still counts.
        BlockCase{std::string(R"(<script dataid="software-application" type="application/ld+json">)") +
                      kApplication + "</script>",
                  false},
        BlockCase{std::string(R"(<script xid=x id="software-application" type="application/ld+json">)") +
                      kApplication + "</script>",
                  true},
        // The type must follow the id in the first order, precede it in the second.
        BlockCase{std::string(R"(<script type="application/ld+json" id=software-application>)") +
                      kApplication + "</script>",
                  true},
        // A failed script tag does not hide the next one.
        BlockCase{std::string(R"(<script id="software-application"><script id="software-application" )") +
                      R"(type="application/ld+json">)" + kApplication + "</script>",
                  true},
        BlockCase{
            std::string(R"(<script id="software-application" type="application/ld+json">)") + kApplication,
            false},
        BlockCase{block("{not json"), false}, BlockCase{block("[1,2]"), false},
        BlockCase{block(R"({"applicationCategory":["Games"]})"), false}));

// The two expectations are separate because a bad rating must not discard a good count, or the
// reverse.
struct RatingCase {
    std::string ratingJSON;
    std::optional<double> rating;
    std::optional<std::int64_t> count;
};

class AggregateRating : public ::testing::TestWithParam<RatingCase> {};

TEST_P(AggregateRating, AcceptsNumbersAndWholeNumericTexts) {
    // The JSON is spliced in as the whole aggregateRating value, so a case may also pass something
    // other than an object, as the last one does.
    const auto data =
        AppStoreHTMLScraper::parse(page(block(R"({"aggregateRating":)" + GetParam().ratingJSON + "}")), "1");
    EXPECT_EQ(data.aggregateRating, GetParam().rating) << GetParam().ratingJSON;
    EXPECT_EQ(data.aggregateRatingCount, GetParam().count) << GetParam().ratingJSON;
}

// A text counts only if all of it is a number: "+7" gives 7, but "1,200" gives nothing. A count of
// 12.5 is dropped, not rounded, and the twenty-digit count exceeds the 64-bit range. The key
// ratingCount is not read in place of reviewCount.
INSTANTIATE_TEST_SUITE_P(
    Cases, AggregateRating,
    ::testing::Values(RatingCase{R"({"ratingValue":4.6,"reviewCount":1200})", 4.6, 1200},
                      RatingCase{R"({"ratingValue":4,"reviewCount":"1200"})", 4.0, 1200},
                      RatingCase{R"({"ratingValue":"4.6","reviewCount":"+7"})", 4.6, 7},
                      RatingCase{R"({"ratingValue":"n/a","reviewCount":"1,200"})", std::nullopt,
                                 std::nullopt},
                      RatingCase{R"({"ratingValue":null,"ratingCount":5})", std::nullopt, std::nullopt},
                      RatingCase{R"({"ratingValue":[4],"reviewCount":12.5})", std::nullopt, std::nullopt},
                      RatingCase{R"({"reviewCount":"99999999999999999999"})", std::nullopt, std::nullopt},
                      RatingCase{R"("4.5")", std::nullopt, std::nullopt}));

struct SubtitleCase {
    std::string html;
    std::optional<std::string> subtitle;
};

class Subtitle : public ::testing::TestWithParam<SubtitleCase> {};

TEST_P(Subtitle, DecodesEntitiesAndTrims) {
    // The page has no script block here, so the subtitle must be found without one.
    EXPECT_EQ(AppStoreHTMLScraper::parse(page("", GetParam().html), "1").subtitle, GetParam().subtitle)
        << GetParam().html;
}

// &amp; is decoded before &lt; and &gt;, so doubly escaped text comes out as <b>. References that
// name no character stay as written: 55296 is 0xD800, a surrogate, and 99999999999 lies beyond
// U+10FFFF. Text that is blank after decoding, including a lone &nbsp;, counts as no subtitle.
// Further class names are accepted, but another attribute after the class, a nested tag or a
// capital S in the class prevents a match.
INSTANTIATE_TEST_SUITE_P(
    Cases, Subtitle,
    ::testing::Values(
        SubtitleCase{R"(<p class="subtitle">Notes &amp; Lists</p>)", "Notes & Lists"},
        SubtitleCase{R"(<p class="subtitle subtitle--big">Don&#8217;t wait</p>)", "Don\u2019t wait"},
        SubtitleCase{R"(<p class="subtitle">Don&#x2019;t wait</p>)", "Don\u2019t wait"},
        SubtitleCase{R"(<p class="subtitle">&amp;lt;b&amp;gt;</p>)", "<b>"},
        SubtitleCase{R"(<p class="subtitle">&#55296; &#99999999999;</p>)", "&#55296; &#99999999999;"},
        SubtitleCase{R"(<p class="subtitle">  &hellip;&mdash;&ldquo;x&rdquo;&nbsp;</p>)",
                     "\u2026\u2014\u201Cx\u201D"},
        SubtitleCase{R"(<p class="subtitle">&#x1F600;&#65;</p>)", "\U0001F600A"},
        SubtitleCase{"<p class=\"subtitle\">  \n </p>", std::nullopt},
        SubtitleCase{R"(<p class="subtitle">&nbsp;</p>)", std::nullopt},
        SubtitleCase{R"(<p class="subtitle" data-x="1">Text</p>)", std::nullopt},
        SubtitleCase{R"(<p class="subtitle"><b>Text</b></p>)", std::nullopt},
        SubtitleCase{R"(<p class="Subtitle">Text</p>)", std::nullopt}));

TEST(AppStoreHTMLScraperParse, FindsTheBlockInAFiveMegabytePage) {
    std::string filler;
    filler.reserve(5'000'000);
    // Each half reaches at least 2.5 million bytes, so the two together with the long script pass
    // the 5 million asserted below.
    while (filler.size() < 2'500'000)
        filler += "<div class=\"row\"><script>var x = '<b>';</script><span>word word</span></div>\n";
    // A long script of another type, followed by more rows: the search has to get past all of
    // these script tags to the one block at the end of the head.
    const std::string script = "<script type=\"text/javascript\">" + std::string(50'000, 'a') + "</script>";
    const auto html = page(filler + script + filler + block(kApplication));
    ASSERT_GT(html.size(), 5'000'000u);
    const auto data = AppStoreHTMLScraper::parse(html, "9");
    EXPECT_EQ(data.category, "Productivity");
    EXPECT_EQ(data.subtitle, "Notes & Lists");
}

// Pages that made the old patterns backtrack for minutes: each parses in one pass and finds nothing.
TEST(AppStoreHTMLScraperParse, HostilePagesFindNoBlockWithoutBacktracking) {
    std::string unclosedTags;
    std::string unclosedBlocks;
    for (int i = 0; i < 4000; ++i) {
        // These tags never reach a closing bracket, while the blocks in the other string open
        // completely but never meet a closing script tag. Both give 4000 places where a match can
        // begin and none where it can end.
        unclosedTags += "<script id=software-application ";
        unclosedBlocks += R"(<script id="software-application" type="application/ld+json">{)";
    }
    for (const auto& html : {unclosedTags, unclosedBlocks}) {
        const auto data = AppStoreHTMLScraper::parse(html, "1");
        EXPECT_EQ(data.category, std::nullopt);
        EXPECT_EQ(data.subtitle, std::nullopt);
    }
}

class AppStoreHTMLScraperFetch : public ::testing::Test {
protected:
    testing::PublicStoreStandIn standIn;
    // Takes its client and address from standIn, which must therefore stay declared first.
    AppStoreHTMLScraper scraper{standIn.http, "Browser/1", standIn.base()};
};

TEST_F(AppStoreHTMLScraperFetch, RequestsTheCountrysProductPage) {
    standIn.server.on("GET", "/us/app/id123", testing::ok(page(block(kApplication)), "text/html"));
    // The country is passed in capitals, but the request must use the lower-case path the server
    // answers.
    EXPECT_EQ(scraper.fetchPage("123", "US").aggregateRatingCount, 1200);
    const auto request = standIn.server.requests().at(0);
    EXPECT_EQ(request.path, "/us/app/id123");
    EXPECT_EQ(headerValue(request.headers, "User-Agent"), "Browser/1");
    EXPECT_EQ(headerValue(request.headers, "Accept"), "text/html,*/*");

    standIn.server.on("GET", "*", testing::ok(page("")));
    // Slashes in the id are encoded as %2F, so "1/../2" stays a single path segment and cannot
    // lead to another page.
    scraper.fetchPage("1/../2", "us");
    EXPECT_EQ(standIn.server.requests().at(1).path, "/us/app/id1%2F..%2F2");
}

TEST_F(AppStoreHTMLScraperFetch, StatusesAndBodiesThatFail) {
    standIn.server.on("GET", "*", testing::status(404));
    // A 404 gets its own error carrying the app id, while other statuses are reported by number.
    EXPECT_EQ(errorOf<ASOError>([&] { scraper.fetchPage("123", "us"); }), ASOError::appNotFound("123"));
    // 204 is a success code in HTTP, but it brings no page, so it is treated as an error like 500.
    for (int code : {500, 204}) {
        standIn.server.on("GET", "*", testing::ScriptedAnswer{code, {}, "", "text/html"});
        EXPECT_EQ(errorOf<ASOError>([&] { scraper.fetchPage("123", "us"); }), ASOError::httpError(code));
    }
    // The bytes FF and FE never occur in UTF-8. The surrounding markup is well formed and the
    // status is good, yet the whole response is rejected before anything is extracted.
    standIn.server.on("GET", "*", testing::ok("<p class=\"subtitle\">\xff\xfe</p>", "text/html"));
    EXPECT_EQ(errorOf<ASOError>([&] { scraper.fetchPage("123", "us"); }),
              ASOError::parseFailure("HTML response not UTF-8"));

    // Nothing answers at this address, so the transport itself fails. Only the kind is compared,
    // which leaves the message open.
    AppStoreHTMLScraper unreachable(standIn.http, "x", testing::closedBase());
    EXPECT_EQ(errorOf<ASOError>([&] { unreachable.fetchPage("1", "us"); })->kind(),
              ASOError::Kind::networkFailure);
}

}  // namespace
}  // namespace vantrel
