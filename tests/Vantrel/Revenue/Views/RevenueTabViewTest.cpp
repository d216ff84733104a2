// The Revenue tab on the offscreen platform over a controller restored from fixtures: a 90-day
// dashboard with two failed days and its hover card, a country click and Clear, the currency menu, the
// diagnostics panels and the AI card's states; with renders beside the design gallery
// (VANTREL_RENDER_DIR, revenue-<state>-<scheme>.png).
#include <cmath>

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include "Core/Metadata/PushHistoryEntry.hpp"
#include "Core/Revenue/PacificDays.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Vantrel/Design/Charts/LineChart.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Home/FXRatesModel.hpp"
#include "Vantrel/Revenue/RevenueController.hpp"
#include "Vantrel/Revenue/Views/ProceedsChart.hpp"
#include "Vantrel/Revenue/Views/RevenueDashboard.hpp"
#include "Vantrel/Revenue/Views/RevenueHeader.hpp"
#include "Vantrel/Revenue/Views/RevenueTab.hpp"
#include "Vantrel/Revenue/Views/RevenueWidgets.hpp"
#include "tests/Vantrel/MinuteChecks.hpp"
#include "tests/Vantrel/Revenue/RevenueTestRows.hpp"
#include "tests/Vantrel/Support.hpp"
#include "tests/support/InMemoryPreferences.hpp"
#include "tests/support/InMemorySecretBackend.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

using namespace std::chrono_literals;
using app::testing::Sale;
using Status = SalesReportService::DayResult::Status;
using Panel = RevenueTabRules::Panel;

// 90 Los Angeles days ending 19 March 2026.
std::vector<TimePoint> ninetyDays() {
    // Both ends are included: 12 days of December, 31 of January, 28 of February and 19 of March
    // make 90.
    return PacificDays::enumerateDays(*PacificDays::parseDay("2025-12-20"),
                                      *PacificDays::parseDay("2026-03-19"));
}

// Takes a time point instead of a day of March, because the 90-day window starts in December.
SalesReportService::DayResult dayWith(TimePoint day, std::vector<Sale> sales, Status status = Status::ok()) {
    SalesReportService::DayResult result{day, {}, status};
    for (const auto& sale : sales)
        result.rows.push_back(app::testing::rowOf(sale));
    return result;
}

QString ratesCache(TimePoint fetched) {
    // The cache counts seconds from the start of 2001, which is 978,307,200 seconds after the Unix
    // epoch. A fetch at 1,773,900,000 is thus written as 795592800.
    const double since2001 =
        std::chrono::duration<double>(fetched.time_since_epoch()).count() - 978'307'200.0;
    // Rates are units per one euro. They cover the four currencies of the fixture's sales, so a
    // conversion leaves none of them out. The time is printed without decimals or an exponent.
    return QStringLiteral(
               R"({"fetchedAt": %1, "rates": {"base": "EUR", "date": "2026-03-19", "rates": {)"
               R"("EUR": 1, "USD": 1.1, "GBP": 0.85, "CHF": 0.95, "JPY": 160, "SEK": 11, "NOK": 11.5,)"
               R"("DKK": 7.4, "AUD": 1.6, "CAD": 1.5, "CNY": 7.8, "BRL": 5.5}}})")
        .arg(since2001, 0, 'f', 0);
}

// Holds what a Revenue tab needs: an app, a store, settings, rates and a clock, kept in memory or
// in temporary folders. A test calls `controllerOver`, then `makeTab`, shows the tab and calls
// `settle` before it looks at widgets. The controller belongs to the fixture and the tab to the
// test, so the tab goes first and its reference to the controller stays valid.
class RevenueTabViewTest : public ::testing::Test {
protected:
    RevenueTabViewTest() {
        app_.id = "00000000-0000-4000-8000-000000000001";
        app_.slug = "example";
        app_.displayName = "Example";
        app_.bundleId = app::testing::bundleId;
        app_.appStoreId = app::testing::appStoreId;
        store_->insert(app_);
        // 14:00 on 20 March, the day after the last fixture day, so the whole of 19 March is in
        // the past. The rate store was made before this line but shares the same clock object and
        // sees the new time.
        clock_->set(*PacificDays::parseDay("2026-03-20") + 14h);
    }

    // A controller restored from a snapshot of these days.
    RevenueController& controllerOver(const std::vector<SalesReportService::DayResult>& current,
                                      const std::vector<SalesReportService::DayResult>& previous = {},
                                      std::optional<RevenueAnalysisService::AnalysisResult> analysis = {}) {
        // The days go through ingestRevenue with the app's identifiers first, and the snapshot
        // stores the ingested days rather than the ones passed in.
        const auto ingest = ingestRevenue(current, previous, app_.appStoreId, app_.bundleId, {});
        RevenueSessionCache::Snapshot snapshot;
        snapshot.dayResults = ingest.current;
        snapshot.previousResults = ingest.previous;
        snapshot.selectedCurrency = "USD";
        snapshot.analysis = std::move(analysis);
        // This is the source of "last pulled 5 minutes ago" in the header; the clock stands still
        // until a test advances it.
        snapshot.lastPulledAt = clock_->now() - 5min;
        snapshot.range = RevenueDateRange::last30Days;  // another range would pull at once
        snapshot.cachedAt = clock_->now();
        // Needs at least one day in `current`, as front and back of an empty vector are undefined.
        // Figures on the first and last day give the funnel something to show.
        snapshot.funnel.impressions = {{current.front().date, 1000, std::nullopt},
                                       {current.back().date, 900, std::nullopt}};
        snapshot.funnel.productPageViews = {{current.front().date, 100, std::nullopt}};
        snapshot.funnel.firstTimeDownloads = {{current.front().date, 12, std::nullopt}};
        snapshot.funnel.engagementRows = {};
        // Saved under the app's id before the controller exists, so that the restore below finds
        // it.
        cache_.save(app_.id, snapshot);
        RevenueController::Services services{.store = store_,
                                             .settings = &settings_,
                                             .keychain = keychain_,
                                             .rates = rateStore_,
                                             .clock = clock_,
                                             .cache = &cache_,
                                             .pool = WorkerPool::shared()};
        // A second call in one test would destroy the first controller while a tab could still
        // refer to it, so call this once per test.
        controller_ = std::make_unique<RevenueController>(app_, std::move(services));
        // Conversion is switched off before the restore, so tests start from plain reported USD.
        // The currency menu test turns it on itself.
        controller_->setConvertsCurrencies(false);
        controller_->restoreFromSessionCache();
        return *controller_;
    }

    // Gives 90 days with sales in four countries and currencies. The amounts follow from the index
    // alone, so texts and renders come out the same on each run.
    std::vector<SalesReportService::DayResult> ninetyDayWindow() {
        std::vector<SalesReportService::DayResult> days;
        const auto all = ninetyDays();
        for (std::size_t i = 0; i < all.size(); ++i) {
            // Two neighbouring days fail in the middle, with 40 good days before and 48 after.
            // That leaves 88 pulled days and a single gap in the line.
            if (i == 40 || i == 41) {
                days.push_back(dayWith(all[i], {}, Status::failed("HTTP 500 from App Store Connect")));
                continue;
            }
            const std::string units = std::to_string(1 + (i * 7) % 5);
            // US units run from 2 to 5, German ones from 1 to 3, and British ones alternate
            // between 0 and 1. Day 0 thus has 2, 1, 1 and 0 units, which includes a row that sold
            // nothing.
            days.push_back(dayWith(all[i], {{"US", std::int64_t(2 + i % 4), "0.99", "USD"},
                                            {"DE", std::int64_t(1 + i % 3), "0.89", "EUR"},
                                            {"JP", 1, "120", "JPY"},
                                            {"GB", std::int64_t(i % 2), "0.79", "GBP"}}));
        }
        return days;
    }

    // The tab is sized but not shown, so the caller decides when layout and painting begin. Its
    // settings callback only counts, which lets a test check that a button reached it.
    std::unique_ptr<RevenueTab> makeTab(RevenueController& controller) {
        auto tab = std::make_unique<RevenueTab>(
            RevenueTab::Dependencies{controller, rates_, &settings_, [this] { ++settingsOpened_; }});
        tab->resize(1100, 900);
        return tab;
    }

    // Handling one event can post others, such as a layout after a rebuild, so one pass isn't
    // enough. This doesn't wait for timers; a test that depends on one needs QTest::qWaitFor.
    void settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    testing::ScopedDesignStyle style_;
    // Members are destroyed in reverse order, so the home and the folder must stay above the store
    // and the settings whose files they hold.
    vantrel::testing::TemporaryHome home_;
    QTemporaryDir folder_;
    AppSettings settings_{folder_.filePath(QStringLiteral("settings.ini"))};
    ManagedApp app_;
    std::shared_ptr<CoreStore> store_ = std::make_shared<CoreStore>(home_.home() / "vantrel.store");
    KeychainStore keychain_{KeychainStore::defaultService,
                            std::make_shared<vantrel::testing::InMemorySecretBackend>()};
    std::shared_ptr<vantrel::testing::ManualClock> clock_ = std::make_shared<vantrel::testing::ManualClock>();
    std::shared_ptr<vantrel::testing::InMemoryPreferences> preferences_ =
        std::make_shared<vantrel::testing::InMemoryPreferences>();
    // The comma operator puts the cached rates into the preferences first and then makes the
    // store, so the rates are there whenever it reads them. The HTTP client is given no answers,
    // so the cache is the only source of rates. The preferences and the clock must be declared
    // above this member.
    std::shared_ptr<FXRateStore> rateStore_ =
        (preferences_->setData(FXRateStore::cacheKey,
                               ratesCache(TimePoint(std::chrono::seconds(1'773'900'000))).toStdString()),
         FXRateStore::make(preferences_, std::make_shared<vantrel::testing::ScriptedHTTPClient>(), clock_));
    FXRatesModel rates_{rateStore_};
    RevenueSessionCache cache_;
    // Declared after the settings and the cache, which it uses through plain pointers, so it is
    // destroyed before them.
    std::unique_ptr<RevenueController> controller_;
    int settingsOpened_ = 0;
};

TEST_F(RevenueTabViewTest, ANinetyDayWindowWithTwoFailedDaysBreaksTheLineAndExplainsTheDay) {
    auto& controller = controllerOver(ninetyDayWindow());
    auto tab = makeTab(controller);
    tab->show();
    settle();
    ASSERT_EQ(tab->panel(), Panel::dashboard);
    auto* chart = tab->findChild<ProceedsChart*>();
    ASSERT_NE(chart, nullptr);
    // The failed days cut the line in two.
    EXPECT_EQ(chart->lineChart()->series().size(), 2u);
    const auto* status = tab->header()->statusLine();
    // The text goes on with the time of the last pull, which another test covers, so only its
    // start is compared.
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("88 of 90 days pulled")));
    EXPECT_NE(tab->findChild<QWidget*>(QStringLiteral("kpi-Proceeds")), nullptr);
    EXPECT_NE(tab->findChild<QWidget*>(QStringLiteral("funnelCard")), nullptr);
    testing::saveSchemeRenders(*tab, QStringLiteral("revenue-dashboard"), QSize(1100, 1900));

    const auto& series = controller.derived().dailySeries;
    const QRectF plot = chart->lineChart()->plotRect();
    // The x axis runs in seconds since the epoch, so the day's time has to be converted before the
    // scale can map it to a pixel.
    const double x = chart->lineChart()->xScale().map(
        std::chrono::duration<double>(series[40].date.time_since_epoch()).count());
    // One pixel beside the day's own position must still select that day: the hover snaps to a day
    // and needs no exact hit.
    chart->hoverAt(QPointF(x + 1, plot.center().y()));
    EXPECT_EQ(tab->dashboard()->hoverDate(), series[40].date);
    chart->grab();  // paints the card
    // The rectangle is set when the card is painted, so this check has to follow the grab above.
    // The next one keeps the card at least 4 pixels inside the plot.
    EXPECT_FALSE(chart->tooltipRect().isEmpty());
    EXPECT_GE(chart->tooltipRect().left(), plot.left() + 4);
    testing::saveSchemeRenders(*chart, QStringLiteral("revenue-hover"), QSize(900, 260));
    // No position means that the pointer has left, which must clear the hovered date in the
    // dashboard as well.
    chart->hoverAt(std::nullopt);
    EXPECT_EQ(tab->dashboard()->hoverDate(), std::nullopt);
}

// "last pulled 5 minutes ago" stayed while the tab was shown.
TEST_F(RevenueTabViewTest, TheLastPullReadsAnewEachMinuteWhileShown) {
    auto& controller = controllerOver(ninetyDayWindow());
    // Declared before the tab, which keeps a pointer to it, so that it outlives the tab. The tab
    // is built here by hand because `makeTab` passes no scheduler.
    vantrel::testing::ManualScheduler scheduler;
    RevenueTab tab(RevenueTab::Dependencies{controller, rates_, &settings_, {}, &scheduler});
    tab.resize(1100, 900);
    // The helper gets the clock, the labels to read and a way to settle, then the text expected
    // before and after a minute passes. Clock and scheduler are separate objects: one gives the
    // time, the other fires the minute tick.
    testing::expectReadAnewEachMinuteWhileShown(
        {tab, scheduler, [&](auto by) { clock_->advance(by); },
         [&] { return QList<const QLabel*>{tab.header()->statusLine()}; }, [&] { settle(); }},
        {"88 of 90 days pulled  \u00B7 last pulled 5 minutes ago"},
        {"88 of 90 days pulled  \u00B7 last pulled 6 minutes ago"});
}

// Two rows of 1e308 USD on one day once summed to infinity, and the chart's marks then looped until
// memory ran out: the second row is left out and named, and the chart gets finite marks.
TEST_F(RevenueTabViewTest, ADayPastTheRangeOfADoubleBuildsTheTabAndNamesTheRowLeftOut) {
    std::vector<SalesReportService::DayResult> days;
    const auto all = ninetyDays();
    // The last 30 of the 90 days, indices 60 to 89, with one small sale each.
    for (std::size_t i = all.size() - 30; i < all.size(); ++i)
        days.push_back(dayWith(all[i], {{"US", 1, "0.99", "USD"}}));
    // Each amount fits a double, whose largest value is about 1.8e308, but the sum of 2e308
    // doesn't. The US row comes first and is kept, so the note has to name DE.
    days.back() = dayWith(all.back(), {{"US", 1, "1e308", "USD"}, {"DE", 1, "1e308", "USD"}});
    auto& controller = controllerOver(days);
    auto tab = makeTab(controller);
    tab->show();
    settle();
    ASSERT_EQ(tab->panel(), Panel::dashboard);
    auto* note = tab->findChild<TokenLabel*>(QStringLiteral("leftOutText"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->text().startsWith(QStringLiteral("1 report row left out of the totals")));
    EXPECT_TRUE(note->text().contains(QStringLiteral("DE")));
    auto* chart = tab->findChild<ProceedsChart*>();
    ASSERT_NE(chart, nullptr);
    const auto& marks = chart->lineChart()->yAxis().ticks;
    ASSERT_FALSE(marks.empty());
    // An infinite range would show up here as marks that aren't finite.
    for (const auto& mark : marks)
        EXPECT_TRUE(std::isfinite(mark.value));
    EXPECT_TRUE(std::isfinite(controller.derived().totalProceeds));
}

TEST_F(RevenueTabViewTest, EventBadgesNameTheirEventsInATooltipUpToTheLastDaysEvening) {
    const auto days = ninetyDays();
    // There is no session, so each push is an event of its own. The app's id ties the entry to the
    // app under test.
    const auto push = [&](TimePoint at, const char* locale) {
        return PushHistoryEntry(at, locale, FieldType::subtitle, "", "", true, std::nullopt, std::nullopt,
                                "2.1", std::nullopt, std::nullopt, app_.id);
    };
    // Stored before the controller is made, so that its events include them. Both pushes carry
    // 2.1, and the first version in a window makes no event, which leaves exactly two.
    PushHistoryEntry::insert(*store_, {push(days[60] + 10h, "en-US"), push(days.back() + 20h, "de-DE")});
    auto& controller = controllerOver(ninetyDayWindow());
    ASSERT_EQ(controller.events().size(), 2u);
    auto tab = makeTab(controller);
    tab->show();
    settle();
    auto* chart = tab->findChild<ProceedsChart*>();
    ASSERT_NE(chart, nullptr);
    auto* overlay = chart->findChild<QWidget*>(QStringLiteral("proceedsChartOverlay"));
    ASSERT_NE(overlay, nullptr);
    // Returns a null point when there is no badge. It uses EXPECT because ASSERT returns without a
    // value, which a lambda with a result can't do.
    const auto badgeOf = [&](const RevenueEvent& event) {
        const auto badge = chart->badgeRect(event);
        EXPECT_TRUE(badge && chart->rect().contains(badge->toAlignedRect())) << event.title;
        return badge ? badge->center().toPoint() : QPoint();
    };
    // Sends the help event directly, so the test depends on neither the real pointer nor the
    // tooltip delay. Badge points are in the chart's coordinates and are used here as the
    // overlay's, so both must share their top left corner.
    const auto helpAt = [&](QPoint at) {
        QHelpEvent help(QEvent::ToolTip, at, overlay->mapToGlobal(at));
        QApplication::sendEvent(overlay, &help);
    };
    // The tooltip holds rich text that keeps its spaces, so the expected plain text takes the same
    // conversion before the comparison.
    const auto tip = [](const char* text) {
        return Qt::convertFromPlainText(QString::fromUtf8(text), Qt::WhiteSpacePre);
    };
    const QPoint middle = badgeOf(controller.events().front());
    const QPoint last = badgeOf(controller.events().back());
    helpAt(middle);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), tip("Metadata push \u00B7 Pushed subtitle (en-US)"));
    helpAt(last);
    EXPECT_EQ(QToolTip::text(), tip("Metadata push \u00B7 Pushed subtitle (de-DE)"));

    // Away from the badges the tooltip goes; so it does over a badge once the events are hidden.
    helpAt(middle + QPoint(0, 60));
    // Qt hides a tooltip after a short delay, so the test waits for it to go instead of checking
    // at once.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
    // The tooltip is brought back first; otherwise its absence after the events are hidden would
    // prove nothing.
    helpAt(middle);
    ASSERT_TRUE(QToolTip::isVisible());
    controller.setShowEvents(false);
    helpAt(middle);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
}

TEST_F(RevenueTabViewTest, ACountryClickScopesTheDashboardAndClearBringsEverythingBack) {
    auto& controller = controllerOver(ninetyDayWindow());
    auto tab = makeTab(controller);
    tab->show();
    settle();
    EXPECT_EQ(tab->findChild<QWidget*>(QStringLiteral("filterBar")), nullptr);
    auto* america = tab->findChild<QAbstractButton*>(QStringLiteral("country-US"));
    ASSERT_NE(america, nullptr);
    america->click();
    settle();
    EXPECT_EQ(controller.selectedCountry(), "US");
    auto* label = tab->findChild<TokenLabel*>(QStringLiteral("filterLabel"));
    ASSERT_NE(label, nullptr);
    // The country code US has to appear under its English name; whatever stands before the name in
    // the label is left open.
    EXPECT_TRUE(label->text().endsWith(QStringLiteral("United States")));
    testing::saveSchemeRenders(*tab, QStringLiteral("revenue-filtered"), QSize(1100, 1900));
    auto* clear = tab->findChild<QPushButton*>(QStringLiteral("clearFilters"));
    ASSERT_NE(clear, nullptr);
    clear->click();
    settle();
    EXPECT_EQ(controller.selectedCountry(), std::nullopt);
    // findChild also finds hidden widgets, so a null result shows that the bar was removed and not
    // merely hidden.
    EXPECT_EQ(tab->findChild<QWidget*>(QStringLiteral("filterBar")), nullptr);
}

TEST_F(RevenueTabViewTest, AFilterThatLeavesNothingKeepsTheDashboardAndItsClear) {
    auto days = ninetyDayWindow();
    // This row differs from the app in both SKU and Apple identifier, so it belongs to the vendor
    // but not to the app. Choosing its SKU leaves no sales to show, while the window itself still
    // has data.
    days.back().rows.push_back(
        app::testing::rowOf({"FR", 3, "2", "USD", "com.other.app", "999", "Other app"}));
    auto& controller = controllerOver(days);
    auto tab = makeTab(controller);
    tab->show();
    settle();
    controller.setSelectedSKU("com.other.app");
    settle();
    EXPECT_FALSE(controller.derived().hasData);
    // Falling back to an empty panel here would take away the Clear button, the way out of the
    // filter.
    EXPECT_EQ(tab->panel(), Panel::dashboard);
    EXPECT_NE(tab->findChild<QPushButton*>(QStringLiteral("clearFilters")), nullptr);
}

TEST_F(RevenueTabViewTest, TheCurrencyMenuConvertsOrShowsOneReportedCurrency) {
    auto& controller = controllerOver(ninetyDayWindow());
    auto tab = makeTab(controller);
    tab->show();
    settle();
    auto* menu = tab->header()->currencyMenu();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->text(), QStringLiteral("USD"));
    // The prefix of the object name tells the two sections apart, since a code such as GBP can
    // stand in both.
    auto* toGBP = menu->menu()->findChild<QAction*>(QStringLiteral("convert-GBP"));
    ASSERT_NE(toGBP, nullptr);
    toGBP->trigger();
    settle();
    EXPECT_TRUE(controller.convertsCurrencies());
    EXPECT_EQ(controller.selectedCurrency(), "GBP");
    // Converting remembers its target currency in the settings. The choice of a reported currency
    // further down leaves that value at GBP, so the two kinds of choice don't overwrite each
    // other.
    EXPECT_EQ(settings_.stringValue(QStringLiteral("Revenue.displayCurrency")), QStringLiteral("GBP"));
    EXPECT_EQ(menu->text(), QStringLiteral("\u2248 GBP"));
    EXPECT_TRUE(menu->toolTip().contains(QStringLiteral("2026-03-19")));
    // Looked up only after the first choice has settled, so the pointer is good even if the menu
    // was filled anew.
    auto* reported = menu->menu()->findChild<QAction*>(QStringLiteral("reported-EUR"));
    ASSERT_NE(reported, nullptr);
    reported->trigger();
    settle();
    EXPECT_FALSE(controller.convertsCurrencies());
    EXPECT_EQ(controller.selectedCurrency(), "EUR");
    EXPECT_EQ(settings_.stringValue(QStringLiteral("Revenue.displayCurrency")), QStringLiteral("GBP"));
    EXPECT_EQ(menu->text(), QStringLiteral("EUR"));
}

TEST_F(RevenueTabViewTest, DiagnosticsExplainAWindowWithoutUsableDays) {
    std::vector<SalesReportService::DayResult> failing;
    // Five days fail with one reason and two with another. The more frequent one leads the panel,
    // which leaves exactly one for "Other failure reasons (1)".
    for (int day = 1; day <= 7; ++day)
        failing.push_back(app::testing::dayOf(day, {}, Status::failed(day <= 5 ? "HTTP 401" : "HTTP 500")));
    auto& controller = controllerOver(failing);
    auto tab = makeTab(controller);
    tab->show();
    settle();
    ASSERT_EQ(tab->panel(), Panel::pullDiagnostics);
    auto* headline = tab->findChild<TokenLabel*>(QStringLiteral("panelHeadline"));
    ASSERT_NE(headline, nullptr);
    EXPECT_EQ(headline->text(), QStringLiteral("Every day's report returned an error"));
    EXPECT_NE(tab->findChild<QWidget*>(QStringLiteral("What Apple said")), nullptr);
    EXPECT_NE(tab->findChild<QWidget*>(QStringLiteral("Common causes")), nullptr);
    EXPECT_EQ(tab->findChild<QWidget*>(QStringLiteral("If this looks wrong")), nullptr);
    auto* others = tab->findChild<QToolButton*>(QStringLiteral("otherReasons"));
    ASSERT_NE(others, nullptr);
    EXPECT_EQ(others->text(), QStringLiteral("Other failure reasons (1)"));
    testing::saveSchemeRenders(*tab, QStringLiteral("revenue-diagnostics"), QSize(1000, 900));
    auto* settings = tab->findChild<QPushButton*>(QStringLiteral("panelSettings"));
    ASSERT_NE(settings, nullptr);
    settings->click();
    // The click runs the callback at once, so no settling is needed before the count is read.
    EXPECT_EQ(settingsOpened_, 1);
}

TEST_F(RevenueTabViewTest, RowsOfOtherAppsShowWhatTheVendorReported) {
    // One foreign sale and one empty but successful day: the pull worked and brought rows, none of
    // them for this app. That separates this panel from the diagnostics and from noSales.
    auto& controller =
        controllerOver({app::testing::dayOf(1, {{"US", 1, "1", "USD", "com.other.app", "999", "Other app"}}),
                        app::testing::dayOf(2, {})});
    auto tab = makeTab(controller);
    tab->show();
    settle();
    ASSERT_EQ(tab->panel(), Panel::unmatchedRows);
    auto* headline = tab->findChild<TokenLabel*>(QStringLiteral("panelHeadline"));
    ASSERT_NE(headline, nullptr);
    EXPECT_EQ(headline->text(), QStringLiteral("No rows match this app \u2014 but the vendor has sales"));
    testing::saveSchemeRenders(*tab, QStringLiteral("revenue-unmatched"), QSize(1000, 800));
}

TEST_F(RevenueTabViewTest, TheAICardFollowsTheAnalysis) {
    // The reading comes back with the session snapshot, so the card shows its result without
    // running an analysis.
    RevenueAnalysisService::AnalysisResult reading{
        "Proceeds held steady; a push on the 9th lines up with more US downloads.",
        {{"US carried the window", "Two thirds of proceeds.",
          RevenueAnalysisService::AnalysisResult::Finding::Kind::positive},
         {"Two days failed", "Their reports errored.",
          RevenueAnalysisService::AnalysisResult::Finding::Kind::negative}},
        RevenueAnalysisService::AnalysisResult::Confidence::medium};
    auto& controller = controllerOver(ninetyDayWindow(), {}, reading);
    auto tab = makeTab(controller);
    tab->show();
    settle();
    auto* summary = tab->findChild<TokenLabel*>(QStringLiteral("aiSummary"));
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->text(), QString::fromStdString(reading.summary));
    EXPECT_EQ(tab->findChildren<QWidget*>(QStringLiteral("finding")).size(), 2);
    EXPECT_NE(tab->findChild<QWidget*>(QStringLiteral("confidenceBadge")), nullptr);
    // Without a currency the run fails at once and says why.
    controller.setSelectedCurrency(std::nullopt);
    auto* again = tab->findChild<QPushButton*>(QStringLiteral("aiRun"));
    ASSERT_NE(again, nullptr);
    again->click();
    settle();
    auto* failure = tab->findChild<TokenLabel*>(QStringLiteral("aiFailure"));
    ASSERT_NE(failure, nullptr);
    // The text is compared with the controller's own constant, so a new wording there needs no
    // change here.
    EXPECT_EQ(failure->text(), QString::fromLatin1(RevenueController::noCurrencyMessage));
}

// One 10,000-character word in the AI's reading once stretched the dashboard to 88,750 pixels: the
// reading wraps inside the word, and every label stays within the tab.
TEST_F(RevenueTabViewTest, AWordLongerThanTheLineInTheAIReadingWrapsWithinTheTab) {
    // Without a space in it the word offers no normal place to break, so only a break inside the
    // word can keep it within the line.
    const std::string word(10000, 'w');
    RevenueAnalysisService::AnalysisResult reading{
        "Proceeds held steady " + word,
        {{"Finding " + word, word, RevenueAnalysisService::AnalysisResult::Finding::Kind::positive}},
        RevenueAnalysisService::AnalysisResult::Confidence::medium};
    auto& controller = controllerOver(ninetyDayWindow(), {}, reading);
    auto tab = makeTab(controller);
    tab->show();
    settle();
    auto* summary = tab->findChild<TokenLabel*>(QStringLiteral("aiSummary"));
    ASSERT_NE(summary, nullptr);
    // The label must be as tall as its text needs at the width it was given, or lines would be cut
    // off. The 20 lines below rule out a text that fits by staying short.
    EXPECT_GE(summary->height(), summary->heightForWidth(summary->width()));
    EXPECT_GT(summary->height(), 20 * summary->fontMetrics().lineSpacing());
    const QWidget* viewport = tab->dashboard()->viewport();
    EXPECT_LE(tab->dashboard()->sections()->width(), viewport->width());
    for (const auto* label : tab->findChildren<TokenLabel*>()) {
        // Hidden labels may not have been laid out yet, so their size says nothing about what is
        // on screen.
        if (!label->isVisible())
            continue;
        // A label's position is relative to its parent, so it is mapped to the tab before the
        // right edges are compared.
        const QRect shown(label->mapTo(tab.get(), QPoint(0, 0)), label->size());
        EXPECT_LE(shown.right(), tab->width()) << label->text().left(40).toStdString();
    }
}

}  // namespace
}  // namespace vantrel::app
