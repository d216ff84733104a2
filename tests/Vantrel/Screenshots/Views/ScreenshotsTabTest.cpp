#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include "Vantrel/Design/SymbolButton.hpp"
#include "Vantrel/Design/TokenLabel.hpp"
#include "Vantrel/Metadata/Views/MetadataStatusBanner.hpp"
#include "Vantrel/Platform/AppIconCache.hpp"
#include "Vantrel/Screenshots/ScreenshotsTexts.hpp"
#include "Vantrel/Screenshots/Views/CombinedScreenshotsView.hpp"
#include "Vantrel/Screenshots/Views/ScreenshotCard.hpp"
#include "Vantrel/Screenshots/Views/ScreenshotThumbnails.hpp"
#include "Vantrel/Screenshots/Views/ScreenshotsTab.hpp"
#include "tests/Vantrel/MinuteChecks.hpp"
#include "tests/Vantrel/ParagraphChecks.hpp"
#include "tests/Vantrel/Support.hpp"
#include "tests/support/AnsweringAlerts.hpp"
#include "tests/support/FakeScreenshotsController.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/RecordingFilePicker.hpp"
#include "tests/support/ScriptedHTTPClient.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;
namespace support = vantrel::testing;

// The set most tests look at. Its two parts match the default locale and the display type used by
// catalogWith(), so cards(iphone) finds the entries made there.
const GroupKey iphone{"en-US", "APP_IPHONE_67"};

// Keeps the calls in the order they came, so a test can compare which app and canvas kind a series
// of clicks opened.
class RecordingLauncher final : public GeneratorLauncher {
public:
    void open(const std::string& appID, CanvasKind kind) override { opened.emplace_back(appID, kind); }
    std::vector<std::pair<std::string, CanvasKind>> opened;
};

// Gives every locale the same entries: a count of 3 makes A, B and C with display orders 0, 1 and
// 2 and thumbnails A.png to C.png. The views prefix these ids, so entry A is the candidate
// "asc:A". Ids come from single letters, so counts should stay within 26.
ScreenshotsCatalog catalogWith(int count, std::vector<std::string> locales = {"en-US"}) {
    ScreenshotsCatalog catalog;
    for (const auto& locale : locales) {
        auto& entries = catalog.sets[locale]["APP_IPHONE_67"];
        for (int index = 0; index < count; ++index) {
            ScreenshotsCatalog::Entry entry;
            entry.id = std::string(1, char('A' + index));
            entry.fileName = entry.id + ".png";
            entry.displayOrder = index;
            entry.thumbnailFileName = entry.id + ".png";
            entries.push_back(entry);
        }
    }
    return catalog;
}

void writePNG(const fs::path& file, QColor color, QSize size = {129, 280}) {
    // QImage::save() does not create folders, so the parents are made first. The image format
    // follows from the file's suffix.
    fs::create_directories(file.parent_path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    image.save(QString::fromStdString(file.string()));
}

// The context under which the tests expect pushing and the deletion of App Store Connect
// screenshots to be offered.
PlatformContext editableIOS() {
    return {ASCPlatform::iOS, AppStoreVersionStateClass::editable, "2.0", "PREPARE_FOR_SUBMISSION", "v1"};
}

class ScreenshotsViewsTest : public ::testing::Test {
protected:
    support::TemporaryHome home;
    support::TemporaryFolder metadata;
    support::FakeScreenshotsController controller;
    support::AnsweringAlerts alerts;
    support::RecordingFilePicker files;
    support::ManualTaskPool pool;
    // Takes the pool by reference, so the pool has to be declared above it. The HTTP client gets
    // no script, as the images in these tests come from local files.
    AppIconCache icons{std::make_shared<support::ScriptedHTTPClient>(), pool};
    RecordingLauncher launcher;
    StoreChanges changes;
    ScreenRequests requests;

    // The controller has to point at the temporary folder before a view is built, since the views
    // look for generated files below it.
    void SetUp() override { controller.folder = metadata.path(); }
    // Tabs made here share one controller, change feed, request channel and launcher, so a single
    // announcement can reach several of them. No clock or scheduler is passed; the test about the
    // last pull builds its own tab for that.
    std::unique_ptr<ScreenshotsTab> makeTab(const std::string& appID = "app-1") {
        auto tab = std::make_unique<ScreenshotsTab>(ScreenshotsTab::Dependencies{.appID = appID,
                                                                                 .controller = controller,
                                                                                 .alerts = alerts,
                                                                                 .remoteImages = icons,
                                                                                 .changes = changes,
                                                                                 .requests = requests,
                                                                                 .generator = &launcher,
                                                                                 .files = &files,
                                                                                 .pool = pool});
        tab->resize(1000, 800);
        return tab;
    }
    std::unique_ptr<CombinedScreenshotsView> makeEditor() {
        auto editor = std::make_unique<CombinedScreenshotsView>(
            CombinedScreenshotsView::Dependencies{.controller = controller,
                                                  .alerts = alerts,
                                                  .files = &files,
                                                  .remoteImages = icons,
                                                  .changes = changes,
                                                  .requests = requests,
                                                  .appID = "app-1",
                                                  .pool = pool});
        editor->resize(1000, 800);
        return editor;
    }
    void settle() {
        // The pool and the event loop take turns, so that a result posted by a task is handled and
        // work queued by that handling still gets a round.
        for (int round = 0; round < 3; ++round) {
            pool.runAll();
            QCoreApplication::processEvents();
        }
    }
    fs::path generated(const std::string& locale) {
        // A file at this path shows up in the iphone group when the locale is en-US: the folder
        // name iphone-69 leads to the set APP_IPHONE_67.
        return metadata.path() / "screenshots" / "generated" / "Hero" / "iphone-69" / (locale + ".png");
    }
    static QStringList chipTexts(const ScreenshotsTab& tab) {
        QStringList texts;
        for (auto* label : tab.chips()->findChildren<QLabel*>(QStringLiteral("chipText")))
            texts << label->text();
        return texts;
    }
    static std::vector<std::string> order(CombinedScreenshotsView& editor) {
        std::vector<std::string> ids;
        // The group is dereferenced without a check, so the editor has to hold a set for iphone
        // before this is called.
        for (const auto& candidate : editor.editState().group(iphone)->candidates)
            ids.push_back(candidate.id);
        return ids;
    }
};

TEST_F(ScreenshotsViewsTest, TheHeaderSummarisesTheCatalogWithPlainCounts) {
    auto tab = makeTab();
    EXPECT_TRUE(tab->subtitle()->isVisibleTo(tab.get()));
    EXPECT_EQ(tab->emptyState(),
              tab->emptyState()->parentWidget()->findChild<QWidget*>(QStringLiteral("screenshotsEmpty")));

    controller.catalog = catalogWith(1);
    // The tab already exists here, so the header has to follow the announcement and not just what
    // was there at construction.
    controller.catalog->versionString = "2.0";
    controller.catalog->versionState = "PREPARE_FOR_SUBMISSION";
    controller.announce();
    EXPECT_FALSE(tab->subtitle()->isVisibleTo(tab.get()));
    // The state is shown with spaces for its underscores. The screenshot count keeps its plural
    // even for 1, while the locale count has a singular.
    EXPECT_EQ(chipTexts(*tab), (QStringList{"v2.0", "PREPARE FOR SUBMISSION", "1 screenshots", "1 locale"}));
    ASSERT_TRUE(tab->editor());

    // An empty catalog is not the same as none: the chips now read zero, and the version and state
    // chips go because their values are unset.
    controller.catalog = ScreenshotsCatalog{};
    controller.announce();
    EXPECT_EQ(chipTexts(*tab), (QStringList{"0 screenshots", "0 locales"}));
}

// "Last pulled 8 seconds ago" stayed while the tab was shown.
TEST_F(ScreenshotsViewsTest, TheLastPullReadsAnewEachMinuteWhileShown) {
    // Both are declared before the tab, which receives their addresses, so they are destroyed
    // after it.
    support::ManualClock clock;
    support::ManualScheduler scheduler;
    controller.catalog = catalogWith(1);
    // Five minutes back gives the first text, and one more minute on the clock gives the second.
    controller.catalog->lastPulledAt = clock.now() - std::chrono::minutes(5);
    ScreenshotsTab tab(ScreenshotsTab::Dependencies{.appID = "app-1",
                                                    .controller = controller,
                                                    .alerts = alerts,
                                                    .remoteImages = icons,
                                                    .changes = changes,
                                                    .requests = requests,
                                                    .generator = &launcher,
                                                    .files = &files,
                                                    .pool = pool,
                                                    .clock = &clock,
                                                    .scheduler = &scheduler});
    tab.resize(1000, 800);
    // The helper gets the surface, the scheduler and three callbacks: one advances the clock, one
    // finds the label afresh and one lets pending work finish. The last two arguments are the
    // texts before and after the minute has passed.
    testing::expectReadAnewEachMinuteWhileShown(
        {tab, scheduler, [&](auto by) { clock.advance(by); },
         [&] { return QList<const QLabel*>{testing::shownLabel(tab, QStringLiteral("lastPulled"))}; },
         [&] { settle(); }},
        {"Last pulled 5 minutes ago"}, {"Last pulled 6 minutes ago"});
}

TEST_F(ScreenshotsViewsTest, GenerateOpensTheContextsSizeAndTheMenuItsChoiceOnce) {
    auto tab = makeTab();
    // No context is set yet, and the first expected entry shows that the button then falls back to
    // iPhone69.
    tab->generateButton()->click();
    // The context changes without an announcement, so the button has to read it at the moment of
    // the click.
    controller.context =
        PlatformContext{ASCPlatform::macOS, AppStoreVersionStateClass::editable, "1", "", "m"};
    tab->generateButton()->click();
    ASSERT_EQ(tab->generateMenu()->actions().size(), 4);
    EXPECT_EQ(tab->generateMenu()->actions()[2]->text(), QStringLiteral("iPad Pro 11″"));
    tab->generateMenu()->actions()[2]->trigger();
    // The menu choice before this was iPadPro11, yet the plain button goes back to the context's
    // macOSWindow. A choice from the menu counts once and is not remembered.
    tab->generateButton()->click();
    const std::vector<std::pair<std::string, CanvasKind>> expected = {{"app-1", CanvasKind::iPhone69},
                                                                      {"app-1", CanvasKind::macOSWindow},
                                                                      {"app-1", CanvasKind::iPadPro11},
                                                                      {"app-1", CanvasKind::macOSWindow}};
    EXPECT_EQ(launcher.opened, expected);
    tab->designButton()->click();
    EXPECT_EQ(launcher.opened.size(), 5u);
}

TEST_F(ScreenshotsViewsTest, OnlyTheAddressedTabAnswersAnOpenRequest) {
    auto mine = makeTab("app-1");
    // Both tabs hang on the same request channel and launcher. If this one answered too, the
    // launcher would hold two entries instead of one.
    auto other = makeTab("app-2");
    mine->show();
    // A catalog without any sets is enough to bring up the editor, which has the button this test
    // needs.
    controller.catalog = ScreenshotsCatalog{};
    controller.announce();
    ASSERT_TRUE(mine->editor());
    mine->editor()->openGeneratorButton()->click();
    ASSERT_EQ(launcher.opened.size(), 1u);
    EXPECT_EQ(launcher.opened[0].first, "app-1");
}

TEST_F(ScreenshotsViewsTest, PullEntriesWaitWhileAnOperationRunsAndFinishedRowsDismiss) {
    auto tab = makeTab();
    tab->pullButton()->click();
    EXPECT_EQ(controller.calls.back(), "pullScreenshots");
    // The test plays the running operation itself by setting the status. Both pull buttons have to
    // give way, the one in the header and the one in the empty state.
    controller.status = OperationStatus::pulling("Discovering versions…");
    controller.announce();
    EXPECT_FALSE(tab->pullButton()->isEnabled());
    EXPECT_FALSE(tab->emptyPullButton()->isEnabled());
    EXPECT_EQ(tab->pullButton()->toolTip(), QStringLiteral("Another operation is running."));
    EXPECT_TRUE(tab->loadingView()->isVisibleTo(tab.get()) || !tab->isVisible());

    controller.status = OperationStatus::failedWith("Network down");
    controller.announce();
    EXPECT_TRUE(tab->pullButton()->isEnabled());
    ASSERT_TRUE(tab->statusBanner()->dismissButton()->isVisibleTo(tab->statusBanner()));
    // Dismissing goes through the controller instead of just hiding the banner: the call is
    // recorded, and the banner then has no content left.
    tab->statusBanner()->dismissButton()->click();
    EXPECT_EQ(controller.calls.back(), "clearScreenshotsStatus");
    EXPECT_FALSE(tab->statusBanner()->content());
}

// A pull the stand-in answered with 404 left no catalog; the generated file is a candidate all the same,
// and pushing it makes the set App Store Connect lacks.
TEST_F(ScreenshotsViewsTest, GeneratedFilesAreCandidatesBesideACatalogPullThatFailed) {
    controller.context = editableIOS();
    controller.status = OperationStatus::failedWith("App Store Connect answered 404.");
    controller.pullError = "App Store Connect answered 404.";
    // Built while the folder is empty and kept until later, to see that a tab without an editor
    // can still gain one.
    auto before = makeTab();
    EXPECT_FALSE(before->editor()) << "nothing local yet";
    EXPECT_TRUE(before->emptyState()->isVisibleTo(before.get()));

    writePNG(generated("en-US"), Qt::darkGreen);
    auto tab = makeTab();
    tab->show();
    settle();
    ASSERT_TRUE(tab->editor());
    EXPECT_FALSE(tab->emptyState()->isVisibleTo(tab.get()));
    EXPECT_TRUE(tab->subtitle()->isVisibleTo(tab.get())) << "still not pulled";
    ASSERT_EQ(tab->editor()->cards(iphone).size(), 1u);
    ASSERT_TRUE(tab->pullFailedNote()->isVisibleTo(tab.get()));
    EXPECT_EQ(
        tab->pullFailedNote()->text(),
        QStringLiteral("Only the screenshots on this computer are shown: the pull from App Store Connect "
                       "failed (App Store Connect answered 404.). A set App Store Connect lacks is "
                       "created when you push."));

    // A local candidate's id is "local:" followed by its full path. It starts unchecked, so
    // toggling it once selects it for the upload.
    tab->editor()->editState().toggle(iphone, "local:" + generated("en-US").string());
    tab->editor()->pushButton()->click();
    // One push with one edit is expected, and that edit uploads exactly the generated file,
    // although there is no catalog to compare it with.
    ASSERT_EQ(controller.pushedEdits.size(), 1u);
    ASSERT_EQ(controller.pushedEdits[0].size(), 1u);
    EXPECT_EQ(controller.pushedEdits[0][0].localsToUpload, std::vector<fs::path>{generated("en-US")});

    // The announcement of an earlier tab's first generated file brings its editor.
    changes.announceGeneratedScreenshots(std::string("app-1"));
    // This tab looked at the folder before the file existed, so the announcement has to make it
    // look again.
    EXPECT_TRUE(before->editor());

    // A pull that succeeds clears the note.
    controller.pullError.reset();
    controller.catalog = ScreenshotsCatalog{};
    controller.announce();
    EXPECT_FALSE(tab->pullFailedNote()->isVisibleTo(tab.get()));
}

TEST_F(ScreenshotsViewsTest, APushWithoutSummaryKeepsTheArrangement) {
    controller.catalog = catalogWith(3);
    controller.context = editableIOS();
    auto editor = makeEditor();
    EXPECT_EQ(editor->pushButton()->text(), QStringLiteral("Push"));
    EXPECT_FALSE(editor->pushButton()->isEnabled());
    // Moving down puts the candidate after its target: A, B, C becomes B, C, A. That difference
    // from the catalog is what enables the button, changes its text and sets the pending dot.
    editor->editState().move(iphone, "asc:A", "asc:C");
    EXPECT_EQ(editor->pushButton()->text(), QStringLiteral("Push changes"));
    ASSERT_TRUE(editor->pushButton()->isEnabled());
    ASSERT_TRUE(editor->pendingDot(iphone));

    editor->pushButton()->click();
    ASSERT_EQ(controller.pushedEdits.size(), 1u);
    // No summary means the push did not complete, so the user's order has to survive for another
    // try.
    controller.finishPush(std::nullopt);
    EXPECT_EQ(order(*editor), (std::vector<std::string>{"asc:B", "asc:C", "asc:A"}));

    editor->pushButton()->click();
    // With a summary the editor starts again from the controller's catalog. The fake's catalog was
    // not changed by the push, so the order returns to A, B, C.
    controller.finishPush(ScreenshotPushSummary{});
    EXPECT_EQ(order(*editor), (std::vector<std::string>{"asc:A", "asc:B", "asc:C"}));

    controller.pushAllowed = false;
    controller.pushReason = QStringLiteral("Another operation is running.");
    controller.announce();
    // A pending move is made first, so the controller's refusal is what keeps the button disabled
    // and not a lack of changes. The tooltip puts the refusal first, then a blank line and further
    // text.
    editor->editState().move(iphone, "asc:A", "asc:C");
    EXPECT_FALSE(editor->pushButton()->isEnabled());
    EXPECT_TRUE(
        editor->pushButton()->toolTip().startsWith(QStringLiteral("Another operation is running.\n\n")));
}

TEST_F(ScreenshotsViewsTest, DeletionsAskFirstAndCancelChangesNothing) {
    controller.catalog = catalogWith(2);
    controller.context = editableIOS();
    writePNG(generated("en-US"), Qt::red);
    auto editor = makeEditor();
    const auto cards = editor->cards(iphone);
    // Two catalog entries and the generated file: the local card comes last, at index 2.
    ASSERT_EQ(cards.size(), 3u);
    ASSERT_TRUE(cards[0]->deleteButton()->isVisibleTo(cards[0]));
    cards[0]->deleteButton()->click();
    ASSERT_EQ(alerts.questions.size(), 1u);
    EXPECT_EQ(alerts.questions[0].action, QStringLiteral("Stage for ASC delete"));
    // The question was not confirmed, so the candidates are all still there. The answer is
    // switched to yes below for the second deletion.
    EXPECT_EQ(editor->editState().group(iphone)->candidates.size(), 3u);

    alerts.answer = true;
    // The list fetched at the start is used again, which relies on the cancelled question having
    // left the cards in place.
    cards[2]->deleteButton()->click();
    EXPECT_EQ(alerts.questions.back().action, QStringLiteral("Move to Trash"));
    EXPECT_TRUE(alerts.questions.back().message.startsWith(QStringLiteral("\"en-US.png\" will be moved")));
    // A local file goes as soon as the question is confirmed, without a push, whereas deleting an
    // App Store Connect screenshot is just staged.
    EXPECT_FALSE(fs::exists(generated("en-US")));
    EXPECT_TRUE(controller.pushedEdits.empty());

    // A read-only context offers no deletion of App Store Connect screenshots.
    controller.context->stateClass = AppStoreVersionStateClass::live;
    controller.context->appStoreState = "READY_FOR_SALE";
    // A new editor is built so that its cards are made under the live context.
    auto readOnly = makeEditor();
    EXPECT_FALSE(readOnly->cards(iphone)[0]->deleteButton()->isVisibleTo(readOnly->cards(iphone)[0]));
}

TEST_F(ScreenshotsViewsTest, CardsFollowTheSelectionWithBadgesAndTheLimit) {
    controller.catalog = catalogWith(12);
    auto editor = makeEditor();
    auto cards = editor->cards(iphone);
    ASSERT_EQ(cards.size(), 12u);
    EXPECT_EQ(cards[0]->thumbnailSize(), QSize(130, 280));
    EXPECT_EQ(cards[0]->sourceBadge(), QStringLiteral("ASC"));
    // Of the entries A to L the first ten start out checked, which fills the set. L, at index 11,
    // can't be checked until another one is released.
    EXPECT_EQ(editor->selectionCount(iphone)->text(), QStringLiteral("10 / 10 selected"));
    EXPECT_FALSE(cards[11]->selectionBox()->isEnabled());
    EXPECT_EQ(cards[11]->selectionBox()->toolTip(),
              QStringLiteral("Limit reached: 10 per set. Uncheck one first."));

    cards[0]->selectionBox()->click();
    // The cards are fetched again after a change, so the checks read the editor's current list and
    // not the earlier one.
    cards = editor->cards(iphone);
    EXPECT_FALSE(cards[0]->isSelected());
    EXPECT_TRUE(cards[11]->selectionBox()->isEnabled());
    // A is unchecked but keeps its place at index 0. Positions count checked cards alone, so B at
    // index 1 is now number 1.
    EXPECT_EQ(cards[1]->position(), 1);

    // Moving the third selected card to the front makes it #1.
    editor->editState().move(iphone, "asc:D", "asc:B");
    cards = editor->cards(iphone);
    // The order went from A, B, C, D to A, D, B, C. D sits at index 1 behind the unchecked A and
    // is number 1, and B follows as number 2.
    EXPECT_EQ(cards[1]->candidate().id, "asc:D");
    EXPECT_EQ(cards[1]->position(), 1);
    EXPECT_EQ(cards[2]->position(), 2);
    EXPECT_EQ(editor->summaryLabel()->text(), QStringLiteral("9 checked across 1 locale"));
}

TEST_F(ScreenshotsViewsTest, DropsMoveOnlyTheirOwnSetsCandidatesAndForeignOnesCopy) {
    controller.catalog = catalogWith(4, {"en-US", "de-DE"});
    auto editor = makeEditor();
    auto* target = editor->cards(iphone)[0];
    QMimeData text;
    text.setText(QStringLiteral("asc:C"));
    // The same text is a move or a copy depending on the second argument alone. Data without text
    // is ignored even when that argument is true.
    EXPECT_EQ(target->proposedAction(text, true), Qt::MoveAction);
    EXPECT_EQ(target->proposedAction(text, false), Qt::CopyAction);
    EXPECT_EQ(target->proposedAction(QMimeData(), true), Qt::IgnoreAction);

    struct Case {
        std::size_t target;
        QString dropped;
        std::vector<std::string> order;
    };
    // The cases build on one another, as each starts from the order the previous one left. In the
    // third, A is dropped on B at index 2 of C, A, B, D; moving down lands after the target, which
    // gives C, B, A, D.
    const std::vector<Case> cases = {
        {0, QStringLiteral("asc:C"), {"asc:C", "asc:A", "asc:B", "asc:D"}},  // own card, moved up
        {0, QStringLiteral("asc:C"), {"asc:C", "asc:A", "asc:B", "asc:D"}},  // onto itself
        {2, QStringLiteral("asc:A"), {"asc:C", "asc:B", "asc:A", "asc:D"}},  // moved down
        {1, QStringLiteral("hello"), {"asc:C", "asc:B", "asc:A", "asc:D"}},  // unknown text
    };
    for (const auto& test : cases) {
        // The target is an index into the current order, so the cards are fetched anew for every
        // case. The event loop runs before the order is read, in case the drop takes effect later.
        editor->cards(iphone)[test.target]->acceptDroppedText(test.dropped);
        QCoreApplication::processEvents();
        EXPECT_EQ(order(*editor), test.order) << test.dropped.toStdString();
    }
    // A card of the German set dropped on an English card moves neither.
    editor->cards({"de-DE", "APP_IPHONE_67"})[3]->acceptDroppedText(QStringLiteral("asc:C"));
    QCoreApplication::processEvents();
    EXPECT_EQ(order(*editor), cases.back().order);
}

TEST_F(ScreenshotsViewsTest, EachFileDecodesOnceAcrossReloadsAndImportsJoinTheSet) {
    writePNG(generated("en-US"), Qt::blue);
    auto editor = makeEditor();
    settle();
    EXPECT_TRUE(editor->cards(iphone)[0]->hasImage());
    editor->editState().reload();
    editor->editState().reload();
    settle();
    // The first settle() decoded the file; the two reloads after it found the image still kept, so
    // the count stays at 1.
    EXPECT_EQ(editor->thumbnails().decodes(), 1u);
    EXPECT_EQ(editor->cards(iphone)[0]->sourceBadge(), QStringLiteral("NEW"));

    support::TemporaryFolder sources;
    writePNG(sources.path() / "shot.png", Qt::green);
    // The picker hands back both paths, but gone.png was never written. The existing file joins
    // the set as a second card, and the notice names the one that could not be added.
    files.files = {QString::fromStdString((sources.path() / "shot.png").string()),
                   QString::fromStdString((sources.path() / "gone.png").string())};
    editor->addTile(iphone)->click();
    EXPECT_EQ(files.requests.back().acceptLabel, QStringLiteral("Add"));
    EXPECT_TRUE(
        files.requests.back().title.startsWith(QStringLiteral("Pick screenshots to add for en-US · ")));
    EXPECT_EQ(editor->cards(iphone).size(), 2u);
    EXPECT_TRUE(editor->notice()->isVisibleTo(editor.get()));
    EXPECT_TRUE(editor->notice()->text().contains(QStringLiteral("gone.png")));
}

// Each Export All rewrites the card's PNG, and every version stayed decoded while the editor lived
// (400 rewrites kept 223 MB). A rewritten file's old images go, and what is kept is bounded by bytes,
// the least recently used leaving first.
TEST_F(ScreenshotsViewsTest, CardImagesKeepOnlyTheLatestVersionsWithinTheirBytes) {
    const QSize card(64, 128);
    const auto shot = metadata.path() / "rewritten.png";
    writePNG(shot, Qt::blue, {129, 280});
    // One image is measured by decoding at twice the card size, here 128 by 256, so the budget
    // below can be given as exactly three images.
    const qsizetype oneImage =
        decodeImageFile(QString::fromStdString(shot.string()), card * 2, true).sizeInBytes();
    ScreenshotThumbnails thumbnails(pool, nullptr, 3 * oneImage);
    const auto request = [&](const fs::path& file) {
        QImage delivered;
        // The callback writes to a local by reference, so settle() has to run before the lambda
        // returns. A null image means nothing was delivered.
        thumbnails.request(file, card, &thumbnails, [&](const QImage& image) { delivered = image; });
        settle();
        return delivered;
    };
    const auto written = fs::last_write_time(shot);
    for (int i = 0; i < 400; ++i) {
        // The pixels stay the same and just the write time moves on, so the store must tell
        // versions apart by that time. After each round one image's worth of bytes may remain,
        // because the older version has to go.
        fs::last_write_time(shot, written + std::chrono::seconds(i));  // as each export rewrites it
        ASSERT_FALSE(request(shot).isNull()) << i;
        ASSERT_EQ(thumbnails.keptBytes(), oneImage) << "after rewrite " << i;
    }
    EXPECT_EQ(thumbnails.decodes(), 400u);

    std::vector<fs::path> others;
    for (int i = 0; i < 3; ++i) {
        others.push_back(metadata.path() / ("other-" + std::to_string(i) + ".png"));
        // The first two fit beside shot.png and fill the budget of three. The third pushes out
        // shot.png, the one unused for longest, after 400 + 3 decodes in total.
        writePNG(others.back(), Qt::red, {129, 280});
        request(others.back());
    }
    EXPECT_EQ(thumbnails.keptBytes(), 3 * oneImage);
    // A hit leaves the count at 403, while asking for shot.png again below has to decode it once
    // more, which makes 404.
    request(others.back());  // kept
    EXPECT_EQ(thumbnails.decodes(), 403u);
    request(shot);  // the least recently used, gone
    EXPECT_EQ(thumbnails.decodes(), 404u);
}

TEST_F(ScreenshotsViewsTest, ALocalCardOpensTheLightboxWithItsDesignAndName) {
    writePNG(generated("en-US"), Qt::blue);
    // The caption joins the design "Hero" and the candidate's name. The App Store Connect
    // candidate further down has an empty first field and no second one, and gives no item at all.
    const auto item = CombinedScreenshotsView::makeLightboxItem(ScreenshotCandidate{
        "local:x", ScreenshotCandidate::Local{generated("en-US"), "Hero", {}}, "en-US.png"});
    ASSERT_TRUE(item);
    EXPECT_EQ(item->caption, QStringLiteral("Hero · en-US.png"));
    EXPECT_FALSE(CombinedScreenshotsView::makeLightboxItem(
        ScreenshotCandidate{"asc:A", ScreenshotCandidate::ASC{{}, std::nullopt}, "A.png"}));
}

// The empty state was cut at its top and bottom, and a long pull error ran off the right edge.
TEST_F(ScreenshotsViewsTest, TheEmptyStateAndAPullErrorAreShownWholeAtTheTabsWidth) {
    auto tab = makeTab();
    tab->resize(640, 800);
    tab->show();
    settle();
    testing::expectShownWhole(*tab, tab->findChild<TokenLabel*>(QStringLiteral("screenshotsEmptyText")));

    // The 600 letters contain no space, so the message can only fit the 640 wide tab if it breaks
    // inside a word.
    controller.status = OperationStatus::failedWith("Couldn't pull screenshots: " + std::string(600, 'x') +
                                                    " — the set listing answered 404.");
    controller.announce();
    settle();
    testing::expectShownWhole(*tab, tab->statusBanner()->messageLabel());
}

// After a failed pull, the first generated screenshot brought the editor with a second copy of the
// error on one unwrapped line, the editor card wider than the page, its Push button cut off, and a
// horizontal scroll bar. The error is said once, wrapped, and the card takes the page's width.
TEST_F(ScreenshotsViewsTest, AFailedPullBesideLocalScreenshotsIsSaidOnceWithinThePage) {
    controller.context = editableIOS();
    const std::string error =
        "App Store Connect couldn't find that \u2014 it may have been removed, or the key belongs to another "
        "team. GET /v1/appScreenshotSets/" +
        std::string(120, 'a') + " answered 404.";
    controller.status = OperationStatus::failedWith(error);
    // Status and pull error carry the same text. The note beside the editor already says it, so
    // the banner stays hidden.
    controller.pullError = error;
    writePNG(generated("en-US"), Qt::darkGreen);
    auto tab = makeTab();
    tab->resize(640, 800);
    tab->show();
    settle();
    ASSERT_TRUE(tab->editor());
    testing::expectShownWhole(*tab, tab->pullFailedNote());
    EXPECT_FALSE(tab->statusBanner()->isVisibleTo(tab.get())) << "the error is said once";
    const auto* card = tab->findChild<QWidget*>(QStringLiteral("screenshotsEditorCard"));
    ASSERT_NE(card, nullptr);
    // The card's right edge is mapped into the tab's coordinates; beyond the tab's width it would
    // be cut off or need scrolling. The Push button is checked the same way.
    EXPECT_LE(card->mapTo(tab.get(), QPoint(card->width(), 0)).x(), tab->width());
    const auto* push = tab->editor()->pushButton();
    EXPECT_LE(push->mapTo(tab.get(), QPoint(push->width(), 0)).x(), tab->width());

    // The pull error is still set, but the status now differs from it, so the banner has something
    // of its own to say.
    controller.status = OperationStatus::failedWith("The push failed.");  // another failure is shown
    controller.announce();
    settle();
    EXPECT_TRUE(tab->statusBanner()->isVisibleTo(tab.get()));
}

TEST_F(ScreenshotsViewsTest, Gallery) {
    auto empty = makeTab();
    testing::saveSchemeRenders(*empty, QStringLiteral("screenshots-tab-empty"), QSize(1000, 600));
    controller.status = OperationStatus::pulling("Discovering versions…");
    controller.announce();
    testing::saveSchemeRenders(*empty, QStringLiteral("screenshots-tab-loading"), QSize(1000, 600));

    controller.status = OperationStatus::completedWith("Pulled 3 screenshots · 1 context · 1 locale · 1 set");
    controller.context = editableIOS();
    controller.catalog = catalogWith(3, {"en-US", "de-DE"});
    controller.catalog->versionString = "2.0";
    controller.catalog->versionState = "PREPARE_FOR_SUBMISSION";
    const fs::path cache = metadata.path() / ".pondrel" / "screenshots-cache";
    const QColor colors[] = {QColor(0x3B5BDB), QColor(0xE8590C), QColor(0x2B8A3E)};
    // The names A.png to C.png match the thumbnail names from catalogWith(), so the catalog's
    // cards have pictures to show.
    for (int index = 0; index < 3; ++index)
        writePNG(cache / (std::string(1, char('A' + index)) + ".png"), colors[index]);
    writePNG(generated("en-US"), QColor(0x862E9C));
    auto tab = makeTab();
    controller.announce();
    ASSERT_TRUE(tab->editor());
    // Moving up lands before the target, so the rendering shows C, A, B as an arrangement not yet
    // pushed. settle() then lets the thumbnails decode before the picture is taken.
    tab->editor()->editState().move(iphone, "asc:C", "asc:A");
    settle();
    testing::saveSchemeRenders(*tab, QStringLiteral("screenshots-tab-editor"), QSize(1100, 1100));
}

}  // namespace
}  // namespace vantrel::app
