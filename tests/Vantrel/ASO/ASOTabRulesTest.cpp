// The ASO tab's pure rules: storefronts, counts, order, summaries, row texts, health, the add and
// discover rules, and a keyword's history.
#include <chrono>

#include <gtest/gtest.h>

#include "Vantrel/ASO/ASOHealthTexts.hpp"
#include "Vantrel/ASO/ASOTabRules.hpp"
#include "Vantrel/ASO/AddKeywordRules.hpp"
#include "Vantrel/ASO/DiscoverRules.hpp"
#include "Vantrel/ASO/KeywordHistory.hpp"
#include "Vantrel/ASO/KeywordRowTexts.hpp"

namespace vantrel::app::aso {
namespace {

using namespace std::chrono;

// Calls the ASO tab's free functions with plain values and compares the texts, tones, orders and
// numbers they return, without opening a store or sending a request. Two builders supply the
// input: entry() makes a tracked keyword with an optional latest snapshot, and measured() makes
// one point of a history. Their times are offsets from this fixed instant, which is also passed in
// where a function needs the current time, so results do not depend on the clock. Many expected
// values sit right at a bound or a rounding step, so a small change in a rule shows up here.
const TimePoint now = TimePoint(seconds(1'800'000'000));

// Both durations are ages counted back from now, so a larger value means older. Without captured,
// latest stays empty, which stands for a keyword never refreshed. The default creation age is 30
// days.
KeywordEntry entry(const std::string& term, const std::string& country, std::optional<hours> captured,
                   hours created = hours(24 * 30)) {
    KeywordEntry made;
    made.keyword = TrackedKeyword(term + country, term, country, "", now - created, now - created, "app");
    if (captured) {
        KeywordSnapshot snapshot;
        snapshot.id = "s" + term + country;
        snapshot.capturedAt = now - *captured;
        made.latest = snapshot;
    }
    return made;
}

// A locale without a region, or with one that is no storefront such as "fr-xx", falls back to us.
// "zh-Hans-CN" also gives us here, while commonCountries starts with cn for the same locale, so
// the two cannot simply share one way of reading the region.
TEST(ASOTabRulesTest, TheDefaultStorefrontIsTheLocalesRegionWhenItIsAStorefront) {
    const std::pair<const char*, const char*> cases[] = {
        {"en-US", "us"}, {"de-DE", "de"}, {"pt-BR", "br"}, {"en", "us"},      {"zh-Hans-CN", "us"},
        {"en-", "us"},   {"-US", "us"},   {"", "us"},      {"zh-Hans", "us"}, {"fr-xx", "us"}};
    for (const auto& [locale, country] : cases)
        EXPECT_EQ(defaultCountry(locale), country) << locale;
}

TEST(ASOTabRulesTest, TheCountLineAndTheSummaries) {
    EXPECT_EQ(trackedCountLine(0), "Nothing tracked yet — add keywords you want to monitor.");
    EXPECT_EQ(trackedCountLine(1), "1 keyword tracked");
    EXPECT_EQ(trackedCountLine(5), "5 keywords tracked");
    // The arguments are refreshed, failed and already fresh, then optionally left stale. When the
    // first two are 0, the line speaks of the fresh ones alone.
    EXPECT_EQ(refreshSummary(0, 0, 3), "All 3 keywords already fresh — nothing to do.");
    EXPECT_EQ(refreshSummary(0, 0, 1), "All 1 keyword already fresh — nothing to do.");
    EXPECT_EQ(refreshSummary(1, 0, 0), "Refreshed 1 keyword.");
    EXPECT_EQ(refreshSummary(4, 0, 1), "Refreshed 4 keywords. 1 already fresh, skipped.");
    EXPECT_EQ(refreshSummary(2, 1, 3), "Refreshed 2, 1 failed. 3 already fresh, skipped.");
    EXPECT_EQ(refreshSummary(0, 2, 0), "Refreshed 0, 2 failed.");
    // The fourth argument adds the early-stop sentence; the call above with the same first three
    // numbers leaves it out.
    EXPECT_EQ(
        refreshSummary(0, 2, 0, 1),
        "Refreshed 0, 2 failed. Stopped early because the App Store could not be reached; 1 keyword left "
        "stale.");
    EXPECT_EQ(refreshProgressLine(57, 200, "journal"), "57/200 · refreshing journal");
    EXPECT_EQ(autoRefreshStartLine(1), "Auto-refreshing 1 stale keyword…");
    EXPECT_EQ(autoRefreshProgressLine(1, 1, "term"), "Auto-refresh 1/1 · term");
    EXPECT_EQ(csvFileName("photo-editor", false), "photo-editor-aso-latest.csv");
    EXPECT_EQ(csvFileName("photo-editor", true), "photo-editor-aso-history.csv");
}

// Groups go by their newest capture: editor (1 hour ago), then photo (24 hours ago), then the
// uncaptured terms by creation, new (2 hours) before old (900 hours). "Photo" and "photo" form one
// group, in which photo/de comes first although only Photo/us has a capture, so captures do not
// order rows inside a group.
TEST(ASOTabRulesTest, KeywordsGroupByTermNewestCaptureFirstThenNewestCreation) {
    const std::vector<KeywordEntry> entries = {
        entry("Photo", "us", hours(24)), entry("photo", "de", std::nullopt), entry("editor", "us", hours(1)),
        entry("old", "us", std::nullopt, hours(900)), entry("new", "us", std::nullopt, hours(2))};
    std::vector<std::string> order;
    // The result holds indices into entries, so it is valid only while that vector keeps its
    // order.
    for (const auto index : sortedKeywords(entries))
        order.push_back(entries[index].keyword.term + "/" + entries[index].keyword.country);
    EXPECT_EQ(order, (std::vector<std::string>{"editor/us", "photo/de", "Photo/us", "new/us", "old/us"}));
}

TEST(ASOTabRulesTest, RowTextsWithAndWithoutASnapshot) {
    EXPECT_EQ(popularityText(std::nullopt), emDash);
    EXPECT_EQ(rankText(std::nullopt), emDash);
    EXPECT_EQ(popularityHelp(std::nullopt), "Not yet refreshed");
    EXPECT_EQ(difficultyHelp(std::nullopt, "x"), "Refresh first to compute");
    EXPECT_EQ(lastRefreshedText(std::nullopt, now), "never");
    EXPECT_EQ(difficultyScore(std::nullopt, "x"), std::nullopt);

    KeywordSnapshot snapshot;
    snapshot.capturedAt = now;
    // Autocomplete ranks count from zero, so 0 of 8 reads "#1 of 8". ourRank below is shown
    // unchanged: 4 reads "#4".
    snapshot.autocompleteRank = 0;
    snapshot.autocompleteTotal = 8;
    snapshot.prefixUsed = "jo";
    snapshot.totalSearchResults = 200;
    EXPECT_EQ(popularityText(snapshot), "#1 of 8");
    EXPECT_EQ(popularityHelp(snapshot), "Found in autocomplete for prefix \"jo\"");
    // ourRank is still unset, so the text names how many results were searched instead of a place.
    EXPECT_EQ(rankText(snapshot), "not in top 200");
    EXPECT_FALSE(isRanked(snapshot));  // neutral, not the good tone of a place in the results
    EXPECT_EQ(rankHelp(snapshot), "Searched 200 total apps");
    // The rank is still 0 here; a missing total alone is enough to make the keyword off-chart.
    snapshot.autocompleteTotal.reset();
    EXPECT_EQ(popularityText(snapshot), "off-chart");
    snapshot.ourRank = 4;
    EXPECT_EQ(rankText(snapshot), "#4");
    EXPECT_TRUE(isRanked(snapshot));
    // Nothing searched and no authority: no difficulty, but a hint rank still gives an opportunity.
    snapshot.totalSearchResults = 0;
    EXPECT_EQ(difficultyScore(snapshot, "journal"), std::nullopt);
    EXPECT_TRUE(opportunityScore(snapshot, "journal").has_value());
    // The help text lists the parts even though the score itself is absent.
    EXPECT_EQ(difficultyHelp(snapshot, "journal"), "Authority 0 · Saturation 0 · Brevity 100");
}

// The second argument says whether a high score is good. If not, good ends below 33 and bad starts
// at 66. If so, the bounds mirror on 100: 68 is good as 32 would be, 67 is middling as 33 is, and
// 34 is bad as 66 is.
TEST(ASOTabRulesTest, ScoreTonesAtTheirBounds) {
    EXPECT_EQ(scoreTone(32.9, false), ScoreTone::good);
    // The tone follows the unrounded value: 32.9 is displayed as 33 but keeps the good tone that
    // 33 itself does not get.
    EXPECT_EQ(wholeNumber(32.9), "33");
    EXPECT_EQ(scoreTone(33, false), ScoreTone::middling);
    EXPECT_EQ(scoreTone(66, false), ScoreTone::bad);
    EXPECT_EQ(scoreTone(68, true), ScoreTone::good);
    EXPECT_EQ(scoreTone(67, true), ScoreTone::middling);
    EXPECT_EQ(scoreTone(34, true), ScoreTone::bad);
}

TEST(ASOTabRulesTest, TheHealthHeaderReadsTheScoreItsTilesAndFreshness) {
    // Only these three fields are set; the zeros expected in the other tiles and in the freshness
    // line come from the defaults.
    ASOHealthScore health;
    health.score = 32.6;
    health.visibility = 100;
    health.trackedCount = 10;
    EXPECT_EQ(healthScoreText(health), "33");
    EXPECT_EQ(healthTone(32.6), HealthTone::poor);
    // 65.9 would round to 66, yet it stays average, so the tone has to be chosen before rounding.
    EXPECT_EQ(healthTone(65.9), HealthTone::average);
    EXPECT_EQ(healthTone(66), HealthTone::good);
    const auto tiles = healthTiles(health);
    EXPECT_EQ(tiles[0].value, "0%");
    EXPECT_EQ(tiles[1].value, "100%");
    EXPECT_EQ(tiles[2].value, "0");
    EXPECT_EQ(tiles[2].help, "Mean opportunity score across fresh tracked keywords");
    EXPECT_EQ(freshnessLine(health), "0 of 10 fresh");
    EXPECT_STREQ(alertSymbol(RankVelocityDetector::Severity::neutral), "info.circle");
    EXPECT_EQ(alertTone(RankVelocityDetector::Severity::win), AlertTone::good);
}

TEST(ASOTabRulesTest, AddingIgnoresCasePerStorefrontAndBlanks) {
    // The locale's region comes first, followed by us, gb, au and ca without repeats: en-US gives
    // four entries, de-DE five.
    EXPECT_EQ(commonCountries("en-US"), (std::vector<std::string>{"us", "gb", "au", "ca"}));
    EXPECT_EQ(commonCountries("de-DE"), (std::vector<std::string>{"de", "us", "gb", "au", "ca"}));
    EXPECT_EQ(commonCountries("zh-Hans-CN"), (std::vector<std::string>{"cn", "us", "gb", "au", "ca"}));
    EXPECT_EQ(commonCountries("en"), (std::vector<std::string>{"us", "gb", "au", "ca"}));
    const auto common = commonCountries("en-US");
    const auto others = otherCountries(common);
    // The two lists must not overlap and must cover all storefronts together, here 4 common and 58
    // others.
    EXPECT_EQ(others.size() + common.size(), 62u);
    EXPECT_TRUE(std::is_sorted(others.begin(), others.end()));
    EXPECT_EQ(countriesSelectedLine(1), "1 country selected");
    EXPECT_EQ(countriesSelectedLine(0), "0 countries selected");

    const std::vector<TrackedKeyword> tracked = {TrackedKeyword("1", "journal app", "us", "", now, now, "a")};
    // The term matches the tracked one once trimmed and compared without case, so us drops out and
    // only gb is left to add.
    EXPECT_EQ(countriesToAdd(tracked, "  Journal App \n", {"us", "gb"}), (std::vector<std::string>{"gb"}));
    EXPECT_EQ(countriesToAdd(tracked, " \n ", {"gb"}), (std::vector<std::string>{}));
    // Trimming keeps the letter case, so the user's spelling is what remains; case is ignored only
    // when comparing.
    EXPECT_EQ(cleanTerm("  Journal App \n"), "Journal App");
}

TEST(ASOTabRulesTest, DiscoverSeedsParsesEstimatesAndChecksTracking) {
    // Words of the name come first in lower case, then the fixed seeds that the name did not
    // already supply: study and pro are not repeated. The next case shows the fixed seeds in full
    // after "plan".
    EXPECT_EQ(seedPrefixes("Study Buddy Pro"), "study, buddy, pro, ai, app, learn, best");
    EXPECT_EQ(seedPrefixes("Plan4Me"), "plan, ai, app, study, learn, pro, best");
    // Commas and line breaks both separate, and empty pieces are dropped, but spaces are kept: the
    // second prefix is " ai".
    EXPECT_EQ(parsedPrefixes("st, ai\nquiz,,"), (std::vector<std::string>{"st", " ai", "quiz"}));
    // The figures fit a wait between prefixes and not one for each: one prefix costs 0 seconds,
    // three cost 4, and none must not go negative.
    EXPECT_EQ(estimatedSeconds(0), 0);
    EXPECT_EQ(estimatedSeconds(1), 0);
    EXPECT_EQ(estimatedSeconds(3), 4);
    EXPECT_EQ(prefixCountLine(3), "3 prefixes · ~4s");
    EXPECT_EQ(prefixCountLine(1), "1 prefix · ~0s");
}

// The add-keyword, discover and suggest sheets tell a tracked term alike: as stored (trimmed), letter
// case ignored, in the storefront compared as given. The discover sheet once missed a result that
// differed from a tracked term only in surrounding white space.
TEST(ASOTabRulesTest, ATermIsTrackedAsStoredRegardlessOfCasePerStorefront) {
    const std::vector<TrackedKeyword> tracked = {TrackedKeyword("1", "Study Plan", "us", "", now, now, "a"),
                                                 TrackedKeyword("2", " Focus \n", "us", "", now, now, "a")};
    // Only outer white space and case are forgiven. A doubled inner space or an extra word makes a
    // different term, and a blank one is never tracked.
    const struct {
        const char* term;
        const char* country;
        bool tracked;
    } cases[] = {
        {"study plan", "us", true}, {" STUDY PLAN\t", "us", true}, {"study plan", "gb", false},
        {"focus", "us", true},      {"study  plan", "us", false},  {"study plan pro", "us", false},
        {" ", "us", false},
    };
    const auto discovered = trackedTerms(tracked, "us");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " in " + c.country);
        EXPECT_EQ(isTracked(tracked, c.term, c.country), c.tracked);
        // The list is empty for either of two reasons: the storefront already tracks the term, or
        // nothing remains of it after trimming.
        EXPECT_EQ(countriesToAdd(tracked, c.term, {c.country}).empty(),
                  c.tracked || cleanTerm(c.term).empty());
        // The set was built for us alone, so cases from another storefront cannot be checked
        // against it.
        if (std::string(c.country) == "us") {
            // Lookups must go through termKey, since the set holds keys and not the terms as
            // typed.
            EXPECT_EQ(discovered.count(termKey(c.term)) > 0, c.tracked);
        }
    }
    // The storefront is compared as given; the add-keyword sheet lower-cases the ones picked.
    EXPECT_FALSE(isTracked(tracked, "study plan", "US"));
    EXPECT_TRUE(countriesToAdd(tracked, "study plan", {"US"}).empty());
}

// n sets both the id and the capture day, counted forward from now, so a higher n is newer
// wherever it stands in a list.
KeywordSnapshot measured(int n, std::optional<std::int64_t> rank, std::optional<double> authority) {
    KeywordSnapshot snapshot;
    snapshot.id = "s" + std::to_string(n);
    snapshot.capturedAt = now + hours(24 * n);
    snapshot.ourRank = rank;
    snapshot.top10AuthorityMean = authority;
    return snapshot;
}

TEST(ASOTabRulesTest, SeriesTrendsAndTheRankAxis) {
    // Given out of time order, with no rank on day 3. The series must sort by capture and skip
    // that day, leaving 12 and then 9.
    const std::vector<KeywordSnapshot> ranks = {measured(2, 9, 5.2), measured(1, 12, 4.4),
                                                measured(3, std::nullopt, 2.5)};
    const auto rankSeries = rankPoints(ranks);
    ASSERT_EQ(rankSeries.size(), 2u);
    EXPECT_EQ(rankSeries.front().value, 12);
    // From 12 to 9 is a change of 3 downwards, which is better because true marks lower values as
    // better. The expected text uses the minus sign U+2212, not a hyphen.
    EXPECT_EQ(trend(rankSeries, true), (Trend{"\u22123", TrendDirection::better}));
    EXPECT_EQ(trend(rankPoints({measured(1, 9, {}), measured(2, 12, {})}), true),
              (Trend{"+3", TrendDirection::worse}));
    EXPECT_EQ(trend(authorityPoints({measured(1, {}, 4.4), measured(2, {}, 5.2)}), false),
              (Trend{"+1", TrendDirection::better}));
    // The means differ by 0.8 here as in the pair above, but these both round to 4 while those
    // round to 4 and 5. The trend therefore compares rounded values, matching the points shown.
    EXPECT_EQ(trend(authorityPoints({measured(1, {}, 3.6), measured(2, {}, 4.4)}), false),
              (Trend{"no change", TrendDirection::flat}));
    EXPECT_EQ(trend({}, true), (Trend{"first", TrendDirection::flat}));
    // A half rounds up: 2.5 becomes 3.
    EXPECT_EQ(authorityPoints({measured(1, {}, 2.5)}).front().value, 3);
    EXPECT_EQ(rankAxisTop(rankPoints({measured(1, 1, {}), measured(2, 1, {})})), 1);
    // The axis reaches to the worst rank in the series, the largest number.
    EXPECT_EQ(rankAxisTop(rankSeries), 12);
    // Unlike the rank series, this list keeps the snapshot without a rank.
    EXPECT_EQ(newestFirst(ranks).front().id, "s3");
    EXPECT_EQ(oneDecimal(4.44), "4.4");
    EXPECT_EQ(popularityCell(measured(1, {}, {})), "off-chart");
}

}  // namespace
}  // namespace vantrel::app::aso
