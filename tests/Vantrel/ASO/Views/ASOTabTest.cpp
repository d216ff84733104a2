/*
 * Drives the ASO tab through a workspace model from the ASOTabWorld fixture, alone, inside the
 * app's detail view or through a session store. Tests prepare keywords, app records or environment
 * first, then build the model, show the tab and read its labels, list model or recorded refresh
 * calls. Timed behaviour moves when a test advances the scheduler, and settle() follows where
 * started work must finish before a check. Showing, hiding and switching sub-tabs matter because
 * they start and stop that timed work.
 */
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include <QListView>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "Core/Client/CurlHTTPClient.hpp"
#include "Core/Stores/BookmarkResolver.hpp"
#include "Vantrel/ASO/Views/ASOTab.hpp"
#include "Vantrel/ASO/Views/KeywordListModel.hpp"
#include "Vantrel/ASO/Views/KeywordWorkspace.hpp"
#include "Vantrel/AppDetail/Views/AppDetailView.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Foundation/MinuteTicker.hpp"
#include "Vantrel/Platform/AppIconCache.hpp"
#include "Vantrel/Session/AppSessionStore.hpp"
#include "tests/Vantrel/ParagraphChecks.hpp"
#include "tests/support/ASOTabWorld.hpp"
#include "tests/support/AnsweringAlerts.hpp"
#include "tests/support/FakeAppSessionFactory.hpp"
#include "tests/support/FakeMetadataController.hpp"
#include "tests/support/LoopbackServer.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"

namespace vantrel::app {
namespace {

// GoogleTest builds a fresh fixture for each test, so a changed app, store or http client does not
// carry into the next one.
class ASOTabTest : public ::testing::Test, protected vantrel::testing::ASOTabWorld {};

TEST_F(ASOTabTest, TheAppScreenShowsTheTabWithItsThreeSubTabsAndTheirPlaceholders) {
    AppIconCache icons{std::make_shared<vantrel::testing::ScriptedHTTPClient>(), pool};
    vantrel::testing::AnsweringAlerts alerts;
    // The session carries the model and names the ASO tab; the view built from it below supplies
    // the tab under test.
    auto session = std::make_shared<AppSession>(AppSession{app.id, nullptr, TabKind::aso});
    session->aso = makeModel();
    AppDetailViewModel::Dependencies dependencies{.pool = pool};
    dependencies.appID = app.id;
    dependencies.session = session;
    dependencies.apps = &apps;
    dependencies.scheduler = &scheduler;
    dependencies.alerts = &alerts;
    dependencies.changes = &changes;
    dependencies.requests = &requests;
    // icons, alerts and the world's members are lent to the view; being declared before it, they
    // are destroyed after it.
    AppDetailView view(std::move(dependencies), icons);
    auto* tab = view.page(TabKind::aso)->findChild<ASOTab*>();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(view.page(TabKind::aso)->objectName(), "card-aso");

    QStringList labels;
    for (const auto sub : ASOTab::allSubTabs)
        labels << tab->subTabButton(sub)->text();
    // Comparing the whole list checks the order and number of the sub-tabs as well as their texts.
    EXPECT_EQ(labels, (QStringList{"Keywords", "Competitors", "Reviews"}));
    EXPECT_TRUE(tab->subTabButton(ASOTab::SubTab::keywords)->isChecked());
    EXPECT_NE(tab->keywords()->findChild<QWidget*>("currentStateCard"), nullptr);

    QTest::mouseClick(tab->subTabButton(ASOTab::SubTab::reviews), Qt::LeftButton);
    EXPECT_EQ(tab->selectedSubTab(), ASOTab::SubTab::reviews);
    EXPECT_EQ(tab->page(ASOTab::SubTab::reviews)->objectName(), "reviewsPage");
    EXPECT_EQ(tab->page(ASOTab::SubTab::competitors)->objectName(), "competitorsPlaceholder");
}

TEST_F(ASOTabTest, SubTabsAreNamedByTheirRawValuesOnly) {
    EXPECT_EQ(ASOTab::subTab("competitors"), ASOTab::SubTab::competitors);
    EXPECT_EQ(ASOTab::subTab("keywords"), ASOTab::SubTab::keywords);
    // The button's label is not its raw value: the match is case-sensitive, and an unknown name
    // gives nullopt instead of a default sub-tab.
    EXPECT_EQ(ASOTab::subTab("Keywords"), std::nullopt);
    EXPECT_EQ(ASOTab::subTab(""), std::nullopt);
}

// The keyword list's empty state was cut at its top and bottom.
TEST_F(ASOTabTest, TheKeywordListsEmptyStateIsShownWholeAtTheTabsWidth) {
    // No keyword is tracked here, so the list has no rows and shows its empty text.
    auto model = makeModel();
    ASOTab tab(model);
    tab.resize(700, 900);
    tab.show();
    settle();
    testing::expectShownWhole(tab, tab.findChild<TokenLabel*>("keywordsEmptyText"));
}

TEST_F(ASOTabTest, TheAutoRefreshRunsWhileTheKeywordsPageIsOnScreen) {
    // Neither keyword gets a snapshot, so both count as stale, which gives the 2 in the line
    // below.
    track("journal");
    track("diary");
    auto model = makeModel();
    ASOTab tab(model);
    tab.resize(1100, 700);
    tab.show();
    ASSERT_TRUE(model->autoRefreshLine().has_value());
    EXPECT_EQ(*model->autoRefreshLine(), "Auto-refreshing 2 stale keywords…");

    // Leaving the keywords page before the first refresh is due withdraws it: advancing the
    // scheduler then reaches no refresher.
    tab.selectSubTab(ASOTab::SubTab::competitors);
    EXPECT_FALSE(model->autoRefreshLine().has_value());
    scheduler.advance(0);
    settle();
    EXPECT_TRUE(refresher->calls().empty());

    // Coming back schedules the run anew. One keyword is refreshed at once and the second after
    // one pause, so the calls go 1, then 2, and the line disappears with nothing stale left.
    tab.selectSubTab(ASOTab::SubTab::keywords);
    scheduler.advance(0);
    settle();
    ASSERT_EQ(refresher->calls().size(), 1u);
    scheduler.advance(ASOWorkspaceModel::autoRefreshPauseMs);
    settle();
    EXPECT_EQ(refresher->calls().size(), 2u);
    EXPECT_FALSE(model->autoRefreshLine().has_value());
}

// A row's "5 minutes ago" stayed while the list was shown: the rows are painted again, in place.
TEST_F(ASOTabTest, KeywordRowsReadTheirLastRefreshAnewEachMinuteWhileShown) {
    snap(track("journal"), std::chrono::minutes(5));  // fresh: no auto-refresh is scheduled
    auto model = makeModel();
    ASOTab tab(model);
    tab.resize(1100, 700);
    // The minute tick is not scheduled until the tab is shown, so building it leaves the scheduler
    // empty.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    tab.show();
    settle();
    // The cast is unchecked: it holds only while the list view uses KeywordListModel directly,
    // with no proxy model between.
    auto* list = static_cast<KeywordListModel*>(tab.keywords()->rows()->model());
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->refreshedText(0), "5 minutes ago");
    // The spies start after the first load has settled, so they count only the signals of the
    // tick.
    QSignalSpy repainted(list, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(list, &QAbstractItemModel::modelReset);
    // The clock moves before the tick fires, because the tick makes the rows read the clock again:
    // 5 + 1 gives "6 minutes ago".
    clock->advance(std::chrono::minutes(1));
    scheduler.advance(MinuteTicker::intervalMilliseconds);
    ASSERT_EQ(repainted.count(), 1);
    EXPECT_EQ(repainted[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(list->refreshedText(0), "6 minutes ago");
    // A reset would make the view drop its selection and current row, so the tick has to use
    // dataChanged.
    EXPECT_EQ(reset.count(), 0);

    // Hiding withdraws the next tick, which returns the pending count to 0.
    tab.hide();
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// The value label of the card's TITLE, SUBTITLE or KEYWORDS row.
QString cardValue(const QWidget& tab, const QString& row) {
    // Rows are found by object name, such as "SUBTITLE-value". A missing row gives "<no SUBTITLE
    // row>", so a failed comparison names it instead of dereferencing null.
    const auto* label = tab.findChild<TokenLabel*>(row + QStringLiteral("-value"));
    return label ? label->text() : QStringLiteral("<no %1 row>").arg(row);
}

// Looks at labels on any page, visible or not, and needs the full text to match.
bool showsTheStoreIDHint(const QWidget& tab) {
    for (const auto* label : tab.findChildren<TokenLabel*>())
        if (label->text() == QLatin1String("Set App Store ID to fetch live data"))
            return true;
    return false;
}

TEST_F(ASOTabTest, TheCurrentStateCardShowsWhatAPullWroteOnceThePullCompletes) {
    vantrel::testing::LoopbackServer itunes;
    itunes.on(
        "GET", "/lookup",
        {200, {}, R"({"resultCount":1,"results":[{"trackId":1000000002,"trackName":"Quill Journal"}]})"});
    // Both variables are set before the client and the model exist, so the real HTTP client's
    // lookup goes to the local server.
    const vantrel::testing::ScopedEnvironment loopback("VANTREL_ALLOW_LOOPBACK_HTTP", "1");
    const vantrel::testing::ScopedEnvironment base("VANTREL_ITUNES_BASE_URL", itunes.baseURL());
    http = std::make_shared<CurlHTTPClient>();
    app.appStoreId.clear();  // as imported: no ID and no folder yet
    store->save(app);
    auto metadata = std::make_shared<vantrel::testing::FakeMetadataController>();
    metadata->appValue = app;
    vantrel::testing::FakeAppSessionFactory parts;
    // Session and test share one fake, so a status announced here reaches the session.
    parts.metadata = [metadata](const ManagedApp&) { return metadata; };
    parts.aso = [this](const ManagedApp&) { return makeModel(); };
    AppSessionStore sessions(&parts);
    ASOTab tab(sessions.session(app)->aso);
    tab.resize(1100, 900);
    tab.show();
    settle();
    EXPECT_EQ(cardValue(tab, "SUBTITLE"), "(empty)");
    EXPECT_TRUE(showsTheStoreIDHint(tab));

    // The status is set before announce(), so listeners that read it find the new one.
    metadata->statusValue = OperationStatus::pulling("Pulling…");
    metadata->announce();
    // What the pull does: it writes the source locale's texts and heals the App Store ID.
    const std::filesystem::path root = folder.filePath("quill-journal").toStdString();
    std::filesystem::create_directories(root / "en-US");
    // Each temporary stream closes at the end of its statement, so the texts are on disk before
    // the store is saved.
    for (const auto& [file, text] :
         std::vector<std::pair<std::string, std::string>>{{"name.txt", "Quill Journal"},
                                                          {"subtitle.txt", "Daily notes and calm"},
                                                          {"keywords.txt", "journal,diary"}})
        std::ofstream(root / "en-US" / file) << text;
    // Only the stored record gains the ID and folder; app and the controller's copy stay as they
    // were.
    ManagedApp pulled = app;
    pulled.appStoreId = "1000000002";
    pulled.metadataFolderBookmark = BookmarkResolver::makeBookmark(root);
    store->save(pulled);
    settle();
    EXPECT_EQ(cardValue(tab, "SUBTITLE"), "(empty)");  // still pulling

    metadata->statusValue = OperationStatus::completedWith("Pulled 1 context.");
    metadata->announce();
    settle();
    EXPECT_EQ(cardValue(tab, "SUBTITLE"), "Daily notes and calm");
    EXPECT_EQ(cardValue(tab, "KEYWORDS"), "journal,diary");
    EXPECT_FALSE(showsTheStoreIDHint(tab));
    // Without an ID nothing was looked up, so the single request belongs to the reload after the
    // pull.
    EXPECT_EQ(itunes.requests().size(), 1u);
}

}  // namespace
}  // namespace vantrel::app
