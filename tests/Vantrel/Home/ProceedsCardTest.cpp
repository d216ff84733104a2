/*
 * Pins what the home screen shows of a week's proceeds: which form the card takes, its texts and
 * amounts, the figures beside each app, and the points of the small chart. Each case starts from
 * the same sound week of dollar sales and changes only the fields it is about, so an expected text
 * can be worked out from that week and a small table of euro rates. The functions under test get
 * all they need as arguments, including the current time and the number format, so no pool, store
 * or event loop is involved.
 */
#include <chrono>
#include <functional>

#include <gtest/gtest.h>

#include "Vantrel/Home/HomeRules.hpp"
#include "Vantrel/Home/ProceedsCard.hpp"

namespace vantrel::app::home {
namespace {

using namespace std::chrono_literals;
using Shown = ProceedsCard::Shown;
using Kind = RevenueStatus::Kind;

// The common starting point: $120 after $100 the week before, a rise of 20%. The totals are
// repeated per currency because conversion works from those maps, so a case that changes one and
// not the other affects only the cards that read it.
WorkspaceRevenueSummary weekInDollars() {
    WorkspaceRevenueSummary summary;
    summary.currency = "USD";
    summary.proceeds = 120;
    summary.previousProceeds = 100;
    // The seven days add up to the 120 of proceeds.
    summary.daily = {10, 20, 30, 0, 0, 40, 20};
    summary.downloads = 5;
    summary.previousDownloads = 4;
    summary.proceedsByCurrency = {{"USD", 120}};
    summary.previousByCurrency = {{"USD", 100}};
    summary.dailyByCurrency = {{"USD", summary.daily}};
    summary.publishedDays = 7;
    summary.latestDayPublished = true;
    summary.windowDays = 7;
    return summary;
}

// Rates are units per euro, so an amount is divided by its own rate and multiplied by the
// target's: $120 / 1.25 is €96.
FXRates euroTable() {
    return {"EUR", "2026-12-16", {{"EUR", 1}, {"USD", 1.25}, {"GBP", 0.8}, {"JPY", 160}}};
}

// No rates are set here, so a card shows the reported amounts unless a case adds a table.
ProceedsInputs inputs() {
    ProceedsInputs in;
    in.summary = weekInDollars();
    in.displayCurrency = "USD";
    in.format = LocaleFormat("en_US");
    // Cases set the fetch time relative to this stored value, so "5 minutes ago" does not depend
    // on how long the test takes.
    in.now = std::chrono::system_clock::now();
    return in;
}

// One row of the card table. The name becomes part of the test's name, so it must be unique and
// made of letters, digits and underscores. rowText stays empty for rows that show the full card.
struct CardCase {
    const char* name;
    std::function<void(ProceedsInputs&)> arrange;
    Shown shown;
    std::string total;
    std::string change;  // empty: none shown
    std::string footnote;
    std::string rowText = {};
};

class ProceedsCardTest : public ::testing::TestWithParam<CardCase> {};

TEST_P(ProceedsCardTest, ChoosesWhatToShowAndItsTexts) {
    ProceedsInputs in = inputs();
    GetParam().arrange(in);
    const ProceedsCard card = proceedsCard(in);
    EXPECT_EQ(card.shown, GetParam().shown);
    EXPECT_EQ(card.total, GetParam().total);
    // A card without a change figure is compared as an empty text, which is how the table writes
    // it.
    EXPECT_EQ(card.change ? card.change->text : "", GetParam().change);
    EXPECT_EQ(card.footnote, GetParam().footnote);
    EXPECT_EQ(card.rowText, GetParam().rowText);
}

// EUR +2 then −5 × 1.00: no currency gained.
void refundsOnly(ProceedsInputs& in) {
    // The summary must be present, since it is dereferenced here. The leading currency is cleared
    // and the week nets 2 - 5 = -3 euros, written to both per-currency fields because the plain
    // and the converted card each need it.
    auto& summary = *in.summary;
    summary.currency.reset();
    summary.proceeds = summary.previousProceeds = 0;
    summary.daily = {0, 0, 0, 0, 0, 2, -5};
    summary.proceedsByCurrency = summary.otherCurrencies = {{"EUR", -3}};
    summary.previousByCurrency.clear();
    summary.dailyByCurrency = {{"EUR", summary.daily}};
}

// Only a failure carries a message. The failure row does not repeat it: without a summary the card
// shows a fixed sentence.
void noSummary(ProceedsInputs& in, Kind kind) {
    in.summary.reset();
    in.status = {kind, kind == Kind::failed ? "The key was refused." : ""};
}

// The change is measured against the $100 before: 999.99 gives 899.99%, shown as 900%, and -5
// gives a fall of 105%. Cents disappear from 1,000 upwards. An earlier week of 0 gives no
// percentage, as there is nothing to divide by, while equal weeks read as a rise of 0%. Proceeds
// from apps outside the workspace are mentioned from one cent on, so 0.009 is left out.
INSTANTIATE_TEST_SUITE_P(
    States, ProceedsCardTest,
    ::testing::Values(
        CardCase{"idleWithoutSummary", [](auto& in) { noSummary(in, Kind::idle); }, Shown::nothing, "", "",
                 ""},
        CardCase{"loadingWithoutSummary", [](auto& in) { noSummary(in, Kind::loading); }, Shown::loadingRow,
                 "", "", "", "Loading last week's proceeds\u2026"},
        CardCase{"noVendorWithoutSummary", [](auto& in) { noSummary(in, Kind::noVendor); },
                 Shown::vendorPrompt, "", "", "",
                 "Add your vendor number to see last week's proceeds for every app here."},
        CardCase{"failedWithoutSummary", [](auto& in) { noSummary(in, Kind::failed); }, Shown::failureRow, "",
                 "", "", "Proceeds aren't available right now."},
        CardCase{"nothingPublishedEvenWhenFailed",
                 [](auto& in) {
                     // Proceeds are still 120 here, so it is the lack of downloads and published
                     // days that selects the empty row, and it wins over the failed status.
                     in.summary->downloads = 0;
                     in.summary->publishedDays = 0;
                     in.status = {Kind::failed, "x"};
                 },
                 Shown::emptyRow, "", "", "", "No sales or downloads reported in the last 7 days."},
        CardCase{"aReloadKeepsTheSummary",
                 [](auto& in) {
                     // Once there is a summary, loading again leaves the card in place instead of
                     // going back to the loading row.
                     in.status = {Kind::loading, ""};
                 },
                 Shown::card, "$120.00", "\u25B2 20%", ""},
        CardCase{"belowAThousandHasCents", [](auto& in) { in.summary->proceeds = 999.99; }, Shown::card,
                 "$999.99", "\u25B2 900%", ""},
        CardCase{"aThousandHasNone", [](auto& in) { in.summary->proceeds = 1000; }, Shown::card, "$1,000",
                 "\u25B2 900%", ""},
        CardCase{"negativeHasCents", [](auto& in) { in.summary->proceeds = -5; }, Shown::card,
                 "\u2212 $5.00", "\u25BC 105%", ""},
        // A week of EUR refunds only read "0" with "− €3.00" below it.
        CardCase{"aRefundOnlyWeekShowsItsNetRefund",
                 [](auto& in) {
                     // With no leading currency, the euro refund becomes the total itself and only
                     // the pound amount is left for the footnote.
                     refundsOnly(in);
                     in.summary->otherCurrencies = {{"EUR", -3}, {"GBP", -1}};
                 },
                 Shown::card, "\u2212 \u20AC3.00", "", "\u2212 \u00A31.00"},
        CardCase{"aConvertedRefundOnlyWeekWritesOneMinusSign",
                 [](auto& in) {
                     // -3 euros at 1.25 are -3.75 dollars. The sign appears once, after the
                     // estimate mark, and the footnote keeps the amount as reported.
                     refundsOnly(in);
                     in.rates = euroTable();
                 },
                 Shown::card, "\u2248 \u2212 $3.75", "", "\u2212 \u20AC3.00"},
        CardCase{"noEarlierProceedsNoChange", [](auto& in) { in.summary->previousProceeds = 0; }, Shown::card,
                 "$120.00", "", ""},
        CardCase{"noChangeRises", [](auto& in) { in.summary->proceeds = 100; }, Shown::card, "$100.00",
                 "\u25B2 0%", ""},
        CardCase{"noCurrencyReadsZero", [](auto& in) { in.summary->currency.reset(); }, Shown::card, "0",
                 "\u25B2 20%", ""},
        CardCase{
            "fiveOtherCurrencies",
            [](auto& in) {
                // The list is given by currency code but shown by falling amount: 5, 4 and 3 are
                // written out, and the remaining two are only counted.
                in.summary->otherCurrencies = {{"AUD", 1}, {"CAD", 2}, {"EUR", 5}, {"GBP", 4}, {"JPY", 3}};
            },
            Shown::card, "$120.00", "\u25B2 20%", "+ \u20AC5.00 + \u00A34.00 + \u00A53.00 + 2 more"},
        CardCase{"threeOtherCurrencies",
                 [](auto& in) {
                     // Exactly three fit, so nothing is added about more.
                     in.summary->otherCurrencies = {{"EUR", 5}, {"GBP", 4}, {"JPY", 3}};
                 },
                 Shown::card, "$120.00", "\u25B2 20%", "+ \u20AC5.00 + \u00A34.00 + \u00A53.00"},
        // Five of seven days failing once read "$20.00 ▼ 71%": a partial week has no change figure.
        CardCase{"aPartialWeekNamesItsMissingDays",
                 [](auto& in) {
                     // The first number counts unread days of this week and the second those of
                     // the week before. Either one removes the change figure, while the total
                     // stays.
                     in.unreadDays = {5, 0};
                     in.fetchedAt = in.now;
                 },
                 Shown::card, "$120.00", "", "5 of 7 days couldn't be read \u00B7 updated now"},
        CardCase{"aPartialWeekBeforeShowsNoChange", [](auto& in) { in.unreadDays = {0, 2}; }, Shown::card,
                 "$120.00", "", "2 of the 7 days before couldn't be read, so no change is shown"},
        // A currency netting negative from refunds is subtracted, as the report nets it.
        CardCase{"aRefundedCurrencyIsSubtracted",
                 [](auto& in) {
                     // A negative amount brings its own minus sign in place of the joining plus.
                     in.summary->otherCurrencies = {{"EUR", 5}, {"GBP", -2}};
                 },
                 Shown::card, "$120.00", "\u25B2 20%", "+ \u20AC5.00 \u2212 \u00A32.00"},
        CardCase{"convertedCountsARefundedCurrency",
                 [](auto& in) {
                     // 120 - 2 x 1.25 = 117.50 dollars, which is 17.5% above 100 and is shown as
                     // 18%.
                     in.rates = euroTable();
                     in.summary->proceedsByCurrency["EUR"] = -2;
                 },
                 Shown::card, "\u2248 $117.50", "\u25B2 18%", "$120.00 \u2212 \u20AC2.00"},
        CardCase{"outsideBelowACent", [](auto& in) { in.summary->unattributedProceeds = 0.009; }, Shown::card,
                 "$120.00", "\u25B2 20%", ""},
        CardCase{"outsideOfACent", [](auto& in) { in.summary->unattributedProceeds = 0.01; }, Shown::card,
                 "$120.00", "\u25B2 20%", "$0.01 from apps not in this workspace"},
        CardCase{"missingReportAndFetchTime",
                 [](auto& in) {
                     // Both remarks apply, and the one about the missing report comes before the
                     // fetch time.
                     in.summary->latestDayPublished = false;
                     in.fetchedAt = in.now - 5min;
                 },
                 Shown::card, "$120.00", "\u25B2 20%",
                 "yesterday's report isn't out yet \u00B7 updated 5 minutes ago"},
        CardCase{"aVendorsFailedDaysAreNamed",
                 [](auto& in) {
                     // The note is printed as given, ahead of the fetch time. Unlike unread days
                     // it does not remove the change figure.
                     in.incompleteNote = "Vendor # 200: 1 report day(s) failed \u2014 No access.";
                     in.fetchedAt = in.now - 5min;
                 },
                 Shown::card, "$120.00", "\u25B2 20%",
                 "Vendor # 200: 1 report day(s) failed \u2014 No access. \u00B7 updated 5 minutes ago"},
        CardCase{"failedRefreshReplacesTheFetchTime",
                 [](auto& in) {
                     // The earlier figures stay on the card; the failure text takes the place of
                     // the fetch time although one is set.
                     in.fetchedAt = in.now - 5min;
                     in.status = {Kind::failed, "offline"};
                 },
                 Shown::card, "$120.00", "\u25B2 20%", "refresh failed: offline"},
        CardCase{"convertedIsAnEstimate",
                 [](auto& in) {
                     // Both weeks are divided by the same rate, €96 against €80, so the change is
                     // still 20%. The reported dollars move to the footnote.
                     in.rates = euroTable();
                     in.displayCurrency = "EUR";
                 },
                 Shown::card, "\u2248 \u20AC96.00", "\u25B2 20%", "$120.00"},
        CardCase{"convertedInItsOwnCurrency", [](auto& in) { in.rates = euroTable(); }, Shown::card,
                 "$120.00", "\u25B2 20%", ""},
        CardCase{"convertedWithoutARate",
                 [](auto& in) {
                     // The table has no SEK, so those 50 are left out of the total, which remains
                     // $120 but is marked as an estimate. The footnote lists the amount and names
                     // the currency without a rate.
                     in.rates = euroTable();
                     in.summary->proceedsByCurrency["SEK"] = 50;
                 },
                 Shown::card, "\u2248 $120.00", "\u25B2 20%",
                 "$120.00 + SEK\u00A050.00 \u00B7 no rate for SEK"},
        CardCase{"ratesWithoutTheDisplayCurrencyReport",
                 [](auto& in) {
                     // The table cannot convert into CHF, so the card falls back to the reported
                     // amounts as if no rates were there.
                     in.rates = euroTable();
                     in.displayCurrency = "CHF";
                     in.summary->otherCurrencies = {{"EUR", 5}};
                 },
                 Shown::card, "$120.00", "\u25B2 20%", "+ \u20AC5.00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProceedsCardDetailsTest, TheEstimateNoteAndTheChangeHelpNameTheAmounts) {
    ProceedsInputs in = inputs();
    in.rates = euroTable();
    in.displayCurrency = "EUR";
    ProceedsCard card = proceedsCard(in);
    EXPECT_TRUE(card.converted);
    EXPECT_EQ(card.heading, "PROCEEDS \u00B7 LAST 7 DAYS");
    EXPECT_EQ(
        card.totalHelp,
        "Estimate: $120.00, converted at the European Central Bank rate of 2026-12-16. Apple pays out at "
        "its own rate.");
    // The $100 of the week before, divided by 1.25.
    EXPECT_EQ(card.change->help, "Against the 7 days before: \u20AC80.00");
    // The chart is converted day by day at the same rate: 10 becomes 8 and 40 becomes 32.
    EXPECT_EQ(card.chart, (std::vector<double>{8, 16, 24, 0, 0, 32, 16}));

    // All proceeds are already in the display currency, so nothing is estimated and the help text
    // says so. Without a table, below, the help is empty instead.
    in.displayCurrency = "USD";
    card = proceedsCard(in);
    EXPECT_EQ(card.totalHelp, "As Apple reported it, all in USD.");
    in.rates.reset();
    card = proceedsCard(in);
    EXPECT_FALSE(card.converted);
    EXPECT_EQ(card.totalHelp, "");
    EXPECT_EQ(card.change->help, "Against the 7 days before: $100.00");
}

TEST(ProceedsCardDetailsTest, FavouritesComeFirstOnceEachAndOnlyWhenRated) {
    ProceedsInputs in = inputs();
    in.rates = euroTable();
    // EUR is also one of the standing favourites; it must be listed once and not twice.
    in.localeCurrency = "EUR";
    ProceedsCard card = proceedsCard(in);
    EXPECT_EQ(card.favourites, (std::vector<std::string>{"EUR", "USD", "GBP"}));
    EXPECT_EQ(card.otherCurrencies, (std::vector<std::string>{"JPY"}));

    // CAD has no rate and so is not offered, even as the currency of the locale. With JPY removed
    // too, the favourites use up the whole table.
    in.localeCurrency = "CAD";
    in.rates->rates.erase("JPY");
    card = proceedsCard(in);
    EXPECT_EQ(card.favourites, (std::vector<std::string>{"EUR", "USD", "GBP"}));
    EXPECT_TRUE(card.otherCurrencies.empty());

    in.localeCurrency = "JPY";
    // The rate has to be put back first, as an unrated currency would not be listed. JPY then
    // moves from the other currencies to the front.
    in.rates->rates["JPY"] = 160;
    EXPECT_EQ(proceedsCard(in).favourites, (std::vector<std::string>{"JPY", "EUR", "USD", "GBP"}));
}

TEST(ProceedsCardDetailsTest, DownloadsLineAndChartPresence) {
    struct Case {
        std::int64_t downloads;
        std::vector<double> daily;
        std::string line;
        bool chart;
    };
    // The chart needs at least two days and one of them above zero: a single day of 3 and a week
    // of 0, -1, 0 have none, while 0 and 0.5 are enough. Only a count of exactly 1 takes the
    // singular.
    for (const auto& c : std::vector<Case>{{1, {1, 2}, "1 first-time download", true},
                                           {0, {3}, "0 first-time downloads", false},
                                           {2, {0, -1, 0}, "2 first-time downloads", false},
                                           {2, {0, 0.5}, "2 first-time downloads", true}}) {
        ProceedsInputs in = inputs();
        in.summary->downloads = c.downloads;
        in.summary->daily = c.daily;
        const ProceedsCard card = proceedsCard(in);
        EXPECT_EQ(card.downloads, c.line);
        EXPECT_EQ(card.showsChart, c.chart) << c.line;
        // The 4 comes from the common week, which no row changes, so the help text is the same
        // throughout.
        EXPECT_EQ(
            card.downloadsHelp,
            "New downloads only \u2014 updates, re-downloads and in-app purchases aren't counted. The week "
            "before: 4.");
    }
}

// One row for the figures beside an app. A text of nullopt means that nothing is shown, which is
// different from an empty text.
struct WeekCase {
    const char* name;
    std::function<void(WorkspaceRevenueSummary&, std::optional<FXRates>&)> arrange;
    std::optional<std::string> text;
};

class WeekFiguresTest : public ::testing::TestWithParam<WeekCase> {};

// The same id in both cases, ending in letters so that case matters. The summary's maps are looked
// up by the upper-case form, while the app is passed in lower case.
const std::string appID = "00000000-0000-4000-8000-0000000000ab";
const std::string key = "00000000-0000-4000-8000-0000000000AB";

TEST_P(WeekFiguresTest, JoinsProceedsAndDownloadsOfTheApp) {
    std::optional<WorkspaceRevenueSummary> summary = weekInDollars();
    // Stays empty unless the row fills it. The display currency is EUR in each row but has no
    // effect without rates, which is why the plain rows read in dollars.
    std::optional<FXRates> rates;
    GetParam().arrange(*summary, rates);
    EXPECT_EQ(weekFigures(appID, summary, rates, "EUR", LocaleFormat("en_US")), GetParam().text);
}

// A part that is zero is dropped, and with both parts gone there is no text at all.
INSTANTIATE_TEST_SUITE_P(
    Apps, WeekFiguresTest,
    ::testing::Values(WeekCase{"both",
                               [](auto& s, auto&) {
                                   s.proceedsByApp[key] = 12;
                                   s.downloadsByApp[key] = 3;
                               },
                               "$12.00 \u00B7 3 dl / 7d"},
                      WeekCase{"proceedsOnly",
                               [](auto& s, auto&) {
                                   s.proceedsByApp[key] = 1000;
                                   s.downloadsByApp[key] = 0;
                               },
                               "$1,000 / 7d"},
                      WeekCase{"downloadsOnly", [](auto& s, auto&) { s.downloadsByApp[key] = 2; },
                               "2 dl / 7d"},
                      WeekCase{"neither", [](auto& s, auto&) { s.proceedsByApp[key] = 0; }, std::nullopt},
                      WeekCase{"lowerCaseKeyIsNotTheApp", [](auto& s, auto&) { s.downloadsByApp[appID] = 2; },
                               std::nullopt},
                      WeekCase{"converted",
                               [](auto& s, auto& rates) {
                                   // The converted figure is worked out from the per-currency map,
                                   // 12.5 / 1.25 = 10, so both maps are filled as in a real
                                   // summary.
                                   s.proceedsByApp[key] = 12.5;
                                   s.proceedsByAppByCurrency[key] = {{"USD", 12.5}};
                                   rates = euroTable();
                               },
                               "\u20AC10.00 / 7d"},
                      WeekCase{"convertedWithoutTheApp",
                               [](auto& s, auto& rates) {
                                   // The per-currency map has no entry for this app, so with rates
                                   // there is nothing to convert, and the plain amount is not used
                                   // in its place.
                                   s.proceedsByApp[key] = 12.5;
                                   rates = euroTable();
                               },
                               std::nullopt},
                      WeekCase{"noCurrencyReadsZero",
                               [](auto& s, auto&) {
                                   // Without a currency the amount cannot be written, so it reads
                                   // "0" even though 4 is stored.
                                   s.currency.reset();
                                   s.proceedsByApp[key] = 4;
                               },
                               "0 / 7d"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WeekFiguresTest, NothingWithoutASummary) {
    EXPECT_EQ(weekFigures(appID, std::nullopt, euroTable(), "EUR", LocaleFormat("en_US")), std::nullopt);
}

// The height is scaled from zero to the largest value, leaving 2 points free at each edge: in a
// box of 30, zero lies at 28 and the maximum at 2, so 2 out of 4 lands at 28 - 13 = 15. Equal
// positive values therefore run along the top and zeros along the bottom. Points are spread evenly
// over the width, and a single one sits at x = 0, where there is no gap to divide by.
TEST(SparklineTest, PointsSpanTheBoxTwoPointsInsideTopAndBottom) {
    EXPECT_TRUE(sparklinePoints({}, 120, 30).empty());
    EXPECT_EQ(sparklinePoints({5}, 120, 30), (std::vector<Point>{{0, 2}}));
    EXPECT_EQ(sparklinePoints({0, 0, 0}, 120, 30), (std::vector<Point>{{0, 28}, {60, 28}, {120, 28}}));
    EXPECT_EQ(sparklinePoints({4, 4}, 120, 30), (std::vector<Point>{{0, 2}, {120, 2}}));
    EXPECT_EQ(sparklinePoints({0, 2, 4}, 100, 30), (std::vector<Point>{{0, 28}, {50, 15}, {100, 2}}));
}

}  // namespace
}  // namespace vantrel::app::home
