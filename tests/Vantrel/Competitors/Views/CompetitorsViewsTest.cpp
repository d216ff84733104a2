// The competitor views offscreen, over a real data store and loopback stand-ins of the public App
// Store: the keys of the add sheet, the tab's states, and a gallery of every view in both schemes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include "Core/Tracking/CompetitorSnapshot.hpp"
#include "Vantrel/Competitors/Views/AddCompetitorSheet.hpp"
#include "Vantrel/Competitors/Views/CompetitorComparisonView.hpp"
#include "Vantrel/Competitors/Views/CompetitorsStackedView.hpp"
#include "Vantrel/Competitors/Views/CompetitorsTab.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Platform/AppIconCache.hpp"
#include "tests/Vantrel/Competitors/CompetitorsWorld.hpp"
#include "tests/Vantrel/MinuteChecks.hpp"
#include "tests/Vantrel/ParagraphChecks.hpp"
#include "tests/Vantrel/Support.hpp"
#include "tests/support/RecordingDesktopServices.hpp"

namespace vantrel::app {
namespace {

using namespace std::chrono;
using vantrel::testing::RecordedRequest;
using vantrel::testing::ScriptedAnswer;

// Gives the inside of a JSON array without its brackets: two shots make two quoted addresses with
// one comma between them, and none make an empty string, which still leaves a valid empty array.
std::string shots(int count) {
    std::string urls;
    for (int n = 0; n < count; ++n)
        urls += std::string(n ? "," : "") + "\"https://cdn.example/" + std::to_string(n) + ".png\"";
    return urls;
}

// Builds a lookup answer with one result. The id goes in without quotes, as a JSON number, and the
// name and genre go in as they are, so they must hold no quote or backslash that would break the
// JSON.
std::string lookup(const std::string& id, const std::string& name, const std::string& genre) {
    return R"({"resultCount":1,"results":[{"trackId":)" + id + R"(,"trackName":")" + name +
           R"(","sellerName":"Quiet Labs","primaryGenreName":")" + genre +
           R"(","averageUserRating":4.56,"userRatingCount":1234,"formattedPrice":"Free","version":"3.2",)"
           R"("currentVersionReleaseDate":"2025-12-01T08:00:00Z","description":"Plan the day in a calm list with )"
           R"(reminders, tags and a widget that shows what is next.","screenshotUrls":[)" +
           shots(11) + "]}]}";
}

// The world comes first among the members because the icon cache and the controller are built from
// its pool, store and servers, and it must still be there when they are destroyed. Its app has the
// App Store id 100, which the lookup below answers as the user's own app.
class CompetitorsViewsTest : public ::testing::Test {
protected:
    CompetitorsViewsTest() {
        world_.itunes.on("GET", "/lookup", [](const RecordedRequest& request) {
            // Cuts out the value after "id=". In "id=200&country=us" the value starts at 3 and the
            // next ampersand is at 6, so three characters are taken: "200". With no ampersand
            // after it, the length is clamped to the rest of the query.
            const auto start = request.query.find("id=") + 3;
            const std::string appId = request.query.substr(start, request.query.find('&', start) - start);
            if (appId == "100")
                return ScriptedAnswer{200, {}, lookup("100", "Notes", "Productivity")};
            // An unknown id gets a successful answer with no results, not an HTTP error; the
            // gallery's app 999 takes this path too.
            if (appId != "200" && appId != "202")  // 201, the second of the list, fails its refresh
                return ScriptedAnswer{200, {}, R"({"resultCount":0,"results":[]})"};
            // Indexed by the id less 200, so 200 gives the first name and 202 the third. The
            // middle name is never picked, since 201 has returned above, but it keeps the other
            // two in their places.
            const char* names[] = {"Daybook Planner", "Listwise", "Focus Timer"};
            return ScriptedAnswer{200, {}, lookup(appId, names[std::stoi(appId) - 200], "Productivity")};
        });
        // The two results differ on purpose in shape: the first has each field the sheet may show,
        // the second only an id, a name and an artist in place of a seller.
        world_.itunes.on("GET", "/search",
                         {200,
                          {},
                          R"({"resultCount":2,"results":[{"trackId":200,"trackName":"Daybook Planner",)"
                          R"("sellerName":"Quiet Labs","primaryGenreName":"Productivity",)"
                          R"("averageUserRating":4.56,"userRatingCount":12345,"description":"A calm )"
                          R"(planner for busy days."},{"trackId":201,"trackName":"Listwise",)"
                          R"("artistName":"Ana Ortiz"}]})"});
        // The wildcard answers whichever chart under that path is asked for. App 300 carries a
        // genre, while app 200 has an empty genre list.
        world_.charts.on("GET", "/api/v2/*",
                         {200,
                          {},
                          R"({"feed":{"results":[{"id":"300","name":"Focus Timer","artistName":"Tomato Co",)"
                          R"("genres":[{"genreId":"6007","name":"Productivity"}]},{"id":"200",)"
                          R"("name":"Daybook Planner","artistName":"Quiet Labs","genres":[]}]}})"});
        world_.web.on("GET", "*",
                      {200, {}, R"(<html><p class="subtitle">Jot it down fast</p></html>)", "text/html"});
        controller_ = world_.makeController();
    }

    // Puts three competitors in the store in the states the views must tell apart: the first with
    // a full capture, the second with none, the third with a capture whose product page could not
    // be read. It tells no controller, so a tab that is already open needs competitorsWritten()
    // afterwards.
    void seed() {
        world_.track(id(1), "200", "Daybook Planner", TimePoint(seconds(1000)));
        world_.track(id(2), "201", "Listwise", TimePoint(seconds(2000)));
        world_.track(id(3), "202", "Focus Timer", TimePoint(seconds(3000)));
        CompetitorSnapshot snapshot;
        snapshot.id = "00000000-0000-4000-8000-0000000005a1";
        snapshot.capturedAt = world_.clock->now() - hours(30);
        snapshot.name = "Daybook Planner";
        snapshot.subtitle = "Plan your day calmly";
        snapshot.sellerName = "Quiet Labs";
        snapshot.primaryGenre = "Productivity";
        snapshot.averageRating = 4.56;
        snapshot.aggregateRatingCount = 1234;
        snapshot.price = 2.99;
        snapshot.currency = "USD";
        snapshot.version = "5.1";
        snapshot.lastUpdateDate = "2025-12-03T10:00:00Z";
        snapshot.appDescription = "Daybook keeps your plans, notes and habits in one calm place.";
        snapshot.competitor = id(1);
        CompetitorSnapshot::insert(*world_.store, snapshot);
        // The same object is written a second time under a new id. Only the subtitle, the failed
        // page and the owner change; the other values, the name included, stay those of the first
        // capture.
        snapshot.id = "00000000-0000-4000-8000-0000000005a2";
        snapshot.subtitle = "";
        snapshot.htmlFetchFailed = true;
        snapshot.competitor = id(3);
        CompetitorSnapshot::insert(*world_.store, snapshot);
    }

    // Gives the store's id of a competitor, not its App Store id: id(1) ends in 201 but belongs to
    // app 200. The number must be a single digit to keep the last group at twelve characters.
    static std::string id(int n) { return "00000000-0000-4000-8000-00000000020" + std::to_string(n); }

    app::testing::CompetitorsWorld world_{"100"};
    // Shares the world's pool, so settle() runs the icon work along with the controller's.
    AppIconCache icons_{std::make_shared<CurlHTTPClient>(), world_.pool};
    vantrel::testing::RecordingDesktopServices desktop_;
    std::shared_ptr<CompetitorsController> controller_;
};

// In a Qt dialog, Return presses a default or auto-default button, which could close the sheet or
// start a second search. The test therefore checks the effect, one request and a sheet still open,
// and then the cause, that no button is marked so.
TEST_F(CompetitorsViewsTest, ReturnInTheSearchFieldSearchesAndKeepsTheSheetOpenWhileEscapeClosesIt) {
    AddCompetitorSheet sheet(*controller_, "us", icons_);
    sheet.show();
    // Lets the work started by opening the sheet finish, so what follows comes from the typing
    // alone.
    world_.settle();
    QTest::keyClicks(sheet.searchField(), "daybook");
    QTest::keyClick(sheet.searchField(), Qt::Key_Return);
    world_.settle();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(world_.requestsTo(world_.itunes, "/search"), 1u);
    EXPECT_EQ(sheet.model().searchResults().size(), 2u);
    for (auto* button : sheet.findChildren<QPushButton*>())
        EXPECT_FALSE(button->isDefault() || button->autoDefault()) << button->text().toStdString();
    QTest::keyClick(sheet.searchField(), Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
}

// The tab is made over an empty store first, so the same widgets are seen going from nothing
// tracked to three competitors and then to two.
TEST_F(CompetitorsViewsTest, TheTabFollowsTheStoreAndOpensProductLinks) {
    CompetitorsTab tab(controller_, &desktop_, icons_);
    auto* count = tab.findChild<TokenLabel*>("competitorCount");
    EXPECT_EQ(count->text(), "Track competing apps to compare titles, subtitles, and ratings.");
    EXPECT_FALSE(tab.findChild<QPushButton*>("refreshAll")->isEnabled());
    EXPECT_FALSE(tab.findChild<QPushButton*>("stackedView")->isEnabled());
    seed();
    // The rows were written behind the controller's back; this call is what makes the tab read
    // them. No settle() follows, so the new count must be there when the call returns.
    controller_->competitorsWritten();
    EXPECT_EQ(count->text(), "3 competitors tracked");
    EXPECT_TRUE(tab.findChild<QPushButton*>("refreshAll")->isEnabled());
    auto rows = tab.findChildren<QWidget*>("competitorRow");
    ASSERT_EQ(rows.size(), 3);
    // The buttons are found by position: the first opens the product page and the second removes
    // the competitor. A button added ahead of them would shift both. The first row is app 201,
    // although it was the second one created.
    QTest::mouseClick(rows[0]->findChildren<QPushButton*>()[0], Qt::LeftButton);
    ASSERT_EQ(desktop_.opened.size(), 1u);
    EXPECT_TRUE(desktop_.opened[0].endsWith("/us/app/id201"));
    // The removal shows in the count with no settle(). The row that was clicked may be gone after
    // this, so the list of rows must not be used again.
    QTest::mouseClick(rows[0]->findChildren<QPushButton*>()[1], Qt::LeftButton);
    EXPECT_EQ(count->text(), "2 competitors tracked");
}

// The tab's empty state was cut at its top and bottom, and the search's error could not be read.
TEST_F(CompetitorsViewsTest, TheEmptyStateAndASearchErrorAreShownWhole) {
    CompetitorsTab tab(controller_, &desktop_, icons_);
    tab.resize(640, 600);
    tab.show();
    world_.settle();
    testing::expectShownWhole(tab, tab.findChild<TokenLabel*>("competitorsEmptyText"));

    // Takes the place of the fixture's search answer, for this test's server only.
    world_.itunes.on("GET", "/search", {500, {}, "down"});
    AddCompetitorSheet sheet(*controller_, "us", icons_);
    sheet.resize(640, 560);
    sheet.show();
    world_.settle();
    QTest::keyClicks(sheet.searchField(), "daybook");
    QTest::keyClick(sheet.searchField(), Qt::Key_Return);
    world_.settle();
    // The sheet can hold several labels with this name, one for each place that may show a
    // message, so the one on screen is picked by its visibility.
    const TokenLabel* shown = nullptr;
    for (const auto* message : sheet.findChildren<TokenLabel*>("placeholderMessage"))
        if (message->isVisible())
            shown = message;
    ASSERT_NE(shown, nullptr);
    // An empty label would pass the check for being shown whole, so the text is checked first.
    EXPECT_FALSE(shown->text().isEmpty());
    testing::expectShownWhole(sheet, shown);
}

// A rating of 1e308 was written out in 317 digits, and a name of 3,000 letters without a space kept to
// one line: the comparison and the stacked view scrolled sideways.
TEST_F(CompetitorsViewsTest, AnImpossibleRatingAndAnUnbrokenNameKeepEachViewWithinItsWidth) {
    // One unbroken run of a wide letter gives word wrapping no place to break, which is the
    // hardest case for a label that must stay within its view.
    const std::string longName(3000, 'W');
    // Answers every id with the long name, so the user's own side of each view is as extreme as
    // the competitor's capture stored below.
    world_.itunes.on("GET", "/lookup", [&](const RecordedRequest&) {
        std::string answer = lookup("100", longName, longName);
        const std::string rating = R"("averageUserRating":4.56)";
        // Relies on the exact rating text that lookup() writes. If that text changes, find() gives
        // npos and replace() throws, so the test cannot go on with an ordinary rating.
        answer.replace(answer.find(rating), rating.size(), R"("averageUserRating":1e308)");
        return ScriptedAnswer{200, {}, answer};
    });
    world_.track(id(1), "200", longName, TimePoint(seconds(1000)));
    CompetitorSnapshot snapshot;
    snapshot.id = "00000000-0000-4000-8000-0000000005a1";
    snapshot.capturedAt = world_.clock->now() - hours(1);
    snapshot.name = snapshot.subtitle = snapshot.sellerName = snapshot.primaryGenre = longName;
    snapshot.appDescription = snapshot.releaseNotes = longName;
    snapshot.averageRating = 1e308;
    snapshot.aggregateRatingCount = 12;
    snapshot.competitor = id(1);
    CompetitorSnapshot::insert(*world_.store, snapshot);
    const auto competitor = *TrackedCompetitor::find(*world_.store, id(1));

    // Factories rather than widgets, so each view is made, shown and destroyed in its own turn,
    // and one cannot disturb the other's layout.
    const std::pair<const char*, std::function<std::unique_ptr<QWidget>()>> views[] = {
        {"the comparison",
         [&] { return std::make_unique<CompetitorComparisonView>(*controller_, competitor); }},
        {"the stacked view",
         [&] { return std::make_unique<CompetitorsStackedView>(*controller_, &desktop_, icons_); }},
    };
    for (const auto& [name, make] : views) {
        SCOPED_TRACE(name);
        const auto view = make();
        view->resize(720, 900);
        view->show();
        world_.settle();
        // A view without the toggle skips this step; one that has it is opened, as its longest
        // content is hidden until then.
        if (auto* toggle = view->findChild<QToolButton*>("fullTextsToggle")) {
            toggle->click();  // the full texts carry the name in their titles
            world_.settle();
        }
        QCoreApplication::processEvents();
        int longNames = 0;
        for (const auto* label : view->findChildren<TokenLabel*>()) {
            // A hidden label need not have been laid out, so its size would say nothing.
            if (!label->isVisible())
                continue;
            // Six digits in a row mark a rating written out in full; the rating count here is 12,
            // so nothing else in the data should reach that length.
            EXPECT_FALSE(label->text().contains(QRegularExpression(QStringLiteral("\\d{6}"))))
                << label->text().toStdString();
            // Looks for the first 200 letters instead of all 3,000, so a label that adds words of
            // its own or shortens the name is still measured.
            if (label->text().contains(QString::fromStdString(longName.substr(0, 200)))) {
                ++longNames;
                testing::expectShownWhole(*view, label);
            }
        }
        // Without a lower limit the loop would pass when no label carried the name at all.
        EXPECT_GE(longNames, 4);  // titles, subtitles, sellers and genres
    }
}

// "2 hours ago" stayed on the rows and the comparison while they were shown.
TEST_F(CompetitorsViewsTest, CapturesReadAnewEachMinuteWhileShown) {
    world_.track(id(1), "200", "Daybook Planner", TimePoint(seconds(1000)));
    CompetitorSnapshot snapshot;
    snapshot.id = "00000000-0000-4000-8000-0000000005a1";
    // The two ages differ, 5 minutes for the capture and 20 for the app's last update, so a label
    // that reads the wrong one of them is noticed.
    snapshot.capturedAt = world_.clock->now() - minutes(5);
    snapshot.lastUpdateDate = iso8601(world_.clock->now() - minutes(20));
    snapshot.competitor = id(1);
    CompetitorSnapshot::insert(*world_.store, snapshot);
    const auto competitor = *TrackedCompetitor::find(*world_.store, id(1));

    // The lists go together by position: the first text of whenShown and of aMinuteLater belongs
    // to the first name in labels. The widget comes from a factory, as each screen is built only
    // when its turn comes.
    struct Screen {
        const char* name;
        std::function<std::unique_ptr<QWidget>()> make;
        std::vector<const char*> labels;
        QStringList whenShown, aMinuteLater;
    };
    const Screen screens[] = {
        {"the list",
         [&] { return std::make_unique<CompetitorsTab>(controller_, &desktop_, icons_); },
         {"updatedValue", "captureText"},
         {"20 minutes ago", "5 minutes ago"},
         {"21 minutes ago", "6 minutes ago"}},
        {"the comparison",
         [&] { return std::make_unique<CompetitorComparisonView>(*controller_, competitor); },
         {"comparisonCaption"},
         {"Compared in US \u00B7 competitor refreshed 5 minutes ago"},
         {"Compared in US \u00B7 competitor refreshed 6 minutes ago"}},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        const auto view = screen.make();
        testing::expectReadAnewEachMinuteWhileShown(
            {*view, world_.scheduler, [&](auto by) { world_.clock->advance(by); },
             [&] {
                 // Looks the labels up at each call and keeps no pointers, so a view may rebuild
                 // its rows between two readings.
                 QList<const QLabel*> labels;
                 for (const char* name : screen.labels)
                     labels << testing::shownLabel(*view, QString::fromLatin1(name));
                 return labels;
             },
             [&] { world_.settle(); }},
            screen.whenShown, screen.aMinuteLater);
        // Takes back the minute the check moved the clock on. Without it the second screen would
        // open with "6 minutes ago" where 5 is expected.
        world_.clock->advance(-minutes(1));
    }
}

// Walks the views through their states and saves a picture of each. The order of the steps is what
// makes the states: a picture taken before settle() shows work under way, one taken after it shows
// the outcome.
TEST_F(CompetitorsViewsTest, Gallery) {
    using vantrel::app::testing::saveSchemeRenders;
    vantrel::app::testing::ScopedDesignStyle style;
    {
        // The inner scope destroys this tab before seed(), so the empty picture is taken with
        // nothing in the store.
        CompetitorsTab tab(controller_, &desktop_, icons_);
        saveSchemeRenders(tab, "competitors-tab-empty", {900, 420});
    }
    seed();
    // The first competitor has a capture and the second has none, which gives the comparison's two
    // forms.
    for (const auto& [competitor, name] :
         {std::pair{id(1), "refreshed"}, std::pair{id(2), "never-refreshed"}}) {
        CompetitorComparisonView comparison(*controller_,
                                            *TrackedCompetitor::find(*world_.store, competitor));
        world_.settle();
        saveSchemeRenders(comparison, QStringLiteral("competitors-compare-") + name, {900, 900});
    }
    {
        CompetitorsStackedView stacked(*controller_, &desktop_, icons_);
        world_.settle();
        saveSchemeRenders(stacked, "competitors-stacked", {980, 1300});
    }
    CompetitorsTab tab(controller_, &desktop_, icons_);
    saveSchemeRenders(tab, "competitors-tab", {980, 420});
    // Only queues the refresh, as the pool runs nothing by itself. The next picture therefore
    // catches the tab while running, and the one after settle() shows the result, with app 201
    // failing.
    controller_->refreshAll();
    saveSchemeRenders(tab, "competitors-tab-running", {980, 420});
    world_.settle();
    saveSchemeRenders(tab, "competitors-tab-refreshed", {980, 420});

    AddCompetitorSheet sheet(*controller_, "us", icons_);
    saveSchemeRenders(sheet, "competitors-sheet-idle", {760, 600});
    sheet.show();
    world_.settle();
    QTest::keyClicks(sheet.searchField(), "daybook");
    QTest::keyClick(sheet.searchField(), Qt::Key_Return);
    world_.settle();
    saveSchemeRenders(sheet, "competitors-sheet-search", {760, 600});
    sheet.model().setMode(AddCompetitorModel::Mode::browse);
    world_.settle();
    saveSchemeRenders(sheet, "competitors-sheet-chart", {760, 600});
    // The lookup has no result for 999, so this attempt to track it brings up the sheet's error.
    sheet.model().track("999", "Gone App");
    world_.settle();
    saveSchemeRenders(sheet, "competitors-sheet-error", {760, 600});
}

}  // namespace
}  // namespace vantrel::app
