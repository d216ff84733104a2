#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include "Core/Revenue/DisplayCurrency.hpp"
#include "Core/Stores/ContextsStore.hpp"
#include "Vantrel/Design/StatePill.hpp"
#include "Vantrel/Home/Views/ProceedsCardView.hpp"
#include "Vantrel/Home/Views/WorkspaceHomeView.hpp"
#include "Vantrel/Platform/AppIconCache.hpp"
#include "tests/Vantrel/MinuteChecks.hpp"
#include "tests/Vantrel/ParagraphChecks.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"
#include "tests/support/ShellWorld.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;

class WorkspaceHomeViewTest : public ::testing::Test, protected vantrel::testing::ShellWorld {
protected:
    AppIconCache icons{std::make_shared<vantrel::testing::ScriptedHTTPClient>(), pool};
    std::vector<std::string> opened;

    void seed(int n, const std::string& name, std::optional<std::string> state) {
        const ManagedApp app = addApp(n, name);
        if (!state)
            return;
        const fs::path documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
        const PlatformContext context{ASCPlatform::iOS, AppStoreVersionStateClass::editable,
                                      "2.4." + std::to_string(n), *state, "v"};
        ContextsStore(documents / "Pondrel" / app.slug).save({context}, std::nullopt);
    }
    void settle() {
        index.rebuild(apps.apps());
        pool.runAll();
        QCoreApplication::processEvents();
    }
    WorkspaceHomeView::Sources sources() { return {apps, index, icons, revenue, rates, settings}; }
    static QStringList texts(const QWidget& view) {
        QStringList result;
        for (const auto* label : view.findChildren<QLabel*>())
            result << label->text();
        return result;
    }
};

TEST_F(WorkspaceHomeViewTest, ShowsCountersCardsAndRowsByBucketAndOpensOnATap) {
    seed(1, "Quill", "IN_REVIEW");
    seed(2, "Pebble", "REJECTED");
    seed(3, "Lumen", "READY_FOR_SALE");
    seed(4, "Fresh", std::nullopt);
    seed(5, "Orbit", "PENDING_DEVELOPER_RELEASE");
    settle();
    WorkspaceHomeView view(sources(),
                           {[this](const ManagedApp& app) { opened.push_back(app.displayName); }, {}, {}});
    view.resize(1160, 760);
    view.show();
    QCoreApplication::processEvents();

    const QStringList shown = texts(view);
    for (const char* text : {"5 apps", "need attention", "with Apple", "live", "not pulled",
                             "LIVE ON THE APP STORE", "NOT PULLED YET", "iOS \u00B7 v2.4.2", "com.example.4"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text;

    const auto cards = view.findChildren<QWidget*>(QStringLiteral("appCard"));
    ASSERT_EQ(cards.size(), 3);  // attention (Pebble, Orbit) then with Apple (Quill)
    EXPECT_EQ(view.findChildren<QWidget*>(QStringLiteral("appRow")).size(), 2);

    QPushButton* release = nullptr;
    for (auto* button : view.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Release"))
            release = button;
    ASSERT_TRUE(release);
    release->click();
    QTest::mouseClick(view.findChildren<QWidget*>(QStringLiteral("appRow")).front(), Qt::LeftButton);
    EXPECT_EQ(opened, (std::vector<std::string>{"Orbit", "Lumen"}));

    EXPECT_EQ(WorkspaceHomeView::gridColumns(280), 1);
    EXPECT_EQ(WorkspaceHomeView::gridColumns(572), 2);
    EXPECT_EQ(WorkspaceHomeView::gridColumns(571), 1);
    view.grab().save(QStringLiteral("workspace-home.png"));
}

TEST_F(WorkspaceHomeViewTest, OneAppReadsSingularAndEmptyBucketsLeaveNoGrid) {
    seed(1, "Lumen", "READY_FOR_SALE");
    settle();
    WorkspaceHomeView view(sources(), {[](const ManagedApp&) {}, {}, {}});
    const QStringList shown = texts(view);
    EXPECT_TRUE(shown.contains(QStringLiteral("1 app")));
    EXPECT_FALSE(shown.contains(QStringLiteral("not pulled")));
    EXPECT_TRUE(view.findChildren<QWidget*>(QStringLiteral("appCard")).isEmpty());
}

WorkspaceRevenueSummary weekOf(const std::string& appID) {
    WorkspaceRevenueSummary summary;
    summary.currency = "USD";
    summary.proceeds = 42;
    summary.previousProceeds = 40;
    summary.daily = {1, 5, 3, 8, 2, 12, 11};
    summary.downloads = 9;
    summary.proceedsByCurrency = {{"USD", 42}};
    summary.dailyByCurrency = {{"USD", summary.daily}};
    summary.proceedsByApp = {{appID, 42}};
    summary.proceedsByAppByCurrency = {{appID, {{"USD", 42}}}};
    summary.downloadsByApp = {{appID, 9}};
    summary.publishedDays = 7;
    summary.latestDayPublished = true;
    summary.windowDays = 7;
    return summary;
}

TEST_F(WorkspaceHomeViewTest, TheToolBarImportsAndShowingThePageRefreshesRevenue) {
    seed(1, "Lumen", "READY_FOR_SALE");
    settle();
    int imports = 0;
    WorkspaceHomeView view(sources(), {[](const ManagedApp&) {}, [&] { ++imports; }, {}});
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Workspace"));
    auto* import = view.findChild<QAction*>(QStringLiteral("importApps"));
    ASSERT_TRUE(import);
    EXPECT_EQ(import->text(), QStringLiteral("Import apps"));
    EXPECT_EQ(import->toolTip(), QStringLiteral("Import from App Store Connect or add manually (Ctrl+N)"));
    import->trigger();
    EXPECT_EQ(imports, 1);
    EXPECT_TRUE(revenue.refreshes.empty());
    view.show();
    view.hide();
    view.show();
    EXPECT_EQ(revenue.refreshes, (std::vector<std::size_t>{1, 1}));
    // No revenue yet: no card, no figures.
    EXPECT_FALSE(view.findChild<ProceedsCardView*>());
    EXPECT_FALSE(view.findChild<QLabel*>(QStringLiteral("weekFigures")));
}

TEST_F(WorkspaceHomeViewTest, RevenueShowsTheCardAndEveryAppsWeek) {
    seed(1, "Quill", "IN_REVIEW");
    seed(2, "Lumen", "READY_FOR_SALE");
    settle();
    settings.setValue(QString::fromLatin1(DisplayCurrency::storageKey), QStringLiteral("USD"));
    int settingsOpened = 0;
    WorkspaceHomeView view(sources(), {[](const ManagedApp&) {}, {}, [&] { ++settingsOpened; }});
    view.resize(1160, 760);
    view.show();

    revenue.set(std::nullopt, std::nullopt, {RevenueStatus::Kind::noVendor, ""});
    QPushButton* openSettings = nullptr;
    for (auto* button : view.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Open Settings"))
            openSettings = button;
    ASSERT_TRUE(openSettings);
    openSettings->click();
    EXPECT_EQ(settingsOpened, 1);

    WorkspaceRevenueSummary week = weekOf("00000000-0000-4000-8000-000000000001");
    week.proceedsByApp["00000000-0000-4000-8000-000000000002"] = 5;
    week.downloadsByApp["00000000-0000-4000-8000-000000000002"] = 1;
    revenue.set(week, std::nullopt, {});
    ASSERT_TRUE(view.findChild<ProceedsCardView*>());
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("proceedsChart")));
    const auto figures = view.findChildren<QLabel*>(QStringLiteral("weekFigures"));
    ASSERT_EQ(figures.size(), 2);  // the card's, then the row's
    EXPECT_TRUE(figures[0]->text().endsWith(QStringLiteral(" \u00B7 9 dl / 7d")));
    EXPECT_TRUE(figures[1]->text().endsWith(QStringLiteral(" \u00B7 1 dl / 7d")));
    EXPECT_TRUE(texts(view).filter(QStringLiteral("checked ")).size() == 1);

    auto* reload = view.findChild<QPushButton*>(QStringLiteral("proceedsReload"));
    ASSERT_TRUE(reload);
    reload->click();
    EXPECT_EQ(revenue.reloads, (std::vector<std::size_t>{2}));
    revenue.set(week, std::nullopt, {RevenueStatus::Kind::loading, ""});
    EXPECT_FALSE(view.findChild<QPushButton*>(QStringLiteral("proceedsReload"))->isEnabled());
    view.grab().save(QStringLiteral("workspace-home-revenue.png"));
}

// A long failure in the card's footnote widened the page past its window.
TEST_F(WorkspaceHomeViewTest, TheProceedsFootnoteIsShownWholeAtThePagesWidth) {
    seed(1, "Lumen", "READY_FOR_SALE");
    settle();
    WorkspaceHomeView view(sources(), {[](const ManagedApp&) {}, {}, {}});
    view.resize(1160, 760);
    view.show();
    const std::string failure =
        "Vendor # 85009876: 1 report day(s) failed \u2014 Apple returned an unexpected error (500). For "
        "sales "
        "reports that almost always means the Vendor # doesn't belong to this key's team, or that the key "
        "lacks the Sales and Reports role.";
    revenue.set(weekOf("00000000-0000-4000-8000-000000000001"), std::nullopt,
                {RevenueStatus::Kind::failed, failure});
    QApplication::processEvents();
    const auto* footnote = view.findChild<TokenLabel*>(QStringLiteral("proceedsFootnote"));
    ASSERT_NE(footnote, nullptr);
    EXPECT_TRUE(footnote->text().contains(QStringLiteral("Sales and Reports role")));
    testing::expectShownWhole(view, footnote);
}

// "checked 8 seconds ago" and "updated …" stayed while the page was shown.
TEST_F(WorkspaceHomeViewTest, CheckedAndUpdatedReadAnewEachMinuteWhileShown) {
    seed(1, "Lumen", "READY_FOR_SALE");
    settle();
    const auto checked = index.summary(apps.apps().front()).lastUpdated;
    ASSERT_TRUE(checked);
    vantrel::testing::ManualClock clock(*checked + std::chrono::minutes(5));
    revenue.set(weekOf("00000000-0000-4000-8000-000000000001"), clock.now() - std::chrono::minutes(2), {});
    auto sources = this->sources();
    sources.clock = &clock;
    sources.scheduler = &scheduler;
    WorkspaceHomeView view(sources, {[](const ManagedApp&) {}, {}, {}});
    view.resize(1160, 760);
    testing::expectReadAnewEachMinuteWhileShown(
        {view, scheduler, [&](auto by) { clock.advance(by); },
         [&] {
             return QList<const QLabel*>{testing::shownLabel(view, QStringLiteral("checkedText")),
                                         testing::shownLabel(view, QStringLiteral("proceedsFootnote"))};
         }},
        {"checked 5 minutes ago", "updated 2 minutes ago"},
        {"checked 6 minutes ago", "updated 3 minutes ago"});
}

}  // namespace
}  // namespace vantrel::app
