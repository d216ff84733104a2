/*
 * Checks the rules behind the revenue tab: which panel fills it, which currencies its menu offers,
 * and how its notes, badges, bars and funnel figures come out. A second suite checks the longer
 * texts of the panels that stand in for the dashboard. Both call static functions with plain
 * values, so no controller, network or widget has to exist. Widgets that show these texts depend
 * on the exact wording compared here.
 */
#include "Vantrel/Revenue/RevenueTabRules.hpp"

#include <gtest/gtest.h>

#include "Core/Revenue/PacificDays.hpp"
#include "Vantrel/Revenue/RevenuePanelTexts.hpp"

namespace vantrel::app {
namespace {

using Rules = RevenueTabRules;
using Panel = Rules::Panel;
using Kind = RevenueController::Status::Kind;

TEST(RevenueTabRulesTest, OnePanelFillsTheTabInOrder) {
    struct Case {
        Rules::PanelInput in;
        Panel shown;
    };
    // The rows are filled by position, so two swapped flags or counts would still compile. The
    // last three numbers part the empty panels: 5, 0, 12 has days but no usable one and gives the
    // diagnostics, 5, 2, 0 has no rows and gives noSales, and 5, 2, 12 has rows that don't match.
    const Case cases[] = {
        {{Kind::noVendorConfigured, true, true, false, 5, 5, 9}, Panel::vendorSetup},  // beats loaded data
        {{Kind::pulling, false, false, false, 0, 0, 0}, Panel::firstPull},
        {{Kind::pulling, true, true, false, 5, 5, 9}, Panel::dashboard},  // a later pull keeps the content
        {{Kind::failed, false, false, false, 0, 0, 0}, Panel::noData},
        {{Kind::completed, false, false, false, 0, 0, 0}, Panel::noData},
        {{Kind::completed, true, false, false, 5, 0, 12}, Panel::pullDiagnostics},
        {{Kind::completed, true, false, false, 5, 2, 0}, Panel::noSales},
        {{Kind::completed, true, false, false, 5, 2, 12}, Panel::unmatchedRows},
        {{Kind::completed, true, false, false, 0, 0, 12}, Panel::unmatchedRows},  // no days: the row test
        {{Kind::completed, true, true, false, 5, 2, 12}, Panel::dashboard},
        // A filter that leaves nothing keeps the dashboard and its Clear.
        {{Kind::completed, true, false, true, 5, 2, 12}, Panel::dashboard},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Rules::panel(cases[i].in), cases[i].shown) << i;
    // An empty message is still a failure. Only std::nullopt means that there is nothing to
    // report, so callers must test for a value and not for an empty text.
    EXPECT_EQ(Rules::failureMessage(RevenueController::Status::failed("")), std::optional<std::string>(""));
    EXPECT_EQ(Rules::failureMessage(RevenueController::Status::completed("x")), std::nullopt);
}

TEST(RevenueTabRulesTest, HeaderTextsCountDaysAndEvents) {
    // The plural follows the total and not the pulled count: 1 of 3 is "days".
    EXPECT_EQ(Rules::pulledSummary(1, 1), "1 of 1 day pulled");
    EXPECT_EQ(Rules::pulledSummary(1, 3), "1 of 3 days pulled");
    EXPECT_EQ(Rules::eventsToggleHelp(1), "Show or hide 1 event marker on the chart.");
    EXPECT_EQ(Rules::eventsToggleHelp(0),
              "No metadata pushes, keyword shifts, or version bumps recorded in this window yet.");
    EXPECT_EQ(Rules::pullingBanner(RevenueDateRange::last90Days),
              "Pulling the last 90 days from App Store Connect\u2026");
    // A single currency needs the second argument to be true before the menu shows; two currencies
    // show it without that.
    EXPECT_FALSE(Rules::showsCurrencyMenu(1, false));
    EXPECT_TRUE(Rules::showsCurrencyMenu(1, true));
    EXPECT_TRUE(Rules::showsCurrencyMenu(2, false));
}

// Each known code gets the rate 1, since these tests ask only whether a rate exists. The date is
// the one that the conversion note must quote.
FXRates ratesKnowing(std::vector<std::string> codes) {
    FXRates rates{"EUR", "2026-03-09", {}};
    for (const auto& code : codes)
        rates.rates[code] = 1;
    return rates;
}

TEST(RevenueTabRulesTest, ConvertedCurrenciesAreTheLocalesThenTheUsualThenTheReported) {
    // A rate alone doesn't put a currency in the list: with EUR as the locale's currency and BRL
    // reported, CHF and JPY stay out although the table knows them. In the first call USD and EUR
    // are both usual and reported, yet appear once.
    const FXRates table = ratesKnowing({"CHF", "EUR", "GBP", "JPY", "USD"});
    EXPECT_EQ(Rules::convertedCurrencyOptions("CHF", {"USD", "EUR", "JPY"}, &table),
              (std::vector<std::string>{"CHF", "EUR", "USD", "GBP", "JPY"}));
    EXPECT_EQ(Rules::convertedCurrencyOptions("EUR", {"BRL"}, &table),
              (std::vector<std::string>{"EUR", "USD", "GBP"}));  // EUR once; BRL has no rate
    // Without a rate table nothing can be converted, so not even the locale's own currency is
    // offered.
    EXPECT_TRUE(Rules::convertedCurrencyOptions("EUR", {"USD"}, nullptr).empty());
    // With no currency chosen the first reported one is shown, and USD only when none was
    // reported.
    EXPECT_EQ(Rules::displayedCurrency(std::nullopt, {}), "USD");
    EXPECT_EQ(Rules::displayedCurrency(std::nullopt, {"JPY", "USD"}), "JPY");
    EXPECT_EQ(Rules::currencyMenuLabel("GBP", true), "\u2248 GBP");
    EXPECT_EQ(Rules::currencyMenuLabel("GBP", false), "GBP");
}

TEST(RevenueTabRulesTest, TheCheckmarkStandsInTheSectionInForce) {
    using Item = Rules::MenuItem;
    // The same code can stand in both sections. With conversion on, GBP is checked here and left
    // unchecked among the reported items below, so the menu never shows two marks for one choice.
    EXPECT_EQ(Rules::convertedItems({"EUR", "GBP"}, true, "GBP"),
              (std::vector<Item>{{"EUR", "\u2248 EUR", false}, {"GBP", "\u2248 GBP", true}}));
    EXPECT_EQ(Rules::reportedItems({"USD", "GBP"}, true, "GBP"),
              (std::vector<Item>{{"USD", "USD", false}, {"GBP", "GBP", false}}));
    EXPECT_EQ(Rules::reportedItems({"USD", "EUR"}, false, "EUR"),
              (std::vector<Item>{{"USD", "USD", false}, {"EUR", "EUR", true}}));
    EXPECT_EQ(Rules::convertedItems({"EUR"}, false, "EUR"),
              (std::vector<Item>{{"EUR", "\u2248 EUR", false}}));
}

TEST(RevenueTabRulesTest, TheConversionNoteNamesTheRateDateAndWhatItLeftOut) {
    const auto rates = std::optional<FXRates>(ratesKnowing({"GBP"}));
    EXPECT_EQ(Rules::conversionNote(true, "GBP", rates, {}),
              "Every storefront's proceeds converted to GBP at the European Central Bank rate of 2026-03-09. "
              "Apple pays out at its own rate, so this is an estimate.");
    // Without conversion the note is general advice and needs no rates, so std::nullopt is a valid
    // argument here.
    EXPECT_EQ(
        Rules::conversionNote(false, "USD", std::nullopt, {}),
        "Apple pays per storefront in local currency. Convert everything to one currency, or look at one "
        "currency exactly as reported.");
    EXPECT_EQ(Rules::conversionNote(true, "GBP", rates, {"XYZ"}),
              "Every storefront's proceeds converted to GBP at the European Central Bank rate of 2026-03-09. "
              "Apple pays out at its own rate, so this is an estimate. No rate for XYZ; left out.");
    // Only the joined list of missing codes is new in this case, so the search leaves the rest of
    // the sentence to the checks above.
    EXPECT_NE(
        Rules::conversionNote(true, "GBP", rates, {"AAA", "XYZ"}).find("No rate for AAA, XYZ; left out."),
        std::string::npos);
}

TEST(RevenueTabRulesTest, TheLeftOutNoteNamesUpToThreeRowsAndFigures) {
    const LocaleFormat us("en_US");
    using Row = RevenueDerivation::LeftOutRow;
    using Figure = RevenueDerivation::LeftOutFigure;
    const TimePoint day = *PacificDays::parseDay("2026-03-19");
    EXPECT_EQ(Rules::leftOutNote({}, {}, us), "");
    // The parts are joined as date, country and app, though the row holds the app before the
    // country. Empty parts are skipped together with their separator, as the rows without an app
    // below show.
    EXPECT_EQ(Rules::leftOutNote({{day, "com.example.app", "US", false}}, {}, us),
              "1 report row left out of the totals: its figures are too large to add up (Mar 19 \u00B7 US "
              "\u00B7 com.example.app).");
    // Equal rows aren't merged: three of the five are named one by one, and 5 - 3 gives "and 2
    // more".
    const std::vector<Row> five(5, Row{day, "", "DE", true});
    EXPECT_EQ(Rules::leftOutNote(five, {}, us),
              "5 report rows left out of the totals: their figures are too large to add up (Mar 19 \u00B7 DE "
              "(previous period); Mar 19 \u00B7 DE (previous period); Mar 19 \u00B7 DE (previous period); "
              "and 2 more).");
    EXPECT_EQ(Rules::leftOutNote({}, {{day, "", "Impressions"}}, us),
              "1 figure left out of the sums: it is too large to add up (Mar 19 \u00B7 Impressions).");
    // The second figure has no day, so its text starts at "FR". The fourth goes past the limit of
    // three and becomes "and 1 more".
    const std::vector<Figure> figures{{day, "App Store Search", "Impressions"},
                                      {std::nullopt, "FR", "Other countries"},
                                      {day, "", "Proceeds"},
                                      {day, "", "Proceeds"}};
    // Rows come before figures, and each sentence has its own count, plural and limit of three
    // names.
    EXPECT_EQ(
        Rules::leftOutNote({five[0]}, figures, us),
        "1 report row left out of the totals: its figures are too large to add up (Mar 19 \u00B7 DE "
        "(previous period)). 4 figures left out of the sums: they are too large to add up (Mar 19 "
        "\u00B7 App Store Search \u00B7 Impressions; FR \u00B7 Other countries; Mar 19 \u00B7 Proceeds; "
        "and 1 more).");
    // Every left-out row was formatted though three are named: 71 s over 199,193 of them.
    const std::vector<Row> many(200000, Row{day, "", "DE", false});
    // The count is written without digit grouping even though a locale is passed, and 200000 - 3
    // gives the 199997 at the end.
    EXPECT_EQ(
        Rules::leftOutNote(many, {}, us),
        "200000 report rows left out of the totals: their figures are too large to add up (Mar 19 \u00B7 "
        "DE; Mar 19 \u00B7 DE; Mar 19 \u00B7 DE; and 199997 more).");
}

TEST(RevenueTabRulesTest, ChangesDivideByTheMagnitudeOfThePreviousFigure) {
    struct Case {
        double current;
        double previous;
        std::optional<double> change;
        const char* badge;
    };
    // From -20 to -10 the change is 10 / 20 = 0.5; dividing by -20 itself would turn the gain into
    // a drop. The badge carries no sign, so the direction has to come from isUp. 9.9996 still gets
    // a decimal and rounds to 1000.0%, while 12.5 is written without one.
    const Case cases[] = {
        {112.34, 100, 0.1234, "12.3%"},
        {100, 200, -0.5, "50.0%"},
        {5, 5, 0.0, "0.0%"},
        {1099.96, 100, 9.9996, "1000.0%"},
        {1350, 100, 12.5, "1250%"},
        {-10, -20, 0.5, "50.0%"},  // fewer refunds: a gain, not a drop
        {0, -10, 1.0, "100.0%"},
    };
    for (const Case& c : cases) {
        const auto change = Rules::change(c.current, c.previous);
        ASSERT_TRUE(change.has_value()) << c.current;
        // Fractions such as 0.1234 have no exact binary form, so the ratio is compared with a
        // small tolerance.
        EXPECT_NEAR(*change, *c.change, 1e-9) << c.current;
        EXPECT_EQ(Rules::deltaText(*change), c.badge) << c.current;
        EXPECT_EQ(Rules::isUp(*change), *c.change >= 0) << c.current;
    }
    // A previous figure of zero gives no ratio at all, and a ratio too large to read becomes a
    // dash.
    EXPECT_EQ(Rules::change(10, 0), std::nullopt);
    EXPECT_EQ(Rules::deltaText(1e300), "\u2014");
    // Unlike the badge, this text carries its sign, and zero counts as positive.
    EXPECT_EQ(Rules::signedPercent(0), "+0.0%");
    EXPECT_EQ(Rules::signedPercent(-0.123), "-12.3%");
}

TEST(RevenueTabRulesTest, ProceedsSubtitleAndSparklines) {
    EXPECT_EQ(Rules::proceedsSubtitle(30, "USD", false), "in USD \u00B7 30 days");
    EXPECT_EQ(Rules::proceedsSubtitle(7, "EUR", true), "\u2248 in EUR, ECB rate \u00B7 7 days");
    // Without a currency the text says so, but the day count stays, with the plural for zero.
    EXPECT_EQ(Rules::proceedsSubtitle(1, std::nullopt, false), "no proceeds \u00B7 1 day");
    EXPECT_EQ(Rules::proceedsSubtitle(0, std::nullopt, false), "no proceeds \u00B7 0 days");
    // A line needs at least two points, and a row of zeros would draw nothing worth showing.
    EXPECT_FALSE(Rules::showsSparkline({5}));
    EXPECT_FALSE(Rules::showsSparkline({0, 0, 0}));
    EXPECT_TRUE(Rules::showsSparkline({0, 5}));
}

TEST(RevenueTabRulesTest, ShareBarsStopAtTheTrackAndKeepAStub) {
    EXPECT_DOUBLE_EQ(Rules::shareFraction(50, 100), 0.5);
    // A total of zero or less gives 0, which keeps the division from yielding infinity or a
    // negative share.
    EXPECT_DOUBLE_EQ(Rules::shareFraction(50, 0), 0);
    EXPECT_DOUBLE_EQ(Rules::shareFraction(50, -3), 0);
    // The width is track times fraction, held between 2 and the track: 200 * 1.7 = 340 is cut to
    // 200, and 0 or -0.4 still leaves a stub of 2.
    EXPECT_DOUBLE_EQ(Rules::shareBarWidth(200, 0.5), 100);
    EXPECT_DOUBLE_EQ(Rules::shareBarWidth(200, 0), 2);
    EXPECT_DOUBLE_EQ(Rules::shareBarWidth(200, -0.4), 2);
    EXPECT_DOUBLE_EQ(Rules::shareBarWidth(200, 1.7), 200);  // a tail bigger than the first row
    // The opacity falls by 0.06 a row: row 9 has 1 - 0.54 = 0.46. Row 12 would reach 0.28 and is
    // held at 0.3.
    EXPECT_DOUBLE_EQ(Rules::countryTintOpacity(0), 1.0);
    EXPECT_NEAR(Rules::countryTintOpacity(9), 0.46, 1e-9);
    EXPECT_NEAR(Rules::countryTintOpacity(11), 0.34, 1e-9);
    EXPECT_DOUBLE_EQ(Rules::countryTintOpacity(12), 0.3);
}

TEST(RevenueTabRulesTest, SourcesMatchExactlyAndShowTheirDownloadRatio) {
    EXPECT_EQ(Rules::sourceSymbol("App Store Search"), "magnifyingglass");
    EXPECT_EQ(Rules::sourceSymbol("Other"), "questionmark.diamond");
    // The case must match too. A name without an entry of its own gets the dotted circle, so an
    // unfamiliar source still has a symbol.
    EXPECT_EQ(Rules::sourceSymbol("app store search"), "circle.dotted");
    EXPECT_EQ(Rules::sourceSymbol("App Clip"), "circle.dotted");
    EXPECT_EQ(Rules::downloadRatio(1000, 35), "3.5% \u2192 DLs");
    EXPECT_EQ(Rules::downloadRatio(1000, 0), "0.0% \u2192 DLs");
    // The ratio isn't capped at 100%, as downloads can outnumber the first figure. A first figure
    // of zero gives no ratio.
    EXPECT_EQ(Rules::downloadRatio(100, 150), "150.0% \u2192 DLs");
    EXPECT_EQ(Rules::downloadRatio(0, 3), std::nullopt);
    // "Other" comes with 4 and with 9; the lookup gives 4, neither the later value nor the sum of
    // 13.
    const auto lookup = Rules::downloadsBySource({{"Other", 4}, {"Search", 3}, {"Other", 9}});
    EXPECT_EQ(lookup.at("Other"), 4);  // a repeated name keeps one value and stops nothing
}

TEST(RevenueTabRulesTest, FunnelShowsItsNotesAndConversions) {
    using Shown = Rules::AnalyticsShown;
    using FetchStatus = AnalyticsReportService::FetchStatus;
    RevenueDerivation::Derived derived;
    derived.totalPaidUnits = 4;
    // The paid units fill the fourth figure, and the flag alone decides whether they count: the
    // same input gives 4 without it and 0 with it.
    EXPECT_EQ(Rules::funnelTotals(derived, false), (Rules::FunnelTotals{0, 0, 0, 4}));
    EXPECT_EQ(Rules::funnelTotals(derived, true), (Rules::FunnelTotals{0, 0, 0, 0}));
    // Only an ok status looks at the totals, where a single figure above zero is enough for the
    // funnel. The nines further down show that the other statuses win over any figures.
    EXPECT_EQ(Rules::analyticsShown(FetchStatus::ok(), {0, 0, 0, 4}), Shown::funnel);
    EXPECT_EQ(Rules::analyticsShown(FetchStatus::ok(), {0, 0, 0, 0}), Shown::noActivity);
    EXPECT_EQ(Rules::analyticsShown(FetchStatus::requestPropagating(), {9, 9, 9, 9}), Shown::propagating);
    EXPECT_EQ(Rules::analyticsShown(FetchStatus::requestJustCreated(), {9, 9, 9, 9}), Shown::justCreated);
    EXPECT_EQ(Rules::analyticsShown(FetchStatus::failed(""), {9, 9, 9, 9}), Shown::failed);
    // The first argument is the base: 2 of 3 is 66.7%. A base of zero gives a dash, while a result
    // of zero is a real 0.0%.
    EXPECT_EQ(Rules::conversion(0, 4), "\u2014");
    EXPECT_EQ(Rules::conversion(100, 150), "150.0%");
    EXPECT_EQ(Rules::conversion(3, 2), "66.7%");
    EXPECT_EQ(Rules::conversion(5, 0), "0.0%");
}

TEST(RevenueTabRulesTest, TheAICardFollowsTheAnalysis) {
    using Status = RevenueController::AnalysisStatus;
    using State = Rules::AIState;
    // Done without a result falls back to idle, so the card never claims a reading that it can't
    // show. A failure wins even when a result is at hand.
    EXPECT_EQ(Rules::aiState({Status::Kind::done, {}}, false), State::idle);
    EXPECT_EQ(Rules::aiState({Status::Kind::done, {}}, true), State::result);
    EXPECT_EQ(Rules::aiState({Status::Kind::running, {}}, false), State::running);
    EXPECT_EQ(Rules::aiState({Status::Kind::failed, "x"}, true), State::failed);
    using Confidence = RevenueAnalysisService::AnalysisResult::Confidence;
    EXPECT_EQ(Rules::confidenceBadge(Confidence::low).text, "LOW");
    EXPECT_EQ(Rules::confidenceBadge(Confidence::low).tint, RevenueTint::secondary);
    EXPECT_EQ(Rules::confidenceBadge(Confidence::medium).tint, RevenueTint::warning);
}

TEST(RevenuePanelTextsTest, DiagnosticsNameWhatCameBack) {
    using Texts = RevenuePanelTexts;
    // The four numbers are days asked for, ok, not yet published and failed, as the mixed text
    // below spells out. Next come the leading reason and the counted list of reasons.
    const PullDiagnostic failing{7, 0, 0, 7, "A", {"5\u00D7 A", "2\u00D7 B"}};
    EXPECT_TRUE(Texts::everyDayFailed(failing));
    EXPECT_EQ(Texts::diagnosticHeadline(failing), "Every day's report returned an error");
    EXPECT_EQ(Texts::diagnosticExplanation(failing).substr(0, 41),
              "Vantrel asked Apple for 7 days of sales r");
    // The first entry of the list is the leading reason, shown elsewhere, so only the others
    // remain. A list of one therefore leaves nothing.
    EXPECT_EQ(Texts::otherFailureReasons(failing), (std::vector<std::string>{"2\u00D7 B"}));
    EXPECT_EQ(Texts::otherFailureLabel(failing), "Other failure reasons (1)");
    const PullDiagnostic unpublished{1, 0, 1, 0, std::nullopt, {}};
    EXPECT_TRUE(Texts::everyDayUnpublished(unpublished));  // one day is every day
    EXPECT_EQ(Texts::diagnosticHeadline(unpublished), "Apple hasn't published any reports for this window");
    // 0 + 2 + 3 makes up the 5 days, but neither kind covers them all, so neither of the two
    // specific headlines applies.
    const PullDiagnostic mixed{5, 0, 2, 3, "A", {"3\u00D7 A"}};
    EXPECT_EQ(Texts::diagnosticHeadline(mixed), "No usable reports landed");
    EXPECT_EQ(
        Texts::diagnosticExplanation(mixed),
        "Mixed result across the window. 0 ok \u00B7 2 not yet published \u00B7 3 failed. Refresh later "
        "\u2014 recent days often appear T+1 or T+2.");
    EXPECT_TRUE(Texts::otherFailureReasons(mixed).empty());
}

TEST(RevenuePanelTextsTest, EmptyWindowTextsCountOkDays) {
    using Texts = RevenuePanelTexts;
    // Only the opening is compared: the plural follows the window's length and not the number of
    // published days.
    EXPECT_EQ(Texts::noSalesBody(1, 1).substr(0, 27), "Apple published 1 of 1 day ");
    EXPECT_EQ(Texts::noSalesBody(3, 30).substr(0, 29), "Apple published 3 of 30 days ");
    ManagedApp app;
    app.displayName = "Quill";
    app.bundleId = "com.example.quill";
    // Rows come before days in the arguments. The app has no App Store ID yet, so the text says
    // "not set" and leans on the bundle id.
    EXPECT_EQ(
        Texts::unmatchedBody(5, 2, app),
        "Apple returned 5 sales rows across 2 days for this vendor, but none of them attribute to Quill. The "
        "dashboard matches rows by your App Store ID (not set) and by SKU equal to your bundle id "
        "(com.example.quill).");
    EXPECT_EQ(Texts::unmatchedBody(1, 1, app).substr(0, 38), "Apple returned 1 sales row across 1 da");
    EXPECT_EQ(Texts::appleIdentifiersFootnote(app),
              "This app has no App Store ID set \u2014 open its Settings tab to add it.");
    app.appStoreId = "42";
    EXPECT_EQ(Texts::appleIdentifiersFootnote(app).substr(0, 6), "If 42 ");
}

}  // namespace
}  // namespace vantrel::app
