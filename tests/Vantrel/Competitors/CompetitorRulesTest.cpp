// The competitor views' pure rules: order, counts, banners, row and table texts, storefronts, cuts,
// counters and the screenshots a card may load.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <unicode/locid.h>

#include "Vantrel/Competitors/CompetitorRules.hpp"
#include "tests/support/ScopedEnvironment.hpp"

namespace vantrel::app {
namespace {

using namespace std::chrono;
namespace c = competitors;

// A fixed instant passed to the rules, so that relative texts such as "yesterday" don't depend on
// the day of the run.
const TimePoint now = TimePoint(seconds(1'765'962'000));  // 2025-12-17 09:00 UTC

// Without a capture time, latest stays unset, which is how the rules recognise a competitor that
// was never refreshed.
CompetitorEntry entry(const std::string& id, TimePoint created, std::optional<TimePoint> captured = {}) {
    CompetitorEntry e;
    e.competitor.id = id;
    e.competitor.createdAt = created;
    if (captured) {
        e.latest = CompetitorSnapshot{};
        e.latest->capturedAt = *captured;
    }
    return e;
}

std::vector<std::string> ids(const std::vector<CompetitorEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.competitor.id);
    return out;
}

TEST(CompetitorRules, NeverRefreshedComeFirstNewestAddedFirstThenNewestCapture) {
    const auto list =
        c::ordered({entry("old-refreshed", now - days(9), now - days(3)), entry("old-new", now - days(8)),
                    entry("new-refreshed", now - days(7), now), entry("new-new", now - days(1))});
    // The two groups sort by different dates: new-new (added 1 day ago) comes before old-new (8
    // days), then new-refreshed (captured now) before old-refreshed (3 days ago). The dates added
    // play no part in the second group.
    EXPECT_EQ(ids(list), (std::vector<std::string>{"new-new", "old-new", "new-refreshed", "old-refreshed"}));
    // The stacked view: newest capture first, never refreshed last, ties keep their order.
    const auto stacked = c::newestCaptureFirst({entry("never", now), entry("a", now, now - days(1)),
                                                entry("b", now, now - days(1)), entry("c", now, now)});
    // a and b share a capture time and keep their input order, so the sort has to be stable.
    // "never" comes last although it was added as recently as the others.
    EXPECT_EQ(ids(stacked), (std::vector<std::string>{"c", "a", "b", "never"}));
}

TEST(CompetitorRules, CountLineAndBannerTexts) {
    EXPECT_EQ(c::countLine(0), "Track competing apps to compare titles, subtitles, and ratings.");
    EXPECT_EQ(c::countLine(1), "1 competitor tracked");
    // This count has no thousands separator, unlike the rating counts below.
    EXPECT_EQ(c::countLine(1000), "1000 competitors tracked");
    EXPECT_EQ(c::bannerText(RefreshState::finished(2, 1)), "Refreshed 2, 1 failed.");
    // One failure is enough for the warning look, even when other refreshes succeeded.
    EXPECT_TRUE(c::bannerWarns(RefreshState::finished(2, 1)));
    EXPECT_EQ(c::bannerText(RefreshState::finished(1, 0)), "Refreshed 1 competitor.");
    EXPECT_EQ(c::bannerText(RefreshState::finished(2, 0)), "Refreshed 2 competitors.");
    // Only exactly 1 takes the singular; 0 reads as a plural.
    EXPECT_EQ(c::bannerText(RefreshState::finished(0, 0)), "Refreshed 0 competitors.");
    EXPECT_FALSE(c::bannerWarns(RefreshState::finished(2, 0)));
    EXPECT_EQ(c::progressText(RefreshState::running(1, 3, "Beta")), "1/3 \u00B7 Beta");
}

// Counts after "×" follow the locale; these cases read as in US English.
class CompetitorRatingTexts : public ::testing::Test {
protected:
    // ICU's default locale belongs to the whole process, so the destructor has to put it back or
    // later tests would format numbers differently.
    CompetitorRatingTexts() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
    }
    ~CompetitorRatingTexts() override {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(previous_, status);
    }
    // Its initialiser runs before the constructor's body, so it holds the locale from before the
    // change to en_US.
    icu::Locale previous_ = icu::Locale::getDefault();
};

TEST_F(CompetitorRatingTexts, RowRatingPrefersTheAggregateCountEvenWhenItIsZero) {
    CompetitorSnapshot snapshot;
    snapshot.averageRating = 4.56;
    snapshot.aggregateRatingCount = 1234;
    EXPECT_EQ(c::rowRatingText(snapshot), "4.6\u2605 \u00D7 1,234");
    // An aggregate count of 0 is still a value: it wins over the 50, and a count of 0 is then left
    // out of the text. Only an unset aggregate falls back to ratingCount, as the next case shows.
    snapshot.aggregateRatingCount = 0;
    snapshot.ratingCount = 50;
    EXPECT_EQ(c::rowRatingText(snapshot), "4.6\u2605");
    snapshot.aggregateRatingCount.reset();
    EXPECT_EQ(c::rowRatingText(snapshot), "4.6\u2605 \u00D7 50");
    // A zero average means no rating in a row, so the count of 50 isn't shown either.
    snapshot.averageRating = 0;
    EXPECT_EQ(c::rowRatingText(snapshot), "\u2014");
    EXPECT_EQ(c::rowRatingText(std::nullopt), "\u2014");
    EXPECT_EQ(c::ratingText(std::nan(""), 10), "\u2014");
    EXPECT_EQ(c::ratingSummary(4.46, 12345), "4.5 \u00D7 12,345");
    EXPECT_EQ(c::ratingSummary(4.46, 0), "4.5");
}

// 1e308 was written out in full, 317 digits that widened the comparison past the window.
TEST_F(CompetitorRatingTexts, AFigureNoStoreRatingCanHaveReadsAsADash) {
    // One rating and its text from three functions: the bare figure, the summary without a star
    // and the row text with one.
    struct Case {
        double rating;
        const char* figure;
        const char* summary;
        const char* text;
    };
    const char* dash = "\u2014";
    // The range is checked before rounding: 5.04 would print as 5.0 but is above 5 and gives a
    // dash. 0.0 is in range, so the figure and summary print it; only the row text treats it as
    // unrated.
    const Case cases[] = {
        {5.0, "5.0", "5.0 \u00D7 12", "5.0\u2605 \u00D7 12"},
        {0.0, "0.0", "0.0 \u00D7 12", dash},
        {5.04, dash, dash, dash},
        {1e308, dash, dash, dash},
        {-0.5, dash, dash, dash},
        {std::numeric_limits<double>::infinity(), dash, dash, dash},
        {std::nan(""), dash, dash, dash},
    };
    for (const auto& [rating, figure, summary, text] : cases) {
        // Names the failing rating, since the checks in the loop look the same for every row.
        SCOPED_TRACE(rating);
        EXPECT_EQ(c::ratingFigure(rating), figure);
        EXPECT_EQ(c::ratingSummary(rating, 12), summary);
        EXPECT_EQ(c::ratingText(rating, 12), text);
    }
}

TEST(CompetitorRules, RowDatesAndSecondLine) {
    CompetitorSnapshot snapshot;
    snapshot.capturedAt = now - hours(30);
    // The capture time is no substitute for a missing update date; each has its own text.
    EXPECT_EQ(c::lastUpdateText(snapshot, now), "\u2014");
    // 26 hours before now, and on the previous day. The same moment with fractional seconds has to
    // parse too.
    snapshot.lastUpdateDate = "2025-12-16T07:00:00Z";
    EXPECT_EQ(c::lastUpdateText(snapshot, now), "yesterday");
    snapshot.lastUpdateDate = "2025-12-16T07:00:00.123Z";
    EXPECT_EQ(c::lastUpdateText(snapshot, now), "yesterday");
    // Text that can't be parsed as a date is shown unchanged rather than hidden.
    snapshot.lastUpdateDate = "May 1";
    EXPECT_EQ(c::lastUpdateText(snapshot, now), "May 1");
    EXPECT_EQ(c::captureText(snapshot, now), "yesterday");
    EXPECT_EQ(c::captureText(std::nullopt, now), "never");

    snapshot.subtitle = "Plan your day";
    // A subtitle wins over the failure flag; the note appears only when there is no subtitle, and
    // with neither there is no second line at all.
    snapshot.htmlFetchFailed = true;
    EXPECT_EQ(c::rowSecondLine(snapshot), "Plan your day");
    snapshot.subtitle = "";
    EXPECT_EQ(c::rowSecondLine(snapshot), c::scrapeFailedNote);
    snapshot.htmlFetchFailed = false;
    EXPECT_EQ(c::rowSecondLine(snapshot), std::nullopt);
}

TEST(CompetitorRules, Storefronts) {
    // A two-part locale gives its region in lower case. A bare language, an empty text and the
    // three-part zh-Hans-CN all give us.
    const std::pair<std::string, std::string> defaults[] = {
        {"en-US", "us"}, {"pt-BR", "br"}, {"en", "us"}, {"zh-Hans-CN", "us"}, {"", "us"}};
    for (const auto& [locale, country] : defaults)
        EXPECT_EQ(c::defaultCountry(locale), country) << locale;
    // Differs from defaultCountry() in two ways: the region's case is kept (US, BR), and a bare
    // "de" is taken as the country itself. Hans is a script, not a country, so zh-Hans gives us.
    const std::pair<std::string, std::string> ours[] = {
        {"en-US", "US"}, {"de", "de"}, {"zh-Hans", "us"}, {"", "us"}, {"pt-BR", "BR"}};
    for (const auto& [locale, country] : ours)
        EXPECT_EQ(c::ourCountry(locale), country) << locale;
}

TEST(CompetitorRules, PriceAndTableDate) {
    EXPECT_EQ(c::priceText(0, "USD"), "Free");
    // A price without a currency gives a dash, even when it is 0; "Free" needs both.
    EXPECT_EQ(c::priceText(0, std::nullopt), "\u2014");
    EXPECT_EQ(c::priceText(std::nullopt, "USD"), "\u2014");
    // A whole price keeps one decimal, while 2.99 keeps its two.
    EXPECT_EQ(c::priceText(5, "USD"), "5.0 USD");
    EXPECT_EQ(c::priceText(2.99, "EUR"), "2.99 EUR");
    EXPECT_EQ(c::tableDateText("2024-03-05"), "2024-03-05");
    EXPECT_EQ(c::tableDateText("not a date"), "not a date");
    // Only a full timestamp is reformatted. The exact text isn't fixed here, just that it changes
    // and that fractional seconds make no difference to it.
    EXPECT_NE(c::tableDateText("2024-03-05T10:00:00Z"), "2024-03-05T10:00:00Z");
    EXPECT_EQ(c::tableDateText("2024-03-05T10:00:00.123Z"), c::tableDateText("2024-03-05T10:00:00Z"));
}

TEST(CompetitorRules, DescriptionCutsCountUserPerceivedCharacters) {
    // Three emoji joined by zero-width joiners: many bytes and five code points, but one character
    // to a reader. A cut counted in bytes or code points would shorten the text too early or split
    // the family.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // one character
    const std::string accented = "e\u0301";                                   // one character
    for (const std::size_t length : {120u, 170u, 200u}) {
        // The family, the accented e and the newline count as 3, so length - 3 letters bring the
        // text to the limit exactly: for 120 that is 3 + 117. A text at the limit stays whole, and
        // one more letter is replaced by the ellipsis.
        const std::string exact = family + accented + "\n" + std::string(length - 3, 'a');
        EXPECT_EQ(c::descriptionPrefix(exact, length), exact);
        EXPECT_EQ(c::descriptionPrefix(exact + "b", length), exact + "\u2026");
    }
    EXPECT_EQ(c::descriptionPrefix("", 170), "");
}

TEST(CompetitorRules, CounterTonesAroundTheLimit) {
    EXPECT_EQ(c::countTone(26, 30), CountTone::under);
    // With a limit of 30 the near tone starts at 27 and includes the limit itself; only going past
    // it counts as over.
    EXPECT_EQ(c::countTone(27, 30), CountTone::near);
    EXPECT_EQ(c::countTone(30, 30), CountTone::near);
    EXPECT_EQ(c::countTone(31, 30), CountTone::over);
}

TEST(CompetitorRules, TrackedOnlyInTheSameStorefrontAndTheEndCellsPrecedence) {
    TrackedCompetitor gb("1", "42", "gb", "Rival", "", now, "app");
    // The same App Store id in another storefront is a different competitor. The storefront is
    // compared without regard to case, so GB matches gb.
    EXPECT_FALSE(c::isTracked({gb}, "42", "us"));
    EXPECT_TRUE(c::isTracked({gb}, "42", "GB"));
    EXPECT_FALSE(c::isTracked({gb}, "43", "gb"));
    // Being tracked outranks a track in progress, so a row that is already saved never falls back
    // to the spinner.
    EXPECT_EQ(c::endCell(true, true), c::EndCell::tracked);
    EXPECT_EQ(c::endCell(false, true), c::EndCell::spinner);
    EXPECT_EQ(c::endCell(false, false), c::EndCell::trackButton);
}

TEST(CompetitorRules, ProductLinkKeepsTheIdInItsOwnSegment) {
    EXPECT_EQ(c::productLink("https://apps.example", "US", "123"), "https://apps.example/US/app/id123");
    EXPECT_EQ(c::productLink("https://apps.example", "us", ""), "https://apps.example/us/app/id");
    // Slashes and the question mark in the id are percent-encoded, so it can't climb to another
    // path or start a query. The dots stay as they are, which is harmless without a slash beside
    // them.
    EXPECT_EQ(c::productLink("https://apps.example", "us", "1/../x?y"),
              "https://apps.example/us/app/id1%2F..%2Fx%3Fy");
}

TEST(CompetitorRules, ScreenshotChoice) {
    // Pins the variable for this test, so the choice doesn't depend on the environment it runs in.
    const vantrel::testing::ScopedEnvironment loopback("VANTREL_ALLOW_LOOPBACK_HTTP", "0");
    const std::vector<std::string> lookup = {"https://cdn.example/1.png", "http://cdn.example/2.png",
                                             "file:///etc/passwd", "not a url"};
    // Plain http, a file address and text that is no URL are all dropped; only https remains.
    EXPECT_EQ(c::loadableScreenshots(lookup), (std::vector<std::string>{"https://cdn.example/1.png"}));
    // A local path isn't put through the https filter, and any local screenshot replaces the
    // store's list instead of adding to it.
    EXPECT_EQ(c::ourScreenshots({"/home/me/shot.png"}, lookup),
              (std::vector<std::string>{"/home/me/shot.png"}));
    EXPECT_EQ(c::ourScreenshots({}, lookup), (std::vector<std::string>{"https://cdn.example/1.png"}));
    EXPECT_TRUE(c::ourScreenshots({}, std::nullopt).empty());
    // Ten screenshots fit without an extra tile; from the eleventh on the tile shows how many are
    // left over, 11 - 10 = 1.
    EXPECT_EQ(c::overflowTileText(10), "");
    EXPECT_EQ(c::overflowTileText(11), "+1");
}

}  // namespace
}  // namespace vantrel::app
