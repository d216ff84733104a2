// The metadata controller and the user's unpushed edits across contexts: what the pull's question
// counts, the pull of a re-added app, the re-translation's busy run and the automatic pull's limiter
// slot, over the stand-in App Store Connect and the real worker pool.
#include <QThread>

#include "Vantrel/Metadata/AutoPullLimiter.hpp"
#include "Vantrel/Metadata/MetadataStatusTexts.hpp"
#include "tests/Vantrel/Metadata/MetadataControllerSupport.hpp"
#include "tests/support/ManualTaskPool.hpp"

namespace vantrel::app::testing {
namespace {

// Gives the tests a controller whose local files match the last pull, so that each edit counted
// later is one the test wrote.
class MetadataEditsTest : public MetadataControllerFixture {
protected:
    // After a pull of the three contexts, with the selection on iOS 2.1.
    std::unique_ptr<MetadataController> pulled() {
        auto controller = makeController(makeApp());
        pullAndWait(*controller);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot
        // be used in a function that returns the controller.
        EXPECT_EQ(controller->selectedContext()->id(), "IOS-editable");
        return controller;
    }
};

// The macOS edit raises only the total, from 0 to 1, since iOS is selected. The German edit
// belongs to the selected context and raises both, giving 1 pending there and 2 in all.
TEST_F(MetadataEditsTest, TheEditsOfEveryContextAreCountedNotOnlyTheSelectedOnes) {
    auto controller = pulled();
    EXPECT_EQ(controller->pendingEditsInAllContexts(), 0u);
    writeFile(root / "macos" / "live" / "en-US" / "description.txt", "Edited for the Mac.");
    controller->reloadFromDisk();
    EXPECT_TRUE(controller->pending().empty());
    EXPECT_EQ(controller->pendingEditsInAllContexts(), 1u);
    writeFile(root / "ios" / "next" / "de-DE" / "promotional_text.txt", "Neu.");
    controller->reloadFromDisk();
    EXPECT_EQ(controller->pending().size(), 1u);
    EXPECT_EQ(controller->pendingEditsInAllContexts(), 2u);
}

TEST_F(MetadataEditsTest, APullThatKeepsEditsReplacesNothingAndSaysSo) {
    auto controller = pulled();
    const auto edited = root / "macos" / "live" / "en-US" / "description.txt";
    const auto pulledText = readFile(edited);
    writeFile(edited, "Edited for the Mac.");
    const auto before = standIn.requests().size();

    // There is no reloadFromDisk() after the edit, so the check has to find it in the files by
    // itself. Skipping also returns true: the caller learns from the status, already set on
    // return, that nothing was pulled.
    EXPECT_TRUE(controller->pullUnlessEdited());
    EXPECT_EQ(controller->status(),
              Status::completedWith(MetadataStatusTexts::automaticPullSkippedMessage(1)));
    EXPECT_EQ(readFile(edited), "Edited for the Mac.");
    EXPECT_TRUE(textRequestsSince(before).empty());

    writeFile(edited, pulledText);  // nothing unpushed any more: it pulls
    EXPECT_TRUE(controller->pullUnlessEdited());
    ASSERT_TRUE(processUntil([&] { return !controller->isBusy(); }));
    EXPECT_TRUE(controller->status().message.starts_with("Pulled 3 contexts"))
        << controller->status().message;
}

// Work in the manual pool runs only when runAll() is called, so the controller stays busy for
// exactly as long as the test wants, without a latch.
TEST_F(MetadataEditsTest, AReTranslationIsBusyAndTheAutomaticPullItRefusesLeavesTheAppUnmarked) {
    vantrel::testing::ManualTaskPool pool;
    // Two slots, so the automatic pull is refused because the controller is busy and not because
    // it lacks a slot.
    AutoPullLimiter limiter(2);
    auto services = this->services(pool);
    services.limiter = &limiter;
    const ManagedApp app = makeApp();
    const MetadataFolder folder = MetadataFolder(root);
    folder.write("A notebook.", "en-US", FieldType::description);
    folder.write("", "de-DE", FieldType::description);
    MetadataController controller(app, services);
    // The initial load needs the pool as well, so each turn of the wait has to run its tasks.
    ASSERT_TRUE(processUntil([&] {
        pool.runAll();
        return controller.initialLoadFinished();
    }));
    const Status before = controller.status();
    ASSERT_TRUE(controller.canPull());

    claude->reply("Ein Notizbuch.");
    bool translated = false;
    ASSERT_TRUE(controller.translateItem(
        {"en-US", "de-DE", FieldType::description},
        [&](auto outcome, std::exception_ptr) { translated = outcome.has_value(); }));
    EXPECT_TRUE(controller.isBusy());
    EXPECT_FALSE(controller.canPull());
    EXPECT_FALSE(controller.pull(std::function<void()>{}));

    controller.autoPullOncePerLaunch();
    // Lets anything the automatic pull put off to a later turn happen before the mark and the slot
    // are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(autoPulled->count(app.id), 0u) << "a refused automatic pull kept the app marked";
    EXPECT_EQ(limiter.running(), 0);

    ASSERT_TRUE(processUntil([&] {
        pool.runAll();
        return translated;
    }));
    // A single re-translation makes the controller busy but leaves no trace in its status.
    EXPECT_EQ(controller.status(), before);
    EXPECT_EQ(folder.read("de-DE", FieldType::description), "Ein Notizbuch.");
}

// The first controller holds the only slot and is destroyed during its pull, whose work may still
// be on a worker thread. The slot must reach the second controller, and that controller must still
// report its status on the GUI thread.
TEST_F(MetadataEditsTest, TheSlotOfAControllerGoneMidPullPassesOnOnTheGUIThread) {
    AutoPullLimiter limiter(1);
    auto services = this->services();
    services.limiter = &limiter;
    auto first = std::make_unique<MetadataController>(makeApp(), services);
    ASSERT_TRUE(processUntil([&] { return first->initialLoadFinished(); }));

    ManagedApp other = first->app();
    // Automatic pulls are marked by app id, so the second app needs its own for its pull not to
    // count as already done. Its own folder keeps the two pulls from writing to the same files.
    other.id = "00000000-0000-4000-8000-000000000028";
    other.slug = "notes-2";
    fs::create_directories(temporary.path() / "Second");
    other.metadataFolderBookmark = BookmarkResolver::makeBookmark(temporary.path() / "Second");
    store->insert(other);
    MetadataController second(other, services);
    ASSERT_TRUE(processUntil([&] { return second.initialLoadFinished(); }));
    std::atomic<int> offThread{0};
    // Connected without a receiver object, the lambda runs in the thread that emits the signal,
    // which is what makes the comparison meaningful. The counter is atomic because that could be a
    // worker thread.
    QObject::connect(&second, &MetadataController::statusChanged, [&] {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++offThread;
    });

    first->autoPullOncePerLaunch();
    ASSERT_TRUE(first->isBusy());
    second.autoPullOncePerLaunch();
    EXPECT_EQ(limiter.waiting(), 1);
    first.reset();  // mid-pull

    ASSERT_TRUE(processUntil([&] { return second.status().kind == Kind::completed; }));
    EXPECT_EQ(offThread.load(), 0);
    EXPECT_TRUE(second.status().message.starts_with("Pulled 3 contexts")) << second.status().message;
    // A separate wait, because the second controller may return its slot only after its completed
    // status is visible.
    ASSERT_TRUE(processUntil([&] { return limiter.running() == 0; }));
}

}  // namespace
}  // namespace vantrel::app::testing
