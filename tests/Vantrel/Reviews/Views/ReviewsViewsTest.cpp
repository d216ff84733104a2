// The reviews tab and the reply sheet on screen: their texts, the keys of the sheet, and the gallery.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "Core/Tracking/CachedReview.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Reviews/ReviewsController.hpp"
#include "Vantrel/Reviews/Views/ReviewReplySheet.hpp"
#include "Vantrel/Reviews/Views/ReviewsTab.hpp"
#include "tests/Vantrel/MinuteChecks.hpp"
#include "tests/Vantrel/ParagraphChecks.hpp"
#include "tests/Vantrel/Support.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/StoreNews.hpp"
#include "tests/support/StoredApps.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

constexpr const char* appID = "3f0c7c1e-0000-4000-8000-00000000000d";

// Counts the children added to a widget: the tab's body gains one summary per reload.
class ChildCounter : public QObject {
public:
    // Watches the widget through an event filter, so the tab needs no hook for the test. Qt drops
    // the filter when this object is destroyed.
    ChildCounter(QWidget& watched, int& count) : count_(count) { watched.installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded)
            ++count_;
        // False passes the event on, so the watched widget behaves as it would without the
        // counter.
        return false;
    }

private:
    // Refers to the test's own variable, which must be declared before the counter so that it
    // outlives it.
    int& count_;
};

class ReviewsViewsTest : public ::testing::Test {
protected:
    testing::ScopedDesignStyle style;
    vantrel::testing::TemporaryFolder folder;
    std::shared_ptr<vantrel::testing::ManualClock> clock = std::make_shared<vantrel::testing::ManualClock>();
    std::shared_ptr<CoreStore> store = std::make_shared<CoreStore>(folder.path() / "vantrel.store");
    StoreChanges changes;
    AppSettings settings{QString::fromStdString((folder.path() / "settings.ini").string())};
    // Gains an entry whenever the controller asks for a client. As long as it is empty, nothing
    // has tried to reach the network.
    std::vector<std::string> sends;
    std::shared_ptr<ReviewsController> controller;

    ReviewsViewsTest() {
        vantrel::testing::insertApp(*store, appID, "Tips", "42");
        ReviewsController::Services services{.pool = WorkerPool::shared()};
        services.store = store;
        // Notes the call and then throws, so no test can get a client from this controller. The
        // return type is spelled out because a body that only throws would be deduced as void,
        // which doesn't fit the factory's type.
        services.clients = [this](const std::string&) -> std::shared_ptr<const ASCClientProtocol> {
            sends.push_back("client");
            throw std::runtime_error("no key");
        };
        services.settings = &settings;
        services.clock = clock;
        controller = std::make_shared<ReviewsController>(appID, services);
    }

    // Stores one classified review. The number after the first letter of the ID is the review's
    // age in days, so r1 is a day old and r10 ten days, and a lower number sorts as newer. An ID
    // without a number there makes stoi() throw.
    void cache(const std::string& id, int rating, const std::string& sentiment, const std::string& themes) {
        CachedReview review;
        review.id = id;
        review.rating = rating;
        review.title = "Title " + id;
        review.body = "Body of " + id;
        review.reviewerNickname = "kim";
        review.territory = "DEU";
        review.createdAt = clock->now() - std::chrono::hours(std::stoi(id.substr(1)) * 24);
        review.app = appID;
        // Stored in two steps, as a pull does it: the pulled fields first, then the sentiment and
        // themes on the row that the first step returned.
        auto stored = CachedReview::upsertPulled(*store, review).first;
        stored.sentiment = sentiment;
        stored.themes = themes;
        CachedReview::saveClassification(*store, stored);
    }
};

TEST_F(ReviewsViewsTest, TheTabShowsTheEmptyStateThenTheLoadedCache) {
    ReviewsTab empty(store, changes, controller);
    EXPECT_EQ(empty.findChild<QLabel*>("reviewsSubtitle")->text(),
              "No reviews cached yet — click Refresh to pull from App Store Connect.");
    EXPECT_TRUE(empty.findChild<QWidget*>("reviewsEmpty"));
    testing::saveSchemeRenders(empty, "reviews-tab-empty", QSize(760, 900));

    cache("r1", 5, "positive", "Login issue, slow startup");
    cache("r2", 4, "", " login ISSUE ,,");
    cache("r3", 1, "negative", "crash");
    // Written straight into the log, so r3 counts as answered without a send.
    controller->replyLog().record("r3", "Sorry, fixed in 2.0.1.");
    // A second tab, built after the cache was filled, so this checks what a tab loads when it
    // opens and not how it takes news.
    ReviewsTab loaded(store, changes, controller);
    EXPECT_EQ(loaded.findChild<QLabel*>("reviewsSubtitle")->text(), "3 reviews cached");
    QStringList labels;
    for (auto* button : loaded.findChildren<QPushButton*>("replyButton"))
        labels << button->text();
    // The rows come newest first, r1 to r3, so the answered review's button is the last.
    EXPECT_EQ(labels, (QStringList{"Reply…", "Reply…", "Edit reply…"}));
    testing::saveSchemeRenders(loaded, "reviews-tab-loaded", QSize(760, 900));
}

// The empty state was cut at its top and bottom; a 10,000-character word in a review pushed every
// Reply button to x = 63,389; a long refresh error ran off the right edge.
TEST_F(ReviewsViewsTest, EveryTextFitsTheTabsWidth) {
    {
        ReviewsTab empty(store, changes, controller);
        empty.resize(760, 900);
        // The tab has to be shown and its events processed before its labels have their final
        // size.
        empty.show();
        QApplication::processEvents();
        testing::expectShownWhole(empty, empty.findChild<TokenLabel*>("reviewsEmptyText"));
    }

    // A controller of its own whose factory fails with a long message. The 400 letters without a
    // space can't wrap between words, and the words after them show whether the text is cut short.
    ReviewsController::Services services{.pool = WorkerPool::shared()};
    services.store = store;
    services.clients = [](const std::string&) -> std::shared_ptr<const ASCClientProtocol> {
        throw std::runtime_error("Couldn't reach App Store Connect " + std::string(400, 'x') +
                                 " and more words after it, as a proxy's page may say.");
    };
    services.settings = &settings;
    services.clock = clock;
    auto failing = std::make_shared<ReviewsController>(appID, services);
    cache("r1", 2, "", "");
    // Stored again under the same ID, so r1 keeps its row and only the body changes. The words
    // around the long one show whether both its ends stay visible.
    CachedReview review = *CachedReview::find(*store, "r1");
    review.body = "Before " + std::string(10000, 'w') + " after";
    CachedReview::upsertPulled(*store, review);
    ReviewsTab tab(store, changes, failing);
    tab.resize(760, 900);
    tab.show();
    ASSERT_TRUE(failing->pull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failing->isPulling(); }, 10000));
    // Two rounds, since handling the events of the first may post more.
    QApplication::processEvents();
    QApplication::processEvents();
    testing::expectShownWhole(tab, tab.findChild<TokenLabel*>("reviewsStatus"));
    const auto* reply = tab.findChild<QPushButton*>("replyButton");
    ASSERT_NE(reply, nullptr);
    // The button's right edge, in the tab's coordinates, must lie within the tab's width.
    EXPECT_LE(reply->mapTo(&tab, QPoint(reply->width(), 0)).x(), tab.width());
    for (const auto* label : tab.findChildren<TokenLabel*>())
        if (label->text().startsWith(QStringLiteral("Before ")))
            testing::expectShownWhole(tab, label);
}

// Each reload deleted and re-made every row while shown (36 s at 1,000 reviews), once per review a
// pull stored and once more for each piece of news about it.
TEST_F(ReviewsViewsTest, AReloadKeepsTheUnchangedRowsAndTheNewsOfOnePullIsOneReload) {
    for (int i = 1; i <= 10; ++i)
        cache("r" + std::to_string(i), 4, "positive", "speed");
    ReviewsTab tab(store, changes, controller);
    tab.resize(760, 900);
    tab.show();
    QApplication::processEvents();
    const auto rowOf = [&](const char* id) {
        return tab.findChild<QWidget*>(QStringLiteral("review-") + id);
    };
    // These pointers are kept to tell whether a row is still the same widget. A reload may delete
    // the rows behind them, so afterwards they are only compared and never followed.
    QWidget* kept = rowOf("r1");
    QWidget* edited = rowOf("r2");
    QWidget* answered = rowOf("r3");
    ASSERT_TRUE(kept && edited && answered);
    // The counter has to watch the widget that gains a summary on each reload, which is two levels
    // above the rating card; a change in that nesting has to be followed here.
    QWidget* body = tab.findChild<QWidget*>("ratingCard")->parentWidget()->parentWidget();
    int reloads = 0;
    ChildCounter summaries(*body, reloads);

    // Two changes in one transaction: r2 gets a new body, and r11 is a copy of it dated now, which
    // makes it the newest review.
    store->connection().transaction([&] {
        CachedReview review = *CachedReview::find(*store, "r2");
        review.body = "Edited";
        CachedReview::upsertPulled(*store, review);
        CachedReview fresh = review;
        fresh.id = "r11";
        fresh.createdAt = clock->now();
        CachedReview::upsertPulled(*store, fresh);
    });
    // Two batches of news and a log signal arrive before any event is processed. They must end in
    // one reload, so the tab has to wait for the event loop and not reload at each piece.
    changes.committed(vantrel::testing::batchOf("CachedReview", std::string(appID)));
    controller->replyLog().record("r3", "Thanks!");
    Q_EMIT controller->replyLogChanged();
    changes.committed(vantrel::testing::batchOf("CachedReview", std::string(appID)));
    QApplication::processEvents();
    QApplication::processEvents();

    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(rowOf("r1"), kept);
    // Checked first, because a missing row would be null and would pass the next line as well.
    EXPECT_NE(rowOf("r2"), nullptr);
    EXPECT_NE(rowOf("r2"), edited);
    EXPECT_NE(rowOf("r3"), answered);
    EXPECT_TRUE(rowOf("r3")->findChild<QWidget*>("developerResponse"));
    // The ten cached reviews and r11, each with one button.
    EXPECT_EQ(tab.findChildren<QPushButton*>("replyButton").size(), 11);
    // Newest first: the new review heads the list.
    EXPECT_LT(rowOf("r11")->y(), rowOf("r1")->y());

    // Another app's reviews are not this tab's news.
    changes.committed(
        vantrel::testing::batchOf("CachedReview", std::string("0a0c7c1e-0000-4000-8000-00000000000e")));
    QApplication::processEvents();
    QApplication::processEvents();
    // Still the one reload from before, although this batch names the same kind of record.
    EXPECT_EQ(reloads, 1);
}

// A theme of 3,000 characters made a chip 28,438 px wide and hid its count.
TEST_F(ReviewsViewsTest, ALongThemeIsCutInItsChipAndKeepsItsCount) {
    // One theme without a comma, so it can't be split into smaller chips.
    cache("r1", 2, "negative", std::string(3000, 'w'));
    ReviewsTab tab(store, changes, controller);
    tab.resize(760, 900);
    tab.show();
    QApplication::processEvents();
    const auto* chip = tab.findChild<QWidget*>("themeChip");
    ASSERT_NE(chip, nullptr);
    EXPECT_LE(chip->width(), 300);
    const auto* count = chip->findChild<QLabel*>("themeCount");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), "1");
    EXPECT_TRUE(count->isVisible());
    // A count can be visible and still be pushed out of sight, so its right edge is checked
    // against the chip's inner area.
    EXPECT_LE(count->geometry().right(), chip->contentsRect().right());
    // displayedText() is what the label paints after the cut, so the ellipsis is looked for there.
    EXPECT_TRUE(chip->findChild<TokenLabel*>("themeName")->displayedText().endsWith(QStringLiteral("…")));
}

// "2 hours ago" stayed on a review and its response while the tab was shown.
TEST_F(ReviewsViewsTest, DatesAndResponsesReadAnewEachMinuteWhileShown) {
    // Built by hand because cache() dates reviews in whole days, and this test needs minutes.
    CachedReview review;
    review.id = "r1";
    review.rating = 5;
    review.territory = "DEU";
    review.createdAt = clock->now() - std::chrono::minutes(10);
    review.app = appID;
    CachedReview::upsertPulled(*store, review);
    controller->replyLog().record("r1", "Thanks!");
    // The review was 10 minutes old and the response new when it was logged. Five minutes later
    // they read 15 and 5, and after the next minute 16 and 6.
    clock->advance(std::chrono::minutes(5));
    // Lets the test decide when the minute's tick comes, so nothing waits for real time.
    vantrel::testing::ManualScheduler scheduler;
    ReviewsTab tab(store, changes, controller, nullptr, &scheduler);
    testing::expectReadAnewEachMinuteWhileShown(
        {tab, scheduler, [&](auto by) { clock->advance(by); },
         [&] {
             return QList<const QLabel*>{testing::shownLabel(tab, "reviewDate"),
                                         testing::shownLabel(tab, "responseCaption")};
         }},
        {"DEU  15 minutes ago", "Developer response \u00B7 5 minutes ago \u00B7 waiting for Apple's check"},
        {"DEU  16 minutes ago", "Developer response \u00B7 6 minutes ago \u00B7 waiting for Apple's check"});
}

TEST_F(ReviewsViewsTest, ReturnInTheNoteTypesALineAndSendsNothing) {
    cache("r1", 2, "", "");
    ReviewReplySheet sheet(*store->app(appID), *CachedReview::find(*store, "r1"), *controller);
    sheet.show();
    auto* note = sheet.findChild<QPlainTextEdit*>("developerNote");
    auto* editor = sheet.findChild<QPlainTextEdit*>("replyEditor");
    // With a reply in the editor the send button has something to send. Without it, a Return that
    // did send would go unnoticed.
    editor->setPlainText("Thanks!");
    note->setFocus();
    QTest::keyClicks(note, "fixed");
    // In a dialog, Return can press the default button; here it must stay in the note as a line
    // break.
    QTest::keyClick(note, Qt::Key_Return);
    QTest::keyClicks(note, "soon");
    EXPECT_EQ(note->toPlainText(), "fixed\nsoon");
    EXPECT_TRUE(sends.empty());
    EXPECT_FALSE(sheet.state().isSending());
    EXPECT_EQ(sheet.findChild<QPushButton*>("sendButton")->text(), "Send reply");
    // The two labels follow different things: sending looks at whether a response is logged, which
    // none is, while drafting looks at whether the editor holds text.
    EXPECT_EQ(sheet.findChild<QPushButton*>("draftButton")->text(), "Redraft with Kestrio");
}

TEST_F(ReviewsViewsTest, TheSheetOfAnAnsweredReviewOpensWithItsReplyAndCountsTheLimit) {
    cache("r1", 2, "", "");
    controller->replyLog().record("r1", "Old reply");
    ReviewReplySheet sheet(*store->app(appID), *CachedReview::find(*store, "r1"), *controller);
    auto* editor = sheet.findChild<QPlainTextEdit*>("replyEditor");
    EXPECT_EQ(editor->toPlainText(), "Old reply");
    EXPECT_EQ(sheet.findChild<QPushButton*>("sendButton")->text(), "Replace reply");
    testing::saveSchemeRenders(sheet, "review-reply-sheet", QSize(640, 600));

    // 5,968 letters and three spaces make 5,971, one over the limit. The counter shows the
    // untrimmed length that the button goes by.
    editor->setPlainText(QString(5968, 'a') + "   ");
    EXPECT_EQ(sheet.findChild<QLabel*>("replyCounter")->text(), "5971 / 5970");
    EXPECT_FALSE(sheet.findChild<QPushButton*>("sendButton")->isEnabled());
    // Exactly at the limit, which is still allowed; the button has to come back as soon as the
    // text fits.
    editor->setPlainText(QString(5970, 'a'));
    EXPECT_TRUE(sheet.findChild<QPushButton*>("sendButton")->isEnabled());
}

}  // namespace
}  // namespace vantrel::app
