/*
 * Tests the home screen that sorts apps into buckets, by seeding a store and saved contexts,
 * building the view and reading back its labels, cards and rows. The order is fixed: seed() the
 * apps, settle() so that the index has read them, then construct the view. Taps come back through
 * the callback handed to the view, which records the app's name.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include "Design/StatePill.hpp"
#include "Home/AppIconCache.hpp"
#include "Home/Views/WorkspaceHomeView.hpp"
#include "Stores/ContextsStore.hpp"
#include "support/ScriptedHTTPClient.hpp"
#include "support/ShellWorld.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;

class WorkspaceHomeViewTest : public ::testing::Test, protected vantrel::testing::ShellWorld {
protected:
    // `pool` belongs to the ShellWorld base, which is constructed before this member, so it is
    // ready to be passed here.
    AppIconCache icons{std::make_shared<vantrel::testing::ScriptedHTTPClient>(), pool};
    std::vector<std::string> opened;

    // Without a state no context is written, and the app counts as not pulled. The state class is
    // editable for all, even READY_FOR_SALE, so the live bucket has to follow from the state
    // itself. The number ends the version: app 2 shows v2.4.2.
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
    // Starts the rebuild, runs the work waiting in the pool, then lets the event loop deliver what
    // was posted.
    void settle() {
        index.rebuild(apps.apps());
        pool.runAll();
        QCoreApplication::processEvents();
    }
    // Collects labels at any depth, but not the texts of buttons.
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
    WorkspaceHomeView view(apps, index, icons,
                           [this](const ManagedApp& app) { opened.push_back(app.displayName); });
    view.resize(1160, 760);
    view.show();
    QCoreApplication::processEvents();

    const QStringList shown = texts(view);
    for (const char* text : {"5 apps", "need attention", "with Apple", "live", "not pulled",
                             "LIVE ON THE APP STORE", "NOT PULLED YET", "iOS \u00B7 v2.4.2", "com.example.4"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text;

    const auto cards = view.findChildren<QWidget*>(QStringLiteral("appCard"));
    ASSERT_EQ(cards.size(), 3);  // attention (Pebble, Orbit) then with Apple (Quill)
    // The rows are Lumen, which is live, and Fresh, which was not pulled.
    EXPECT_EQ(view.findChildren<QWidget*>(QStringLiteral("appRow")).size(), 2);

    // Orbit waits for its developer's release, so its card has the "Release" button. Clicking it
    // opens the app through the same callback as a tap on a row, hence "Orbit" and then "Lumen"
    // from the first row.
    QPushButton* release = nullptr;
    for (auto* button : view.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Release"))
            release = button;
    ASSERT_TRUE(release);
    release->click();
    QTest::mouseClick(view.findChildren<QWidget*>(QStringLiteral("appRow")).front(), Qt::LeftButton);
    EXPECT_EQ(opened, (std::vector<std::string>{"Orbit", "Lumen"}));

    // Two columns need 572, which is 12 more than twice 280; one pixel less falls back to one.
    EXPECT_EQ(WorkspaceHomeView::gridColumns(280), 1);
    EXPECT_EQ(WorkspaceHomeView::gridColumns(572), 2);
    EXPECT_EQ(WorkspaceHomeView::gridColumns(571), 1);
    view.grab().save(QStringLiteral("workspace-home.png"));
}

TEST_F(WorkspaceHomeViewTest, OneAppReadsSingularAndEmptyBucketsLeaveNoGrid) {
    seed(1, "Lumen", "READY_FOR_SALE");
    settle();
    WorkspaceHomeView view(apps, index, icons, [](const ManagedApp&) {});
    const QStringList shown = texts(view);
    EXPECT_TRUE(shown.contains(QStringLiteral("1 app")));
    // A bucket with no apps shows no counter at all, rather than a zero.
    EXPECT_FALSE(shown.contains(QStringLiteral("not pulled")));
    // The only app is live and so appears as a row, which leaves nothing for the cards.
    EXPECT_TRUE(view.findChildren<QWidget*>(QStringLiteral("appCard")).isEmpty());
}

}  // namespace
}  // namespace vantrel::app
