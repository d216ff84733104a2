// The current-state card and the audit and suggestion sheets on the offscreen platform: what each
// state shows, Escape and Return on the sheets, and renders of every state in both schemes beside the
// design gallery (VANTREL_RENDER_DIR: current-state-*, aso-audit-*, suggest-keywords-*).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "Core/AI/ClaudeError.hpp"
#include "Core/Client/CurlHTTPClient.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Vantrel/ASO/Views/ASOAuditSheet.hpp"
#include "Vantrel/ASO/Views/CurrentStateCard.hpp"
#include "Vantrel/ASO/Views/SuggestKeywordsSheet.hpp"
#include "Vantrel/Design/SheetNotice.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Platform/AppIconCache.hpp"
#include "tests/Vantrel/MinuteChecks.hpp"
#include "tests/Vantrel/Support.hpp"
#include "tests/support/FakeClaudeClient.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/ManualTaskPool.hpp"

namespace vantrel::app {
namespace {

using vantrel::testing::FakeClaudeClient;
using vantrel::testing::ManualTaskPool;
using Source = CurrentStateSnapshot::ValueSource;

// A listing with every part of the card filled in. The title has 26 characters and the subtitle
// 27, which the card test expects as "26/30" and "27/30", so changing either text means changing
// its counter there.
CurrentStateSnapshot fullSnapshot() {
    CurrentStateSnapshot snapshot;
    snapshot.title = "Quill Journal: Daily Diary";
    snapshot.titleSource = Source::localDraft;
    snapshot.subtitle = "Notes, mood & gratitude log";
    snapshot.subtitleSource = Source::scrape;
    snapshot.keywordsField =
        "journal,diary,mood,gratitude,notes,planner,reflection,habit,writing,private,lock";
    snapshot.keywordsSource = Source::localDraft;
    snapshot.descriptionPrefix =
        std::string("Quill Journal is the calm place to write every day. ") +
        "Capture moods, gratitude and the small moments with prompts that adapt to you, "
        "then look back with a private timeline that stays on your device.";
    snapshot.descriptionSource = Source::live;
    snapshot.primaryGenre = "Lifestyle";
    snapshot.rating = 4.68;
    snapshot.ratingCount = 12873;
    snapshot.price = "Free";
    snapshot.version = "3.2";
    // A fixed date serves the renders; the minute test replaces it with one relative to its own
    // clock.
    snapshot.lastUpdate = "2026-12-10T08:00:00Z";
    snapshot.lookupAvailable = true;
    snapshot.bookmarkResolved = true;
    return snapshot;
}

// Holds what the sheets and cards share: one task pool, one fake Claude client and one keyword
// list. Tasks wait in the pool until a test runs it, so a sheet can be rendered in its preparing
// phase before any answer arrives.
class ListingViewsTest : public ::testing::Test {
protected:
    ListingViewsTest() {
        app_.id = "app";
        app_.displayName = "Quill Journal";
    }

    // Each round runs the queued tasks and then gives the event loop up to 5 ms, since results may
    // come back as events that queue more tasks. The condition is tested before each round. After
    // 2000 rounds it returns without an error, so the check that follows has to notice an unmet
    // condition.
    void settle(const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            pool_.runAll();
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    CurrentStateCardModel::Services cardServices(CurrentStateSnapshot snapshot) {
        CurrentStateCardModel::Services services{.pool = pool_};
        // The loader owns its copy of the snapshot and ignores the app, the storefront and the
        // stop token, so each load gives the same result.
        services.load = [snapshot](const ManagedApp&, const std::string&, std::stop_token) {
            return snapshot;
        };
        return services;
    }

    // A template because the audit and suggestion services are separate types that share the
    // makeAIStack and loadContext members.
    template <class Services>
    void fillAI(Services& services) {
        // The copied pointer keeps the fake client alive inside the lambda without capturing the
        // fixture. All sheets still talk to the same client, so a reply or failure set on claude_
        // reaches whichever sheet asks next.
        auto claude = claude_;
        services.makeAIStack = [claude] {
            return ASOClaudeStack::Components{claude, "fake-model", nullptr, nullptr};
        };
        services.loadContext = [](std::stop_token) {
            // The single competitor and the country "us" agree with the "1 competitor · US"
            // summary that the suggestion test expects.
            AppContext context;
            context.country = "us";
            context.competitors = {{"Rival", "Rival", "Plan your day", {}, {}}};
            return context;
        };
    }
    ASOAuditModel::Services auditServices() {
        ASOAuditModel::Services services{.pool = pool_};
        fillAI(services);
        services.loadKeywords = [] {
            return std::vector<ASOAuditModel::KeywordState>{{"daily journal", {}}};
        };
        return services;
    }
    SuggestKeywordsModel::Services suggestServices() {
        SuggestKeywordsModel::Services services{.pool = pool_};
        fillAI(services);
        // Reads the fixture's list at the time of the call, so a sheet opened after a save sees
        // the added keywords.
        services.loadKeywords = [this] { return tracked_; };
        services.insertKeywords = [this](const std::vector<TrackedKeyword>& keywords) {
            // Throws before the insert, so a failed save leaves tracked_ unchanged and a retry
            // adds nothing twice.
            if (saveFails_)
                throw std::runtime_error("disk I/O error");
            tracked_.insert(tracked_.end(), keywords.begin(), keywords.end());
        };
        return services;
    }

    // Builds the reply as JSON text, the form in which a model's answer arrives. It has one
    // finding for each of three severities, and the audit test's "3 findings" footer counts them.
    static std::string auditReply() {
        const JSON findings =
            JSON::array({{{"severity", "critical"},
                          {"title", "Subtitle is empty"},
                          {"detail", "30 characters of indexed space are unused on the live listing."},
                          {"action", "Add a subtitle that carries \"mood journal\" and \"gratitude\"."}},
                         {{"severity", "important"},
                          {"title", "Keywords repeat the title"},
                          {"detail", "\"journal\" and \"diary\" are already indexed from the title."},
                          {"action", "Swap them for long-tail terms such as \"reflection prompts\"."}},
                         {{"severity", "nice_to_have"},
                          {"title", "Description opener"},
                          {"detail", "The first 170 characters do not name a search term."},
                          {"action", "Lead with \"private daily journal\"."}}});
        return JSON{{"summary", "A solid title, but the subtitle and keywords leave reach on the table."},
                    {"health_score", 58},
                    {"findings", findings}}
            .dump();
    }
    // The order matters: the test addresses check boxes by index. Entry 1, "daily journal",
    // differs from the tracked "Daily Journal" only in case and has to be recognised as the same
    // keyword.
    static std::string suggestionsReply() {
        const JSON list = JSON::array({{{"term", "gratitude journal"},
                                        {"rationale", "Named in the description; low competition."},
                                        {"relevance", 88}},
                                       {{"term", "daily journal"},
                                        {"rationale", "Already tracked in this storefront."},
                                        {"relevance", 82}},
                                       {{"term", "mood tracker"},
                                        {"rationale", "Competitors' subtitles leave it open."},
                                        {"relevance", 64}},
                                       {{"term", "reflection prompts"},
                                        {"rationale", "Long-tail phrase the app supports."},
                                        {"relevance", 41}}});
        return JSON{{"suggestions", list}}.dump();
    }

    testing::ScopedDesignStyle style_;
    // Declared before icons_, which is constructed with it: members are initialised in declaration
    // order and destroyed in reverse, so the pool also outlives the cache.
    ManualTaskPool pool_;
    AppIconCache icons_{std::make_shared<CurlHTTPClient>(), pool_};
    std::shared_ptr<FakeClaudeClient> claude_ = std::make_shared<FakeClaudeClient>();
    ManagedApp app_;
    // One keyword in the "us" storefront is tracked from the start; additions by the suggestion
    // sheet are appended to it.
    std::vector<TrackedKeyword> tracked_{
        TrackedKeyword("k1", "Daily Journal", "us", "", {}, {}, std::string("app"))};
    // Read at each insert, so a test can make one save fail and the next succeed on the same
    // sheet.
    bool saveFails_ = false;
};

TEST_F(ListingViewsTest, TheCardShowsEachStateAndRendersThem) {
    // cardShown() is not called on this card, so it never loads and stays without a header for the
    // loading render.
    CurrentStateCard loading(app_, "us", cardServices(fullSnapshot()), icons_);
    EXPECT_EQ(loading.findChild<QWidget*>("headerTitle"), nullptr);
    testing::saveSchemeRenders(loading, "current-state-loading", QSize(760, 96));

    CurrentStateCard card(app_, "us", cardServices(fullSnapshot()), icons_);
    // Starts the load; the pool and the event loop then have to turn before the state becomes
    // ready.
    card.model().cardShown();
    settle([&] { return card.model().loadingState() == CurrentStateCardModel::LoadState::ready; });
    ASSERT_NE(card.findChild<TokenLabel*>("headerTitle"), nullptr);
    EXPECT_EQ(card.findChild<TokenLabel*>("TITLE-counter")->text(), "26/30");
    EXPECT_EQ(card.findChild<TokenLabel*>("SUBTITLE-counter")->text(), "27/30");
    // The value must stay selectable with the mouse so that its text can be copied from the card.
    EXPECT_TRUE(card.findChild<TokenLabel*>("TITLE-value")->textInteractionFlags() &
                Qt::TextSelectableByMouse);
    testing::saveSchemeRenders(card, "current-state-ready", QSize(760, 360));

    // Subtitle, description and lookup data are left unset. The two missing texts are treated
    // differently: the subtitle keeps its row and reads "(empty)", while the description label is
    // not created at all.
    CurrentStateSnapshot sparse;
    sparse.title = "Quill Journal";
    sparse.keywordsField = "journal,diary";
    sparse.keywordsSource = Source::localDraft;
    CurrentStateCard empty(app_, "us", cardServices(sparse), icons_);
    empty.model().cardShown();
    settle([&] { return empty.model().loadingState() == CurrentStateCardModel::LoadState::ready; });
    EXPECT_EQ(empty.findChild<TokenLabel*>("SUBTITLE-value")->text(), "(empty)");
    EXPECT_EQ(empty.findChild<TokenLabel*>("description"), nullptr);
    testing::saveSchemeRenders(empty, "current-state-no-lookup", QSize(760, 260));
}

// "Updated 5 minutes ago" stayed on the card while it was shown.
TEST_F(ListingViewsTest, TheCardsUpdatedChipReadsAnewEachMinuteWhileShown) {
    auto clock = std::make_shared<vantrel::testing::ManualClock>();
    CurrentStateSnapshot snapshot = fullSnapshot();
    // Set from the manual clock that the card also reads, so the age is exactly five minutes
    // whenever the test runs.
    snapshot.lastUpdate = iso8601(clock->now() - std::chrono::minutes(5));
    auto services = cardServices(snapshot);
    services.clock = clock;
    // Declared before the card that holds its address, so it is still there when the card is
    // destroyed.
    vantrel::testing::ManualScheduler scheduler;
    CurrentStateCard card(app_, "us", services, icons_, nullptr, &scheduler);
    // Searches again on each call, because a rebuilt header replaces its chips and kept pointers
    // would go stale. Chips not visible are skipped, and the prefix leaves out the other chips
    // that share the object name.
    const auto updatedChips = [&] {
        QList<const QLabel*> updated;
        for (const auto* chip : card.findChildren<QLabel*>(QStringLiteral("metaChipText")))
            if (chip->isVisible() && chip->text().startsWith(QStringLiteral("Updated")))
                updated << chip;
        return updated;
    };
    // The rebuilt header's chips show at the next turn of the event loop, after the load is ready.
    testing::expectReadAnewEachMinuteWhileShown(
        {card, scheduler, [&](auto by) { clock->advance(by); }, updatedChips,
         [&] { settle([&] { return !updatedChips().isEmpty(); }); }},
        {"Updated 5 minutes ago"}, {"Updated 6 minutes ago"});
}

TEST_F(ListingViewsTest, TheAuditSheetShowsItsPhasesAndAnswersEscapeAndReturn) {
    ASOAuditSheet sheet(app_, auditServices());
    // start() only queues work, as the pool has not run yet. The sheet can therefore be rendered
    // while preparing, and the reply set afterwards is in place before the request is made.
    sheet.model().start();
    testing::saveSchemeRenders(sheet, "aso-audit-preparing", QSize(760, 640));
    claude_->reply(auditReply());
    settle([&] { return sheet.model().phase() == ASOAuditModel::Phase::ready; });
    EXPECT_EQ(sheet.footerText()->text(), "3 findings");
    testing::saveSchemeRenders(sheet, "aso-audit-ready", QSize(760, 720));

    ASOAuditSheet failing(app_, auditServices());
    // Set after the first sheet has used up its reply, so the failure goes to the second sheet.
    claude_->fail(ClaudeError::unauthorized("bad token"));
    failing.model().start();
    settle([&] { return failing.model().phase() == ASOAuditModel::Phase::failed; });
    testing::saveSchemeRenders(failing, "aso-audit-failed", QSize(760, 640));

    sheet.show();
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    // An unfinished QDialog also reports 0, the value of Rejected, so this line is what shows that
    // Escape closed the sheet.
    EXPECT_FALSE(sheet.isVisible());
    failing.show();
    // The condition is never true, so all 2000 rounds run and the pending show and focus events
    // are delivered before the key press.
    settle([] { return false; });
    QTest::keyClick(&failing, Qt::Key_Return);
    // In the failed phase Return ends the sheet with Accepted, unlike Escape above.
    EXPECT_EQ(failing.result(), QDialog::Accepted);
    settle([] { return true; });
    // Runs what is left in the pool while both sheets still exist, as they are destroyed when the
    // test ends.
    pool_.runAll();
}

TEST_F(ListingViewsTest, TheSuggestionSheetTicksAddsAndKeepsItsTicksWhenTheSaveFails) {
    SuggestKeywordsSheet sheet(app_, "us", suggestServices());
    sheet.model().start();
    testing::saveSchemeRenders(sheet, "suggest-keywords-preparing", QSize(680, 580));
    claude_->reply(suggestionsReply());
    settle([&] { return sheet.model().phase() == SuggestKeywordsModel::Phase::ready; });
    EXPECT_EQ(sheet.findChild<TokenLabel*>("contextSummary")->text(),
              "context: 1 tracked keyword · 1 competitor · US");
    auto boxes = sheet.checkBoxes();
    // Stops the test on a wrong count, since the lines below index up to box 2.
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_FALSE(boxes[1]->isEnabled());  // "daily journal" is tracked
    // Nothing is ticked yet, and an addition needs at least one tick.
    EXPECT_FALSE(sheet.addButton()->isEnabled());
    // Boxes 0 and 2 are "gratitude journal" and "mood tracker", neither of them tracked yet.
    boxes[0]->click();
    boxes[2]->click();
    EXPECT_EQ(sheet.footerText()->text(), "2 selected");
    EXPECT_TRUE(sheet.addButton()->isEnabled());
    testing::saveSchemeRenders(sheet, "suggest-keywords-ready", QSize(680, 580));

    sheet.show();
    saveFails_ = true;
    // Return triggers the save, which throws. The sheet has to stay open with both ticks and show
    // the error, so that the user can try again without choosing anew.
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.model().selected().size(), 2u);
    // indexOf gives -1 when the text is absent; searching for a part lets the notice put its own
    // words around the exception's message.
    EXPECT_NE(sheet.saveNotice()->label()->text().indexOf("disk I/O error"), -1);
    testing::saveSchemeRenders(sheet, "suggest-keywords-save-failed", QSize(680, 620));

    saveFails_ = false;
    // The retry uses the ticks kept from the failed attempt: 1 keyword tracked at the start plus 2
    // added makes 3.
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    ASSERT_EQ(tracked_.size(), 3u);

    // This sheet is never started, so Escape has to work before any suggestion has been asked for.
    SuggestKeywordsSheet closing(app_, "us", suggestServices());
    closing.show();
    QTest::keyClick(&closing, Qt::Key_Escape);
    EXPECT_EQ(closing.result(), QDialog::Rejected);
    pool_.runAll();
    // Checked after the pool has run, so an insert still queued by the cancelled sheet would show
    // up here as a larger count.
    EXPECT_EQ(tracked_.size(), 3u);
}

}  // namespace
}  // namespace vantrel::app
