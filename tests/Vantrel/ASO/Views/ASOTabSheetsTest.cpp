// The ASO tab's sheets and history page offscreen, and the gallery of the workspace, the sheets and
// the history page in both schemes.
#include <memory>
#include <unordered_set>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include "Core/Client/CurlHTTPClient.hpp"
#include "Vantrel/ASO/DiscoverSweepModel.hpp"
#include "Vantrel/ASO/Views/ASOTab.hpp"
#include "Vantrel/ASO/Views/AddKeywordSheet.hpp"
#include "Vantrel/ASO/Views/CountryChip.hpp"
#include "Vantrel/ASO/Views/DiscoverKeywordsSheet.hpp"
#include "Vantrel/ASO/Views/DiscoverResultList.hpp"
#include "Vantrel/ASO/Views/KeywordDetailView.hpp"
#include "Vantrel/ASO/Views/KeywordWorkspace.hpp"
#include "Vantrel/Design/Charts/LineChart.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "tests/Vantrel/Support.hpp"
#include "tests/support/ASOTabWorld.hpp"
#include "tests/support/LoopbackServer.hpp"
#include "tests/support/PublicStoreBodies.hpp"
#include "tests/support/RecordingSleeper.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"

namespace vantrel::app {
namespace {

using namespace std::chrono;
using vantrel::testing::LoopbackServer;
using vantrel::testing::ScopedEnvironment;
using vantrel::testing::ScriptedAnswer;

// Opens the sheets and the tab as real widgets over a world that holds the store, the app and the
// HTTP client. Tests act through keys and clicks and then check the widgets and the stored
// keywords. The client has to be replaced before makeModel() is called, since the model is built
// from the world as it is then.
class ASOTabSheetsTest : public ::testing::Test, protected vantrel::testing::ASOTabWorld {
protected:
    // Three keywords for the three states of the history page: a long history, a short one with a
    // gap, and none.
    void seedHistory() {
        const auto journal = track("journal", "us", hours(24 * 20), "our main term");
        // Runs from the oldest day to the newest. The third argument is 20 - day % 7: 15 on day
        // 12, 20 on day 7 and 19 on day 1, the latest, which is the #19 the history test reads.
        for (int day = 12; day >= 1; --day)
            snap(journal, hours(24 * day), 20 - day % 7, day % 3, 180, 3.0 + day * 0.2);
        const auto diary = track("diary", "gb");
        snap(diary, hours(24 * 8), 30, std::nullopt, 200, 12.5);
        snap(diary, hours(24 * 2), 18, 4, 200, 14.0);
        track("gratitude log", "us");
    }
};

TEST_F(ASOTabSheetsTest, TheAddSheetAddsOnReturnAndCtrlReturnClosesOnEscapeAndStaysOpenOnAFailedSave) {
    track("journal app", "us");
    auto model = makeModel();
    {
        AddKeywordSheet sheet(*model, "us");
        sheet.show();
        sheet.activateWindow();
        // Keyboard focus means nothing until the window is active, so the focus check below has to
        // wait for this.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        EXPECT_EQ(QApplication::focusWidget(), sheet.term()) << "typing goes into the term";
        EXPECT_EQ(sheet.countLine()->text(), "1 country selected");
        EXPECT_TRUE(sheet.chip("us")->isChecked());
        EXPECT_FALSE(sheet.addButton()->isEnabled());
        // Spaces and capitals are ignored when terms are compared, so this is the tracked
        // \"journal app\". US stays chosen and has it already, which leaves GB as the one new row.
        sheet.term()->setText("  Journal App ");
        sheet.chip("gb")->click();
        EXPECT_EQ(sheet.countLine()->text(), "2 countries selected");
        QTest::keyClick(sheet.term(), Qt::Key_Return);
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    }
    EXPECT_EQ(TrackedKeyword::forApp(*store, app.id).size(), 2u);  // only gb was new
    {
        AddKeywordSheet sheet(*model, "us");
        sheet.show();
        sheet.term()->setText("diary");
        sheet.notes()->setFocus();
        // From the notes it is Ctrl+Return that adds, as Return does from the term.
        QTest::keyClick(sheet.notes(), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    }
    {
        AddKeywordSheet sheet(*model, "us");
        sheet.show();
        sheet.term()->setText("never stored");
        QTest::keyClick(&sheet, Qt::Key_Escape);
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_EQ(sheet.result(), QDialog::Rejected);
    }
    // The two from before and \"diary\"; the term typed before Escape was not stored.
    EXPECT_EQ(TrackedKeyword::forApp(*store, app.id).size(), 3u);
    {
        AddKeywordSheet sheet(*model, "us");
        sheet.show();
        sheet.term()->setText("lost");
        // Makes the database itself refuse each new keyword, so the failure takes the same way as
        // a real one. The trigger stays in the store, so this block has to come last.
        store->connection().exec(
            "CREATE TRIGGER refuse BEFORE INSERT ON TrackedKeyword BEGIN SELECT RAISE(ABORT, 'disk is "
            "full'); END");
        sheet.addButton()->click();
        // The sheet must not close on a failed save, or the typed term would be lost with it. The
        // error is asked for relative to the sheet, which tells whether it was hidden on its own
        // account.
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_TRUE(sheet.error()->isVisibleTo(&sheet));
        EXPECT_TRUE(sheet.error()->text().startsWith("Could not save the keyword: "));
    }
}

// "  Journal  " beside a tracked "journal" was merged into it without a word.
TEST_F(ASOTabSheetsTest, TheAddSheetSaysWhereTheTermIsTrackedAlready) {
    track("journal", "us");
    auto model = makeModel();
    AddKeywordSheet sheet(*model, "us");
    sheet.show();
    EXPECT_FALSE(sheet.trackedLine()->isVisibleTo(&sheet));
    sheet.term()->setText("  Journal  ");
    EXPECT_TRUE(sheet.trackedLine()->isVisibleTo(&sheet));
    // US is the sole country chosen and it has the term, so adding would store nothing, and the
    // line says so.
    EXPECT_EQ(sheet.trackedLine()->text(), "“journal” is tracked already in US; Add stores nothing.");
    sheet.chip("gb")->click();
    // US remains chosen and is still named, but GB is new, so the line now tells what Add will do.
    EXPECT_EQ(sheet.trackedLine()->text(), "“journal” is tracked already in US; Add tracks it in GB.");
    testing::saveSchemeRenders(sheet, QStringLiteral("aso-add-keyword-tracked"), QSize(560, 480));
    // The line follows the term as it is typed and goes as soon as the term is new.
    sheet.term()->setText("diary");
    EXPECT_FALSE(sheet.trackedLine()->isVisibleTo(&sheet));
}

TEST_F(ASOTabSheetsTest, TheDiscoverSheetSweepsAHintsServiceAndShowsEachPanel) {
    LoopbackServer hints;
    hints.on("GET", "/WebObjects/MZSearchHints.woa/wa/hints",
             [](const vantrel::testing::RecordedRequest& request) {
                 // A sweep for \"zz\" fails with a server error. Any other prefix gets the same
                 // two hints, so a sweep of several prefixes returns duplicates.
                 if (request.query.find("term=zz") != std::string::npos)
                     return ScriptedAnswer{500, {}, ""};
                 return ScriptedAnswer{200,
                                       {},
                                       vantrel::testing::hintsPlist({"quill notes", "quill journal app"}),
                                       "application/xml"};
             });
    const ScopedEnvironment loopback("VANTREL_ALLOW_LOOPBACK_HTTP", "1");
    const ScopedEnvironment base("VANTREL_SEARCH_HINTS_BASE_URL", hints.baseURL());
    // A real client over a real socket, put in place before the model is made. The variables above
    // point it to the local server for the rest of the test.
    http = std::make_shared<CurlHTTPClient>();
    track("quill notes", "us");
    auto model = makeModel();
    DiscoverKeywordsSheet sheet(*model, "us", std::make_shared<vantrel::testing::RecordingSleeper>());
    sheet.show();
    EXPECT_EQ(sheet.prefixes()->toPlainText(), "quill, journal, ai, app, study, learn, pro, best");
    EXPECT_EQ(sheet.panels()->currentIndex(), 0);

    sheet.prefixes()->setPlainText("qu, jo");
    EXPECT_EQ(sheet.prefixLine()->text(), "2 prefixes · ~2s");
    sheet.prefixes()->setFocus();
    QTest::keyClick(sheet.prefixes(), Qt::Key_Return, Qt::ControlModifier);
    // The phase, the panel and the button change within the key press, before any answer has come.
    // The disabled button keeps a second sweep from starting over the first.
    EXPECT_EQ(sheet.sweep().phase(), DiscoverSweepModel::Phase::sweeping);
    EXPECT_EQ(sheet.panels()->currentIndex(), 1);
    EXPECT_FALSE(sheet.sweepButton()->isEnabled());
    settle();
    ASSERT_EQ(sheet.sweep().phase(), DiscoverSweepModel::Phase::ready);
    // Two prefixes with two hints each make four answers, of which two are different.
    EXPECT_EQ(sheet.foundLine()->text(), "2 unique terms found");
    ASSERT_EQ(sheet.resultList()->rowCount(), 2);
    sheet.selectAllButton()->click();
    // Select all passes over a term that is tracked in this storefront, so the button's count
    // matches what would be stored.
    EXPECT_EQ(sheet.sweep().selected(),
              (std::unordered_set<std::string>{"quill journal app"}));  // the other is tracked
    EXPECT_EQ(sheet.addButton()->text(), "Add 1 to tracker");

    sheet.prefixes()->setPlainText("zz");
    sheet.sweepButton()->click();
    settle();
    // A failed sweep gets its own panel with a text, not an empty result list.
    EXPECT_EQ(sheet.sweep().phase(), DiscoverSweepModel::Phase::failed);
    EXPECT_EQ(sheet.panels()->currentIndex(), 3);
    EXPECT_FALSE(sheet.failureText()->text().isEmpty());

    // A failure does not block the sheet: the next sweep starts from the same button and its
    // result can be added.
    sheet.prefixes()->setPlainText("qu");
    sheet.sweepButton()->click();
    settle();
    sheet.selectAllButton()->click();
    sheet.addButton()->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    const auto stored = TrackedKeyword::forApp(*store, app.id);
    // The one tracked at the start and the one just added; the note marks where the second came
    // from.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].notes, "Discovered via autocomplete sweep");
}

// A sweep answered from `script`, one hints list per prefix in turn, shown in an open sheet.
class DiscoverSheetTest : public ASOTabSheetsTest {
protected:
    // The answers are used in order, so the script needs one list for each prefix. The scripted
    // client must be in place before the model is made, and the sheet comes back with its sweep
    // finished.
    std::unique_ptr<DiscoverKeywordsSheet> sweptSheet(const std::vector<std::vector<std::string>>& script,
                                                      const std::string& prefixes) {
        std::vector<vantrel::testing::ScriptedExchange> answers;
        for (const auto& hints : script)
            answers.push_back({200, vantrel::testing::hintsPlist(hints), {}, {}});
        http = std::make_shared<vantrel::testing::ScriptedHTTPClient>(std::move(answers));
        model_ = makeModel();
        auto sheet = std::make_unique<DiscoverKeywordsSheet>(
            *model_, "us", std::make_shared<vantrel::testing::RecordingSleeper>());
        // The size is fixed because it decides how many rows are on screen, and rows off screen
        // have no check box.
        sheet->resize(720, 600);
        sheet->show();
        sheet->prefixes()->setPlainText(QString::fromStdString(prefixes));
        sheet->sweepButton()->click();
        settle();
        return sheet;
    }
    // Kept by the fixture because the sheet refers to it without owning it; the sheet is a local
    // of the test and goes first.
    std::shared_ptr<ASOWorkspaceModel> model_;
};

TEST_F(DiscoverSheetTest, ATickThroughItsCheckBoxUpdatesTheRowInPlace) {
    track("quill notes", "us");
    auto sheet = sweptSheet(
        {{"quill notes", "quill journal app", "quill diary"}, {"quill diary", "quill planner"}}, "qu, qui");
    // Five hints came back, but \"quill diary\" is in both lists, so there are four rows.
    ASSERT_EQ(sheet->resultList()->rowCount(), 4);
    const auto& results = sheet->sweep().results();
    int untracked = -1;
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(sheet->resultList()->checkBox(i), nullptr);
        EXPECT_EQ(sheet->resultList()->checkBox(i)->isEnabled(), results[i].term != "quill notes");
        // The row is found by its term, so the test does not depend on the order of the results.
        if (results[i].term == "quill diary")
            untracked = i;
    }
    // The pointer turns null if the box is deleted. Rebuilding the row in answer to its own click
    // would destroy the box while it still handles the event, and this is how the test would
    // notice.
    QPointer<QCheckBox> box = sheet->resultList()->checkBox(untracked);
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_FALSE(box.isNull()) << "the check box went while its click was delivered";
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(sheet->resultList()->checkBox(untracked), box.data());
    EXPECT_EQ(sheet->sweep().selected(), std::unordered_set<std::string>{"quill diary"});
    EXPECT_EQ(sheet->addButton()->text(), "Add 1 to tracker");

    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_FALSE(box.isNull());
    EXPECT_FALSE(box->isChecked());
    EXPECT_TRUE(sheet->sweep().selected().empty());
    // The space key goes through the same selection as the mouse, and the box is still the one
    // from the start.
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(sheet->sweep().selected(), std::unordered_set<std::string>{"quill diary"});
    EXPECT_TRUE(box->isChecked());
    testing::saveSchemeRenders(*sheet, QStringLiteral("aso-discover-results"), QSize(720, 600));
}

// A term ticked in one storefront and tracked in the one chosen next was left ticked and counted, and
// Add then stored less than it said.
TEST_F(DiscoverSheetTest, ATickedTermTrackedInTheNextStorefrontIsUntickedAndNotCounted) {
    track("quill diary", "gb");
    // The sweep runs for US, where \"quill diary\" is not tracked and can be ticked.
    auto sheet = sweptSheet({{"quill notes", "quill diary", "quill planner"}}, "qu");
    ASSERT_EQ(sheet->resultList()->rowCount(), 3);
    const auto& results = sheet->sweep().results();
    int diary = -1;
    for (int i = 0; i < 3; ++i) {
        if (results[i].term == "quill diary")
            diary = i;
        if (results[i].term != "quill notes")
            QTest::mouseClick(sheet->resultList()->checkBox(i), Qt::LeftButton);
    }
    ASSERT_EQ(sheet->addButton()->text(), "Add 2 to tracker");

    sheet->country()->setCurrentIndex(sheet->country()->findData(QStringLiteral("gb")));
    // The results stay, but what is tracked is judged anew for GB. The tick on \"quill diary\"
    // must go from the selection, the count and its box together, or Add would promise two and
    // store one.
    EXPECT_EQ(sheet->sweep().selected(), std::unordered_set<std::string>{"quill planner"});
    EXPECT_EQ(sheet->addButton()->text(), "Add 1 to tracker");
    ASSERT_NE(sheet->resultList()->checkBox(diary), nullptr);
    EXPECT_FALSE(sheet->resultList()->checkBox(diary)->isEnabled());
    EXPECT_FALSE(sheet->resultList()->checkBox(diary)->isChecked());

    sheet->addButton()->click();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    const auto stored = TrackedKeyword::forApp(*store, app.id);
    // The GB keyword from the start and the one added now, which takes the storefront chosen last
    // and not the one swept.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].term, "quill planner");
    EXPECT_EQ(stored[1].country, "gb");
}

TEST_F(DiscoverSheetTest, SelectAllOverTenThousandTermsBindsOnlyTheRowsOnScreen) {
    track("term 0-0", "us");
    // Ten prefixes with 1000 hints each, from \"term 0-0\" to \"term 9-999\". No two are equal, so
    // 10000 remain.
    std::vector<std::vector<std::string>> script(10);
    for (int prefix = 0; prefix < 10; ++prefix)
        for (int hint = 0; hint < 1000; ++hint)
            script[prefix].push_back("term " + std::to_string(prefix) + "-" + std::to_string(hint));
    auto sheet = sweptSheet(script, "aa, ab, ac, ad, ae, af, ag, ah, ai, aj");
    ASSERT_EQ(sheet->sweep().results().size(), 10000u);
    EXPECT_EQ(sheet->foundLine()->text(), "10000 unique terms found");
    auto* list = sheet->resultList();
    // The number of boxes after the first layout is the measure for the rest: selecting and
    // scrolling must not add to it.
    const auto built = list->findChildren<QCheckBox*>().size();
    EXPECT_LT(built, 30u) << "rows were built for terms off screen";

    // The selection is made on the terms and not on the widgets, so it reaches rows that have no
    // box, while the boxes on screen are updated in place.
    sheet->selectAllButton()->click();
    EXPECT_EQ(sheet->sweep().selected().size(), 9999u);  // all but the tracked one
    EXPECT_EQ(sheet->addButton()->text(), "Add 9999 to tracker");
    EXPECT_EQ(list->findChildren<QCheckBox*>().size(), built);
    ASSERT_NE(list->checkBox(0), nullptr);
    // Row 0 may be the tracked \"term 0-0\", which is disabled and not ticked, so either state is
    // right here.
    EXPECT_TRUE(list->checkBox(0)->isChecked() || !list->checkBox(0)->isEnabled());

    list->scrollToRow(9999);
    ASSERT_NE(list->checkBox(9999), nullptr);
    EXPECT_TRUE(list->checkBox(9999)->isChecked());
    // Row 0 has given up its box, and the total is unchanged because the boxes of rows scrolled
    // away are bound to the new ones.
    EXPECT_EQ(list->checkBox(0), nullptr);
    EXPECT_EQ(list->findChildren<QCheckBox*>().size(), built);
}

TEST_F(ASOTabSheetsTest, TheHistoryPageShowsCardsChartsAndEverySnapshotAndBackReturns) {
    seedHistory();
    auto model = makeModel();
    ASOTab tab(model);
    tab.resize(1100, 900);
    tab.show();
    const auto journal = TrackedKeyword::forApp(*store, app.id).front();
    // The page is opened through the model, and the tab follows it.
    model->showKeyword(journal.id);
    KeywordDetailView* detail = tab.keywords()->detail();
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_TRUE(detail->trackingLine()->text().endsWith("· 12 snapshots"));
    EXPECT_EQ(detail->charts().size(), 3u);
    EXPECT_EQ(detail->historyRows(), 12);
    EXPECT_EQ(detail->cardValues()[0]->text(), "#19");
    // The window is made active and the button given the focus, so that Alt+Left reaches the page
    // as it would from a user.
    QApplication::setActiveWindow(&tab);
    detail->backButton()->setFocus();
    QTest::keyClick(detail->backButton(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(model->openKeyword(), std::nullopt);
    // The page goes when the keyword is closed, so the old pointer must not be used again; it is
    // fetched anew below.
    EXPECT_EQ(tab.keywords()->detail(), nullptr);

    // The last keyword seeded, \"gratitude log\", has no snapshots, so the page shows its empty
    // state and the first card has no trend to give.
    const auto never = TrackedKeyword::forApp(*store, app.id).back();
    model->showKeyword(never.id);
    detail = tab.keywords()->detail();
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->trackingLine()->text().endsWith("· 0 snapshots"));
    EXPECT_NE(detail->emptyState(), nullptr);
    EXPECT_EQ(detail->cardTrends()[0]->text(), "first");
}

TEST_F(ASOTabSheetsTest, GalleryRendersTheWorkspaceTheSheetsAndTheHistoryInBothSchemes) {
    seedHistory();
    auto model = makeModel();
    {
        // A second app without keywords shows the empty workspace; its tab is gone before the
        // seeded one is built.
        ManagedApp other = addApp(2, "Pocket Ledger");
        ASOTab empty(std::make_shared<ASOWorkspaceModel>(other, services()));
        testing::saveSchemeRenders(empty, QStringLiteral("aso-keywords-empty"), QSize(1100, 560));
    }
    ASOTab tab(model);
    tab.resize(1100, 760);
    tab.show();
    scheduler.advance(0);
    testing::saveSchemeRenders(tab, QStringLiteral("aso-keywords"), QSize(1100, 760));
    const auto journal = TrackedKeyword::forApp(*store, app.id).front();
    model->showKeyword(journal.id);
    testing::saveSchemeRenders(tab, QStringLiteral("aso-keyword-detail"), QSize(1100, 1500));
    // Returns the tab to its list, so the row count at the end is read from the workspace and not
    // from behind an open keyword.
    model->closeKeyword();
    AddKeywordSheet add(*model, "us");
    testing::saveSchemeRenders(add, QStringLiteral("aso-add-keyword"), QSize(560, 620));
    DiscoverKeywordsSheet discover(*model, "us", std::make_shared<vantrel::testing::RecordingSleeper>());
    testing::saveSchemeRenders(discover, QStringLiteral("aso-discover"), QSize(720, 580));
    // One row for each seeded keyword, the one without snapshots included.
    EXPECT_EQ(tab.keywords()->rows()->model()->rowCount(), 3);
}

}  // namespace
}  // namespace vantrel::app
