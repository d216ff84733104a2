/*
 * Follows a slide through its two long jobs: translating the source canvas into locale variants,
 * and drawing canvases into PNG files. A render takes its target locales from folders on disk,
 * asks for one translation per text layer, and puts the new variants in place at its end; an
 * export writes the source and then the variants. Both report through one shared run status, so
 * one excludes the other. Results arrive through the event loop, which is why tests queue replies
 * first, start the job, and settle before they look. Memory limits and folder names are tested
 * without a slide.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>

#include <QCoreApplication>
#include <QSignalSpy>
#include "Core/AI/ClaudeError.hpp"
#include "Core/AI/TranslationCost.hpp"

#include "Core/Foundation/Files.hpp"
#include "Core/Metadata/AppleLocales.hpp"
#include "Vantrel/Generator/ExportConcurrency.hpp"
#include "Vantrel/Generator/GeneratedScreenshots.hpp"
#include "tests/Vantrel/Generator/SlideTesting.hpp"
#include "tests/support/FakeCanvasRasterizer.hpp"
#include "tests/support/FakeClaudeClient.hpp"
#include "tests/support/ManualTaskPool.hpp"
#include "tests/support/RecordingFilePicker.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;
using testing::designWithTexts;

// Gives a marker instead of throwing when the file isn't there, so a failed comparison shows at
// once that nothing was written.
std::string contents(const fs::path& file) {
    return files::readFileIfExists(file).value_or("<missing>");
}

// Draws a placeholder PNG and holds the drawing of the second image until released.
class HeldRasterizer final : public CanvasRasterizer {
public:
    std::string renderPNG(const CanvasState&) override {
        // The lock is held while counting, but wait() gives it up while the drawing is held.
        // Otherwise release() could not get in and both threads would stand still.
        std::unique_lock guard(lock_);
        // Just the second drawing stops here. The first passes, so one file is complete before the
        // hold, and later ones pass because the count has moved on.
        if (++renders_ == 2) {
            held_ = true;
            changed_.notify_all();
            changed_.wait(guard, [this] { return released_; });
        }
        return "png";
    }
    // The designs drawn with this rasterizer contain no pictures, so there is no size to give and
    // no memory to count.
    std::optional<QSize> imageSize(const std::filesystem::path&) override { return std::nullopt; }
    std::uint64_t decodedBytes(const std::filesystem::path&) override { return 0; }

    // Returns at once if the drawing is already held, thanks to the flag, so it doesn't matter
    // which thread gets there first. Call it only when a second drawing is sure to come, as it
    // waits without a time limit.
    void waitUntilHeld() {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [this] { return held_; });
    }
    // The flag stays set, so a drawing that reaches the hold after this call passes straight
    // through.
    void release() {
        const std::lock_guard guard(lock_);
        released_ = true;
        changed_.notify_all();
    }

private:
    // Guards the counter and both flags, which the drawing thread and the test thread share. One
    // condition variable serves both directions, so each waiter checks its own flag after a
    // wake-up.
    std::mutex lock_;
    std::condition_variable changed_;
    int renders_ = 0;
    bool held_ = false;
    bool released_ = false;
};

class SlideRenderAndExport : public ::testing::Test {
protected:
    std::shared_ptr<vantrel::testing::FakeCanvasRasterizer> rasterizer =
        std::make_shared<vantrel::testing::FakeCanvasRasterizer>();
    std::shared_ptr<vantrel::testing::FakeClaudeClient> claude =
        std::make_shared<vantrel::testing::FakeClaudeClient>();
    testing::SlideWorld world{rasterizer};

    // The client is passed as a function that returns the shared pointer, captured by value, so
    // the slide and the test use the same fake and the test can still add replies later.
    std::unique_ptr<GeneratorViewModel> slideFor(const std::string& sourceLocale = "en-US") {
        return world.slide(world.storedApp(sourceLocale), [c = claude] { return c; });
    }

    // A slide whose work waits in `pool` until the test runs it.
    std::unique_ptr<GeneratorViewModel> slideOver(vantrel::testing::ManualTaskPool& pool) {
        // The services refer to the caller's pool. Declare the pool before the slide, so that the
        // slide is destroyed first.
        auto services = world.services([c = claude] { return c; }, pool);
        return std::make_unique<GeneratorViewModel>(world.storedApp(), services,
                                                    GeneratorFolders{world.root, world.root / "ios" / "next"},
                                                    CanvasKind::iPhone69);
    }

    // Every status the slide went through.
    std::vector<MultiLocaleStatus> statuses;
    // Call this before starting a run, or its first status is lost. The signal is taken without a
    // value, so the handler copies the current status, and the slide as context ends the
    // connection when it is destroyed.
    void record(GeneratorViewModel& slide) {
        QObject::connect(&slide.multiLocaleRun(), &MultiLocaleRun::statusChanged, &slide,
                         [this, &slide] { statuses.push_back(slide.multiLocaleRun().status()); });
    }
};

// Four folders leave two targets: en-US is the source and xx-YY is no known locale. Two locales
// with three texts each make the total of 6.
TEST_F(SlideRenderAndExport, RendersEveryTextLayerIntoTheContextsLocalesInOrder) {
    world.localeFolders({"de-DE", "fr-FR", "en-US", "xx-YY"});
    fs::create_directories(world.root / "it");  // a locale folder of the root, not of the context
    const auto slide = slideFor();
    slide->editing().setSourceCanvas(designWithTexts({"One", "Two", "Three"}));
    // There is no folder for this locale, so its old variant must be gone afterwards: a render
    // replaces the whole set instead of merging into it.
    slide->editing().setLocaleVariants({{"ja", designWithTexts({"Old"})}});
    // Replies are used up in order, so this list is also the expected order of work: the three
    // German texts by layer, then the three French ones.
    for (const auto* text : {"Eins", "Zwei", "Drei", "Un", "Deux", "Trois"})
        claude->reply(text, 100, 10);
    record(*slide);

    ASSERT_TRUE(slide->render().canRenderAllLocales());
    slide->render().renderAllLocales();
    // Checked before any event is processed: the run has to count as busy from the moment the call
    // returns, or a second click could start another.
    EXPECT_FALSE(slide->render().canRenderAllLocales());
    EXPECT_EQ(slide->render().renderAllLocalesDisabledReason(), "Render in progress\u2026");
    ASSERT_TRUE(testing::SlideWorld::settle(*slide));

    ASSERT_GE(statuses.size(), 3u);
    EXPECT_EQ(statuses.front(), MultiLocaleStatus::running("Starting\u2026", 0, 6));
    // The last entry is the final result, so the one before it is the last progress step: five of
    // six texts done and the sixth under way.
    EXPECT_EQ(statuses[statuses.size() - 2],
              MultiLocaleStatus::running("fr-FR \u00B7 translating\u2026", 5, 6));
    // Six requests of 100 and 10 tokens each. The sum is formatted once, as rounding each request
    // before adding could give another figure.
    const auto cost =
        TranslationCost::formatUSD(6 * TranslationCost::usdCost("openai/gpt-4.1-mini", 100, 10).value());
    EXPECT_EQ(slide->multiLocaleRun().status(),
              MultiLocaleStatus::done(
                  "Generated 2 locale variants \u00B7 " + cost + " \u2014 review per locale, then Export All",
                  std::nullopt));
    ASSERT_EQ(slide->editing().localeVariants().size(), 2u);
    const auto& german = slide->editing().localeVariants().at("de-DE");
    EXPECT_EQ(std::get<TextSpec>(german.layers[2].kind).content, "Drei");
    // Translated layers keep their ids, so a layer can be matched between the source and its
    // variants.
    EXPECT_EQ(german.layers[2].id, slide->editing().sourceCanvas().layers[2].id);
    // A successful render ends by showing the first locale with nothing selected.
    EXPECT_EQ(slide->editing().editorMode(), EditorMode::variant("de-DE"));
    EXPECT_FALSE(slide->editing().selectedLayerId());

    const auto requests = claude->requests();
    ASSERT_EQ(requests.size(), 6u);
    // The German request carries the German glossary. Index 3 is the first French request, since
    // three German texts come before it.
    EXPECT_NE(requests[0].system->find("\"Notes\" \u2192 \"Notizen\""), std::string::npos);
    EXPECT_NE(requests[3].messages[0].content.find("from en-US to fr-FR"), std::string::npos);
}

// Five replies and one failure put the failure on the sixth text, the third French one, which
// keeps its source text "Three". Both variants are still made, and the result is partial, naming
// the locale. With zero tokens the cost reads $0.0000.
TEST_F(SlideRenderAndExport, FailedTranslationsAreCountedAndATotalFailureChangesNothing) {
    world.localeFolders({"de-DE", "fr-FR"});
    const auto slide = slideFor();
    slide->editing().setSourceCanvas(designWithTexts({"One", "Two", "Three"}));
    for (int i = 0; i < 5; ++i)
        claude->reply("x", 0, 0);
    claude->fail(ClaudeError::emptyResponse());
    slide->render().renderAllLocales();
    ASSERT_TRUE(testing::SlideWorld::settle(*slide));
    EXPECT_EQ(
        slide->multiLocaleRun().status(),
        MultiLocaleStatus::partial("Generated 2 locale variants \u00B7 $0.0000 \u00B7 1 error \u2014 not all "
                                   "texts translated in fr-FR: " +
                                       ClaudeError::emptyResponse().description(),
                                   std::nullopt));
    EXPECT_EQ(std::get<TextSpec>(slide->editing().localeVariants().at("fr-FR").layers[2].kind).content,
              "Three");

    const auto before = slide->editing().localeVariants();
    // The first render ended in a variant, so go back to the source; otherwise the mode check at
    // the end could not tell whether the failed render had switched it.
    slide->editing().setEditorMode(EditorMode::source());
    slide->editing().setSourceCanvas(designWithTexts({"Four", "Five", "Six"}));  // nothing cached
    // One failure for each text, 2 × 3. When none can be translated, the earlier variants are
    // worth more than copies of the source, so they stay.
    for (int i = 0; i < 6; ++i)
        claude->fail(ClaudeError::notConfigured("The AI service isn't set up."));
    slide->render().renderAllLocales();
    ASSERT_TRUE(testing::SlideWorld::settle(*slide));
    EXPECT_EQ(
        slide->multiLocaleRun().status(),
        MultiLocaleStatus::failed(ClaudeError::notConfigured("The AI service isn't set up.").description()));
    EXPECT_EQ(slide->editing().localeVariants(), before);
    EXPECT_EQ(slide->editing().editorMode(), EditorMode::source());
}

// The source is edited from inside a status signal, at one of four texts, when German is half
// done. German keeps the position 100 for both its layers, while French, not yet begun, takes over
// 999.
TEST_F(SlideRenderAndExport, AnEditDuringTheRenderReachesOnlyTheLocalesNotYetBegun) {
    world.localeFolders({"de-DE", "fr-FR"});
    const auto slide = slideFor();
    slide->editing().setSourceCanvas(designWithTexts({"One", "Two"}));
    for (const auto* text : {"Eins", "Zwei", "Un", "Deux"})
        claude->reply(text);
    // Setting this first makes the edit happen once, even though further statuses may arrive with
    // the same count.
    bool edited = false;
    QObject::connect(&slide->multiLocaleRun(), &MultiLocaleRun::statusChanged, slide.get(), [&] {
        const auto& status = slide->multiLocaleRun().status();
        if (!edited && status.isRunning() && status.completed == 1) {
            edited = true;
            auto canvas = slide->editing().sourceCanvas();
            canvas.layers[0].x = 999;
            slide->editing().setSourceCanvas(canvas);
        }
    });
    slide->render().renderAllLocales();
    ASSERT_TRUE(testing::SlideWorld::settle(*slide));
    EXPECT_EQ(slide->editing().localeVariants().at("de-DE").layers[0].x, 100);
    EXPECT_EQ(slide->editing().localeVariants().at("fr-FR").layers[0].x, 999);
    EXPECT_EQ(std::get<TextSpec>(slide->editing().localeVariants().at("fr-FR").layers[0].kind).content, "Un");
}

// The render took the source's texts once: an edit and a new layer after the first locale began left
// the later locales with the old headline's translation and the new layer in English, reported as a
// success. Each locale now reads the source as it begins, and the end names those begun before.
TEST_F(SlideRenderAndExport, EachLocaleTranslatesTheSourceAsItBeginsAndOlderOnesAreNamed) {
    world.localeFolders({"de-DE", "ja"});
    vantrel::testing::ManualTaskPool pool;
    const auto slide = slideOver(pool);
    slide->editing().setSourceCanvas(designWithTexts({"Plan trips faster"}));
    for (const auto* text : {"Reisen schneller planen", "Smarter JA", "Offline JA"})
        claude->reply(text);
    record(*slide);

    slide->render().renderAllLocales();  // de-DE begins; its request waits in the pool
    // German has already taken its text when this edit is made, so the edit changes what Japanese
    // will read, both the wording and the number of layers.
    auto edited = slide->editing().sourceCanvas();
    std::get<TextSpec>(edited.layers[0].kind).content = "Plan trips smarter";
    edited.layers.push_back(testing::textLayer("NEW: offline maps"));
    slide->editing().setSourceCanvas(edited);
    // The pool runs work only when told to, so each round runs what is queued and then lets the
    // event loop deliver the result, which may queue the next request. The limit of 60 seconds
    // turns a stuck run into a failure.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            pool.runAll();
            return !slide->isBusy();
        },
        60000));

    const auto requests = claude->requests();
    // One request for German, with the old text, and two for Japanese: the changed headline and
    // the added layer.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_NE(requests[0].messages[0].content.find("Plan trips faster"), std::string::npos);
    EXPECT_NE(requests[1].messages[0].content.find("Plan trips smarter"), std::string::npos);
    EXPECT_NE(requests[2].messages[0].content.find("NEW: offline maps"), std::string::npos);
    const auto& ja = slide->editing().localeVariants().at("ja");
    ASSERT_EQ(ja.layers.size(), 2u);
    EXPECT_EQ(std::get<TextSpec>(ja.layers[0].kind).content, "Smarter JA");
    EXPECT_EQ(std::get<TextSpec>(ja.layers[1].kind).content, "Offline JA");
    EXPECT_EQ(slide->editing().localeVariants().at("de-DE").layers.size(), 1u);
    EXPECT_EQ(statuses.back().state, MultiLocaleStatus::State::partial);
    EXPECT_TRUE(statuses.back().message.ends_with(
        " \u2014 de-DE holds the older text: the source changed after it began; render again to update"))
        << statuses.back().message;
    // The total grows during the run. It started as 2, one text for each of two locales; Japanese
    // then began with two texts, so one done plus two to come makes 3.
    EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(), [](const MultiLocaleStatus& status) {
        return status == MultiLocaleStatus::running("ja \u00B7 translating\u2026", 1, 3);
    }));
}

// A locale whose translations failed kept the English text with nothing to tell it apart, and Export
// All wrote it as that locale's screenshot. Its chip is marked with the reason, the render is no
// success, and Export All leaves it out, saying so, until its texts are translated.
TEST_F(SlideRenderAndExport, AVariantLeftInSourceTextIsMarkedAndExportAllLeavesItOut) {
    world.localeFolders({"de-DE", "fr-CA", "ja"});
    const auto slide = slideFor();
    slide->editing().setDesignName("Trips");
    slide->editing().setSourceCanvas(designWithTexts({"One", "Two"}));
    // In order: two German texts, then for fr-CA one failure and one success, then two Japanese
    // texts. A single failed text is enough to mark a locale, and the run goes on with the locales
    // after it.
    claude->reply("Eins");
    claude->reply("Zwei");
    const auto failure = ClaudeError::notConfigured("The AI service is down.");
    claude->fail(failure);
    claude->reply("Deux");
    claude->reply("Ichi");
    claude->reply("Ni");
    slide->render().renderAllLocales();
    ASSERT_TRUE(testing::SlideWorld::settle(*slide));
    EXPECT_EQ(slide->multiLocaleRun().status().state, MultiLocaleStatus::State::partial);
    EXPECT_NE(slide->multiLocaleRun().status().message.find("not all texts translated in fr-CA: " +
                                                            failure.description()),
              std::string::npos)
        << slide->multiLocaleRun().status().message;
    // The mark holds the error's own text, so the reason can be shown for that locale alone.
    EXPECT_EQ(slide->editing().untranslatedReason("fr-CA"), failure.description());
    EXPECT_FALSE(slide->editing().untranslatedReason("de-DE"));
    EXPECT_FALSE(slide->editing().untranslatedReason("ja"));

    slide->exports().exportAllLocales();
    ASSERT_TRUE(testing::SlideWorld::settle(*slide));
    const auto folder = world.root / "screenshots/generated/trips/iphone-69";
    // Three files: the source, de-DE and ja. Leaving out a locale makes the export partial, and
    // the folder is still reported because files were written.
    EXPECT_EQ(slide->multiLocaleRun().status(),
              MultiLocaleStatus::partial("Exported 3 PNGs \u2014 left out fr-CA: not all of their texts are "
                                         "translated",
                                         folder));
    EXPECT_FALSE(fs::exists(folder / "fr-CA.png"));
    EXPECT_TRUE(fs::exists(folder / "ja.png"));

    // Translated by hand, the variant loses its mark and is written.
    slide->editing().setEditorMode(EditorMode::variant("fr-CA"));
    auto french = slide->editing().activeCanvas();
    // The second layer was translated to "Deux", so this edit replaces the one text still in the
    // source language. With that the mark goes, and no new render is needed.
    std::get<TextSpec>(french.layers[0].kind).content = "Un";
    slide->editing().setActiveCanvas(french);
    EXPECT_FALSE(slide->editing().untranslatedReason("fr-CA"));
    slide->exports().exportAllLocales();
    ASSERT_TRUE(testing::SlideWorld::settle(*slide));
    EXPECT_EQ(slide->multiLocaleRun().status(), MultiLocaleStatus::done("Exported 4 PNGs", folder));
    // The fake picture lists the canvas kind and the texts it drew, so the file itself shows that
    // it came from the corrected variant.
    EXPECT_EQ(contents(folder / "fr-CA.png"), "fake-png iPhone69|Un|Deux");
}

TEST_F(SlideRenderAndExport, ACancelledRenderChangesNothing) {
    world.localeFolders({"de-DE", "fr-FR"});
    vantrel::testing::ManualTaskPool pool;
    const auto slide = slideOver(pool);
    slide->editing().setSourceCanvas(designWithTexts({"One", "Two"}));
    // Kept as a value to compare with later: a cancelled render must leave even a variant whose
    // locale has no folder.
    const SlideEditing::Variants before{{"ja", designWithTexts({"Old"})}};
    slide->editing().setLocaleVariants(before);
    for (const auto* text : {"Eins", "Zwei", "Un", "Deux"})
        claude->reply(text);

    EXPECT_FALSE(slide->multiLocaleRun().canCancel());
    slide->render().renderAllLocales();
    EXPECT_TRUE(slide->multiLocaleRun().canCancel());
    // The first round runs the first request. Waiting for the count of 1 lets its result arrive
    // and the next request be queued, so that the second round has something to run.
    pool.runAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return slide->multiLocaleRun().status().completed == 1; }, 60000));
    pool.runAll();  // the second request is under way when the user cancels
    slide->multiLocaleRun().cancel();
    // Cancelling shows at once but doesn't end the run: the count stands still at 1 of 4, a second
    // cancel is not offered, and a new render is refused until the request under way has come
    // back.
    EXPECT_EQ(slide->multiLocaleRun().status(), MultiLocaleStatus::running("Cancelling\u2026", 1, 4));
    EXPECT_FALSE(slide->multiLocaleRun().canCancel());
    EXPECT_EQ(slide->render().renderAllLocalesDisabledReason(), "Render in progress\u2026");
    ASSERT_TRUE(testing::SlideWorld::settle(*slide));
    EXPECT_EQ(slide->multiLocaleRun().status(),
              MultiLocaleStatus::failed("Render cancelled. The variants are unchanged."));
    EXPECT_EQ(slide->editing().localeVariants(), before);
    EXPECT_EQ(slide->editing().editorMode(), EditorMode::source());
    // The second request was already sent and is allowed to finish, but its translation reaches no
    // variant.
    EXPECT_EQ(claude->requests().size(), 2u);
    EXPECT_TRUE(slide->render().canRenderAllLocales());

    // A cancel from a status change, between two requests, sends no further request.
    slide->editing().setSourceCanvas(designWithTexts({"Three", "Four"}));  // nothing cached
    // Here the cancel comes from the handler of the status that reports the first text done, just
    // before the next request would be queued.
    QObject::connect(&slide->multiLocaleRun(), &MultiLocaleRun::statusChanged, slide.get(), [&] {
        if (slide->multiLocaleRun().status().completed == 1)
            slide->multiLocaleRun().cancel();
    });
    slide->render().renderAllLocales();
    pool.runAll();
    ASSERT_TRUE(testing::SlideWorld::settle(*slide));
    EXPECT_EQ(pool.queued(), 0u);
    // Two requests from the first run and one from this one. An empty pool shows that the second
    // was not merely waiting its turn.
    EXPECT_EQ(claude->requests().size(), 3u);
    EXPECT_EQ(slide->multiLocaleRun().status().state, MultiLocaleStatus::State::failed);
    EXPECT_EQ(slide->editing().localeVariants(), before);
}

// A template applied mid-render left the locales done so far in the old design: it is refused until
// the render ends.
TEST_F(SlideRenderAndExport, WhileARenderRunsTheTemplateAndThemeStay) {
    world.localeFolders({"de-DE", "fr-FR"});
    vantrel::testing::ManualTaskPool pool;
    const auto slide = slideOver(pool);
    slide->editing().setSourceCanvas(designWithTexts({"One"}));
    claude->reply("Eins");
    claude->reply("Un");
    EXPECT_FALSE(slide->editing().designChangeDisabledReason());

    slide->render().renderAllLocales();  // its first request waits in the pool
    // Taken after the start and compared after the two attempts, so a template that was partly
    // applied would show as well.
    const auto source = slide->editing().sourceCanvas();
    const auto templateId = slide->editing().lastTemplateId();
    EXPECT_EQ(slide->editing().designChangeDisabledReason(),
              "A render is running. Cancel it to change the template or theme.");
    // Both calls are made although the reason is set, because the refusal has to sit in the calls
    // themselves and not just in a disabled button.
    slide->editing().applyTemplate("sceneGame");
    slide->editing().applyTheme("graphite");
    EXPECT_EQ(slide->editing().sourceCanvas(), source);
    EXPECT_EQ(slide->editing().lastTemplateId(), templateId);
    EXPECT_EQ(slide->editing().lastThemeId(), "indigoNight");

    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            pool.runAll();
            return !slide->isBusy();
        },
        60000));
    EXPECT_EQ(slide->multiLocaleRun().status().state, MultiLocaleStatus::State::completed);
    EXPECT_FALSE(slide->editing().designChangeDisabledReason());
    // The same call as above, now accepted, which shows that it was the run that held it back and
    // not the theme's name.
    slide->editing().applyTheme("graphite");
    EXPECT_EQ(slide->editing().lastThemeId(), "graphite");
}

// A hand edit of a variant made during a render was thrown away when the render replaced the
// variants: while it runs they can be shown, and every edit of one is refused.
TEST_F(SlideRenderAndExport, WhileARenderRunsTheVariantsAreReadOnlyAndTheSourceIsNot) {
    world.localeFolders({"de-DE", "fr-FR"});
    vantrel::testing::ManualTaskPool pool;
    const auto slide = slideOver(pool);
    slide->editing().setSourceCanvas(designWithTexts({"One"}));
    // Gives the render an older variant to replace, so there is one to show and to try to edit
    // while the run is going on.
    slide->editing().setLocaleVariants({{"de-DE", designWithTexts({"Alt"})}});
    claude->reply("Eins");
    claude->reply("Un");

    slide->render().renderAllLocales();  // its first request waits in the pool
    slide->editing().setEditorMode(EditorMode::variant("de-DE"));
    EXPECT_TRUE(slide->editing().isActiveCanvasReadOnly());
    EXPECT_EQ(slide->editing().readOnlyReason(),
              "The render replaces the locale variants when it ends, so they can't be edited until then. "
              "Cancel it to edit them now.");
    // Copies, not references: the variant and its layer id must stay as they were for the
    // comparison after each attempt.
    const auto variant = slide->editing().activeCanvas();
    const auto held = variant.layers[0].id;
    // A refused edit leaves the selection too: none selects a layer that was never added.
    const std::vector<std::pair<std::string, std::function<void()>>> edits = {
        {"add a text layer", [&] { slide->editing().addTextLayer(); }},
        {"add an image layer", [&] { slide->editing().addImageLayer(world.root / "photo.png"); }},
        {"duplicate", [&] { slide->editing().duplicateSelectedLayer(); }},
        {"delete", [&] { slide->editing().deleteSelectedLayer(); }},
        {"move", [&] { slide->editing().moveSelectedLayer(1); }},
        {"drag",
         [&] {
             // A drag takes two calls. Both have to be refused without leaving a drag open, or a
             // later pointer move would go on moving the layer once the render has ended.
             slide->editing().beginDrag(held, {0, 0});
             slide->editing().updateDrag({50, 50});
         }},
    };
    for (const auto& [name, edit] : edits) {
        // Selected again before each attempt, so an edit that changes the selection is caught
        // under its own name and doesn't spoil the next one.
        slide->editing().setSelectedLayerId(held);
        edit();
        EXPECT_EQ(slide->editing().selectedLayerId(), held) << name;
        EXPECT_EQ(slide->editing().localeVariants().at("de-DE"), variant) << name;
    }
    EXPECT_FALSE(slide->editing().dragInProgress());

    // The source stays editable; its edits reach the locales not yet begun.
    slide->editing().setEditorMode(EditorMode::source());
    EXPECT_FALSE(slide->editing().isActiveCanvasReadOnly());
    EXPECT_FALSE(slide->editing().readOnlyReason());
    // German has already begun with one layer, so this second layer shows up in French alone.
    slide->editing().addTextLayer();
    EXPECT_EQ(slide->editing().sourceCanvas().layers.size(), 2u);

    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            pool.runAll();
            return !slide->isBusy();
        },
        60000));
    EXPECT_EQ(slide->editing().localeVariants().at("de-DE").layers.size(), 1u);  // begun before the edit
    EXPECT_EQ(slide->editing().localeVariants().at("fr-FR").layers.size(), 2u);
    EXPECT_FALSE(slide->editing().isActiveCanvasReadOnly());  // de-DE, shown once the render ends
    // The run is over, so the same call that was refused above now adds a layer to the variant on
    // show.
    slide->editing().addTextLayer();
    EXPECT_EQ(slide->editing().localeVariants().at("de-DE").layers.size(), 2u);
}

// The stored source locale has a leading blank. Compared as it stands, it would differ from the
// folder en-US, and the source would be translated into itself; trimmed, it leaves one target and
// one request.
TEST_F(SlideRenderAndExport, APaddedSourceLocaleIsNoTarget) {
    world.localeFolders({"en-US", "de-DE"});
    const auto slide = slideFor(" en-US");
    slide->editing().setSourceCanvas(designWithTexts({"One"}));
    claude->reply("Eins");
    slide->render().renderAllLocales();
    ASSERT_TRUE(testing::SlideWorld::settle(*slide));
    ASSERT_EQ(claude->requests().size(), 1u);
    EXPECT_NE(claude->requests()[0].messages[0].content.find("from en-US to de-DE"), std::string::npos);
    EXPECT_EQ(slide->editing().localeVariants().count("en-US"), 0u);

    slide->exports().exportAllLocales();
    ASSERT_TRUE(testing::SlideWorld::settle(*slide));
    // The same trimming applies to the export: the source's file is en-US.png, without a blank in
    // its name.
    const auto folder = world.root / "screenshots/generated/acme-notes-screenshot/iphone-69";
    EXPECT_EQ(contents(folder / "en-US.png"), "fake-png iPhone69|One");
    EXPECT_EQ(contents(folder / "de-DE.png"), "fake-png iPhone69|Eins");
}

// Each refusal is set before the call returns, so the status is read without settling. The steps
// are ordered so that each removes the reason before it and meets the next: no app, no locale
// folder, no second locale, no text.
TEST_F(SlideRenderAndExport, RenderRefusalsSayWhy) {
    const auto bare = world.slide(std::nullopt);
    EXPECT_EQ(bare->render().renderAllLocalesDisabledReason(),
              "Open the generator from a specific app's Screenshots tab.");
    bare->render().renderAllLocales();
    EXPECT_EQ(bare->multiLocaleRun().status(),
              MultiLocaleStatus::failed("Generator missing app/folder/cache."));

    const auto slide = slideFor();
    // This folder lies in the root, where the render doesn't look for locales, so the result is
    // the same as with no folder at all.
    fs::create_directories(world.root / "de-DE");  // the root holds no locales
    slide->render().renderAllLocales();
    EXPECT_EQ(slide->multiLocaleRun().status(),
              MultiLocaleStatus::failed("No target locales found on disk. Pull the app first."));
    // Pulled with the source locale alone: another pull would not help, a new locale would.
    world.localeFolders({"en-US"});
    slide->render().renderAllLocales();
    EXPECT_EQ(slide->multiLocaleRun().status(),
              MultiLocaleStatus::failed("The app has no locale besides its source locale en-US. Add one with "
                                        "Translate \u2192 Add locale\u2026 in the Metadata tab, then render "
                                        "again."));
    world.localeFolders({"de-DE"});
    // White space alone counts as no text, so no request is spent on it.
    slide->editing().setSourceCanvas(designWithTexts({"  \n"}));
    slide->render().renderAllLocales();
    EXPECT_EQ(slide->multiLocaleRun().status(),
              MultiLocaleStatus::failed("No non-empty text layers to translate."));
    EXPECT_TRUE(claude->requests().empty());
}

// The total of 3 is the source plus two variants, with the source first. However many files are
// written, one announcement follows, so listeners reload once and not three times.
TEST_F(SlideRenderAndExport, ExportAllWritesTheSourceThenEveryVariantAndAnnouncesItOnce) {
    const auto slide = slideFor();
    slide->editing().setDesignName("Summer Sale 2024");
    slide->editing().setSourceCanvas(designWithTexts({"Hello"}));
    slide->editing().setLocaleVariants(
        {{"de-DE", designWithTexts({"Hallo"})}, {"fr-FR", designWithTexts({"Salut"})}});
    // Listens from its construction on, so it has to exist before the export starts.
    testing::AnnouncedScreenshots posted(world.changes);
    record(*slide);

    slide->exports().exportAllLocales();
    EXPECT_TRUE(slide->exports().isExporting());
    EXPECT_FALSE(slide->render().canRenderAllLocales());
    // The wording differs from that of a running render, because here an export holds the shared
    // run.
    EXPECT_EQ(slide->render().renderAllLocalesDisabledReason(), "Another operation is running.");
    ASSERT_TRUE(testing::SlideWorld::settle(*slide));

    const auto folder = world.root / "screenshots/generated/summer-sale-2024/iphone-69";
    EXPECT_EQ(statuses.front(), MultiLocaleStatus::running("en-US \u00B7 exporting\u2026", 0, 3));
    EXPECT_EQ(slide->multiLocaleRun().status(), MultiLocaleStatus::done("Exported 3 PNGs", folder));
    EXPECT_EQ(contents(folder / "en-US.png"), "fake-png iPhone69|Hello");
    EXPECT_EQ(contents(folder / "fr-FR.png"), "fake-png iPhone69|Salut");
    // Owner may read and write, everybody else may read. Files written under a private temporary
    // name often keep tighter permissions, so they are checked on the finished file.
    EXPECT_EQ(
        fs::status(folder / "de-DE.png").permissions() & fs::perms::all,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    ASSERT_EQ(posted.appIDs.size(), 1u);
    EXPECT_EQ(posted.appIDs[0], "11111111-1111-4111-8111-111111111111");
    EXPECT_FALSE(slide->exports().isExporting());
}

// A run that wrote nothing is a failure and names no folder; a run that wrote at least one file is
// partial. The message counts all errors but spells out just the first.
TEST_F(SlideRenderAndExport, AnExportThatWritesNothingFailsAndPartialOnesCountTheirErrors) {
    const auto slide = slideFor();
    slide->editing().setSourceCanvas(designWithTexts({"Broken"}));
    rasterizer->failingText = "Broken";
    testing::AnnouncedScreenshots posted(world.changes);
    slide->exports().exportAllLocales();
    ASSERT_TRUE(testing::SlideWorld::settle(*slide));
    EXPECT_EQ(slide->multiLocaleRun().status(),
              MultiLocaleStatus::failed(
                  "Exported 0 PNGs \u00B7 1 error \u2014 en-US: The image could not be drawn."));
    // Nothing was written, so nobody is told to reload.
    EXPECT_TRUE(posted.appIDs.empty());

    // One good variant and one whose name would climb out of the folder. Together with the source,
    // which still can't be drawn, that makes one file and two errors.
    slide->editing().setLocaleVariants(
        {{"de-DE", designWithTexts({"Gut"})}, {"../../x", designWithTexts({"Bad"})}});
    slide->exports().exportAllLocales();
    ASSERT_TRUE(testing::SlideWorld::settle(*slide));
    EXPECT_EQ(slide->multiLocaleRun().status().message,
              "Exported 1 PNG \u00B7 2 errors \u2014 en-US: The image could not be drawn.");
    EXPECT_EQ(slide->multiLocaleRun().status().state, MultiLocaleStatus::State::partial);
    // From the export folder generated/<design>/iphone-69, the name ../../x.png leads here, so
    // this is where the file would have landed.
    EXPECT_FALSE(fs::exists(world.root / "screenshots/generated/x.png"));
    EXPECT_EQ(posted.appIDs.size(), 1u);
}

// The number drawn at once is half the available memory, less the pictures, divided by the cost of
// one drawing, then kept between 1 and the thread count.
TEST(ExportConcurrency, DrawsNoMoreAtOnceThanHalfTheAvailableMemoryHolds) {
    const std::uint64_t one = ExportConcurrency::bytesPerDrawing(CanvasKind::iPhone69);
    EXPECT_EQ(one, 4u * 4u * 1290u * 2796u);
    EXPECT_GT(ExportConcurrency::bytesPerDrawing(CanvasKind::iPadPro13), one);
    struct Case {
        int threads;
        std::optional<std::uint64_t> available;
        std::uint64_t pictures;
        int drawings;
    };
    // Counted in drawings, 7 available gives 3.5 and so 3, and 1 gives 0.5, raised to 1. With
    // pictures, 10 gives 5 − 2 = 3. Pictures larger than the half must also end at 1: the numbers
    // are unsigned, and a plain subtraction would wrap round to a huge value. If the memory is
    // unknown, the thread count decides alone.
    for (const auto& c :
         {Case{8, std::nullopt, 0, 8}, Case{8, 6 * one, 0, 3}, Case{8, 7 * one, 0, 3},
          Case{2, 100 * one, 0, 2}, Case{8, one, 0, 1}, Case{8, 0, 0, 1}, Case{0, 100 * one, 0, 1},
          // the pictures, held once for the export, come off the memory first
          Case{8, 10 * one, 2 * one, 3}, Case{8, 6 * one, 3 * one, 1}, Case{8, 6 * one, 100 * one, 1},
          Case{8, std::nullopt, 100 * one, 8}}) {
        SCOPED_TRACE(std::to_string(c.threads) + " threads, pictures " + std::to_string(c.pictures));
        EXPECT_EQ(ExportConcurrency::drawingsAtOnce(CanvasKind::iPhone69, c.threads, c.available, c.pictures),
                  c.drawings);
    }
}

// The result is a set of paths, so a picture used by two layers or by several variants counts
// once. Layers that are hidden, fully transparent or without a file draw no picture and add
// nothing.
TEST(ExportConcurrency, CountsEachPictureTheDesignsDrawOnce) {
    auto design = designWithTexts({"Hi"});
    design.background = ImageBackground{fs::path("/p/back.png")};
    // Starts from a text layer and swaps its kind, so the other fields have usual values and each
    // line below shows just what matters for the count.
    auto layer = [](CanvasLayerKind kind, bool visible = true, double opacity = 1) {
        auto made = testing::textLayer("x");
        made.kind = std::move(kind);
        made.visible = visible;
        made.opacity = opacity;
        return made;
    };
    design.layers.push_back(layer(ImageSpec{fs::path("/p/photo.jpg"), ImageContentMode::fill, 0}));
    design.layers.push_back(layer(ImageSpec{fs::path("/p/photo.jpg"), ImageContentMode::fit, 0}));
    design.layers.push_back(
        layer(PhoneFrameSpec{fs::path("/p/phone.png"), DeviceFrameColor::black, true, 0}));
    design.layers.push_back(layer(IPadFrameSpec{fs::path("/p/pad.png"), DeviceFrameColor::black, true, 0}));
    design.layers.push_back(layer(ImageSpec{fs::path("/p/hidden.jpg"), ImageContentMode::fit, 0}, false));
    design.layers.push_back(layer(ImageSpec{fs::path("/p/clear.jpg"), ImageContentMode::fit, 0}, true, 0));
    design.layers.push_back(layer(ImageSpec{std::nullopt, ImageContentMode::fit, 0}));
    auto variant = design;
    // Index 0 is the text "Hi", so this changes the first of the two photo layers. The second
    // still uses photo.jpg, and other.jpg joins the set as a fifth file.
    std::get<ImageSpec>(variant.layers[1].kind).url = fs::path("/p/other.jpg");
    EXPECT_EQ(
        ExportConcurrency::pictureFiles({design, variant}),
        (std::set<fs::path>{"/p/back.png", "/p/photo.jpg", "/p/phone.png", "/p/pad.png", "/p/other.jpg"}));
}

TEST_F(SlideRenderAndExport, ExportAllDrawsOneAtATimeWhenMemoryHoldsOneDrawing) {
    auto services = world.services();
    services.exportThreads = 8;
    // Half of three drawings is one and a half, so one at a time is allowed although eight threads
    // are offered.
    services.availableMemory = [] { return 3 * ExportConcurrency::bytesPerDrawing(CanvasKind::iPhone69); };
    const auto slide = std::make_unique<GeneratorViewModel>(
        world.storedApp(), services, GeneratorFolders{world.root, world.root / "ios" / "next"},
        CanvasKind::iPhone69);
    SlideEditing::Variants variants;
    // Seven variants and the source make eight files, enough for all eight threads to get work if
    // the memory limit were not applied.
    for (const auto* locale : {"de-DE", "fr-FR", "ja", "ko", "it", "es-ES", "nl-NL"})
        variants[locale] = designWithTexts({locale});
    slide->editing().setLocaleVariants(variants);
    slide->exports().exportAllLocales();
    ASSERT_TRUE(testing::SlideWorld::settle(*slide));
    EXPECT_EQ(slide->multiLocaleRun().status().message, "Exported 8 PNGs");
    // Slower drawing must not cost files: all eight are written, and by a single thread.
    EXPECT_EQ(rasterizer->drawingThreads(), 1u);
}

TEST_F(SlideRenderAndExport, ACancelledExportKeepsTheFilesItWroteAndSaysSo) {
    // The rasterizer is handed over when the world is built, so this test needs a world of its own
    // in place of the fixture's.
    auto held = std::make_shared<HeldRasterizer>();
    testing::SlideWorld heldWorld(held);
    auto services = heldWorld.services();
    services.exportThreads = 1;  // the files are written in order
    const auto slide = std::make_unique<GeneratorViewModel>(
        heldWorld.storedApp(), services, GeneratorFolders{heldWorld.root, heldWorld.root / "ios" / "next"},
        CanvasKind::iPhone69);
    slide->editing().setDesignName("Sale");
    slide->editing().setLocaleVariants({{"de-DE", designWithTexts({"Hallo"})},
                                        {"fr-FR", designWithTexts({"Salut"})},
                                        {"ja", designWithTexts({"Konnichiwa"})}});
    testing::AnnouncedScreenshots posted(heldWorld.changes);

    slide->exports().exportAllLocales();
    ASSERT_TRUE(slide->multiLocaleRun().canCancel());
    held->waitUntilHeld();  // de-DE is being drawn
    // The cancel comes while the second image is held in the middle of its drawing. That image is
    // still finished and written, so no half-made file is left, and the two locales after it are
    // not begun.
    slide->multiLocaleRun().cancel();
    EXPECT_EQ(slide->multiLocaleRun().status().message, "Cancelling\u2026");
    held->release();
    ASSERT_TRUE(testing::SlideWorld::settle(*slide));
    const auto folder = heldWorld.root / "screenshots/generated/sale/iphone-69";
    // Two of four: en-US, which passed before the hold, and de-DE, which was being drawn. Files
    // were written, so the result is partial and one announcement is made.
    EXPECT_EQ(slide->multiLocaleRun().status(),
              MultiLocaleStatus::partial("Export cancelled \u00B7 exported 2 of 4 PNGs", folder));
    EXPECT_TRUE(fs::exists(folder / "de-DE.png"));
    EXPECT_FALSE(fs::exists(folder / "fr-FR.png"));
    EXPECT_EQ(posted.appIDs.size(), 1u);

    // Cancelled before its first image: nothing written, nothing announced.
    vantrel::testing::ManualTaskPool pool;
    // With a pool run by hand the export can't begin by itself, so the cancel below is sure to
    // come before the first image.
    auto waitingServices = heldWorld.services({}, pool);
    waitingServices.exportThreads = 1;
    const auto waiting = std::make_unique<GeneratorViewModel>(
        heldWorld.store->app("11111111-1111-4111-8111-111111111111"), waitingServices,
        GeneratorFolders{heldWorld.root, heldWorld.root / "ios" / "next"}, CanvasKind::iPhone69);
    waiting->editing().setDesignName("Later");
    waiting->exports().exportAllLocales();
    waiting->multiLocaleRun().cancel();
    // The cancelled work still has to run for the slide to learn that it has ended; it must notice
    // the cancel before it draws.
    pool.runAll();
    ASSERT_TRUE(testing::SlideWorld::settle(*waiting));
    EXPECT_EQ(waiting->multiLocaleRun().status(),
              MultiLocaleStatus::failed("Export cancelled. No PNGs were written."));
    EXPECT_FALSE(fs::exists(heldWorld.root / "screenshots/generated/later/iphone-69/en-US.png"));
    // Still the one announcement from the first export.
    EXPECT_EQ(posted.appIDs.size(), 1u);
    EXPECT_FALSE(waiting->multiLocaleRun().canCancel());
}

// The locale would become a file name, and this one climbs out of the folder. Both ways of writing
// refuse it before any work starts, so there is nothing to settle and not even the output folder
// is made.
TEST_F(SlideRenderAndExport, AnUnsafeSourceLocaleNamesNoFile) {
    const auto slide = slideFor("../../x");
    slide->exports().exportAllLocales();
    EXPECT_EQ(slide->multiLocaleRun().status(),
              MultiLocaleStatus::failed("The app's source locale isn't a locale code: ../../x"));
    slide->exports().addToScreenshots();
    EXPECT_EQ(slide->exports().exportMessage(), "The app's source locale isn't a locale code: ../../x");
    EXPECT_FALSE(slide->isBusy());
    EXPECT_FALSE(fs::exists(world.root / "screenshots/generated"));
}

TEST_F(SlideRenderAndExport, AddingWritesTheEditedLocaleAndReportsTheFolderWritten) {
    const auto slide = slideFor();
    slide->editing().setDesignName("Hi");
    slide->editing().setSourceCanvas(designWithTexts({"Hello"}));
    slide->editing().setEditorMode(EditorMode::variant("de-DE"));  // no copy yet: the source under de-DE
    testing::AnnouncedScreenshots posted(world.changes);
    slide->exports().addToScreenshots();
    EXPECT_TRUE(slide->exports().isExporting());
    // The second call arrives while the first is still writing. The render count of 1 at the end
    // shows that it was dropped and not queued.
    slide->exports().addToScreenshots();  // ignored while exporting
    ASSERT_TRUE(testing::SlideWorld::settle(*slide));
    // "Hi" alone would read as a language code, so the design's folder gets a prefix; the message
    // has to name the folder really used and not the plain design name.
    const auto file = world.root / "screenshots/generated/design-hi/iphone-69/de-DE.png";
    EXPECT_EQ(slide->exports().exportMessage(), "Added to screenshots: design-hi/iphone-69/de-DE.png");
    EXPECT_EQ(slide->exports().lastExportURL(), file);
    EXPECT_EQ(contents(file), "fake-png iPhone69|Hello");
    EXPECT_EQ(posted.appIDs.size(), 1u);
    // Read with load() because the drawing happens on another thread, which makes the counter
    // atomic.
    EXPECT_EQ(rasterizer->renders.load(), 1);
}

TEST_F(SlideRenderAndExport, AddingFailsWithoutAFolderOnAFileInTheWayAndOnALink) {
    const auto bare = world.slide(std::nullopt);
    bare->exports().addToScreenshots();
    EXPECT_EQ(bare->exports().exportMessage(),
              "Open the generator from a specific app to add screenshots there.");

    const auto slide = slideFor();
    slide->editing().setDesignName("Promo");
    // An ordinary file now has the name the folder needs, so no folder can be made there.
    std::ofstream(world.root / "screenshots" / "generated") << "not a folder";
    slide->exports().addToScreenshots();
    ASSERT_TRUE(testing::SlideWorld::settle(*slide));
    ASSERT_TRUE(slide->exports().exportMessage());
    EXPECT_TRUE(slide->exports().exportMessage()->starts_with("Could not create folder: "))
        << *slide->exports().exportMessage();
    EXPECT_FALSE(slide->exports().lastExportURL());

    // Clears the way for the second failure: the folder can now exist, and the link stands exactly
    // where the picture would go.
    fs::remove(world.root / "screenshots" / "generated");
    const auto folder = world.root / "screenshots/generated/promo/iphone-69";
    fs::create_directories(folder);
    const auto elsewhere = world.temp.path() / "elsewhere.png";
    std::ofstream(elsewhere) << "keep";
    fs::create_symlink(elsewhere, folder / "en-US.png");
    testing::AnnouncedScreenshots posted(world.changes);
    world.alerts.answer = true;  // replace what the slide did not write
    slide->exports().addToScreenshots();
    ASSERT_TRUE(testing::SlideWorld::settle(*slide));
    // Consent to replace a file doesn't extend to a link. Writing through it would change a file
    // outside the screenshots folder, so both the link and the content it leads to must be
    // unchanged.
    EXPECT_EQ(slide->exports().exportMessage(),
              "Could not add the screenshot: " + (folder / "en-US.png").string() +
                  ": is a symbolic link; it is left as it is");
    EXPECT_TRUE(fs::is_symlink(folder / "en-US.png"));
    EXPECT_EQ(contents(elsewhere), "keep");
    EXPECT_TRUE(posted.appIDs.empty());
}

TEST_F(SlideRenderAndExport, ExportPNGProposesANameInTheMetadataFolderAndSavesTheChosenFile) {
    const auto slide = slideFor();
    slide->editing().setSourceCanvas(designWithTexts({"Hello"}));
    vantrel::testing::RecordingFilePicker picker;
    // The picker has no answer yet. Even a cancelled panel has received its full request, so the
    // proposal can be checked, and no message or export may follow from it.
    slide->exports().exportPNG(picker);  // cancelled
    ASSERT_EQ(picker.requests.size(), 1u);
    const auto& request = picker.requests[0];
    EXPECT_TRUE(request.saving);
    EXPECT_EQ(request.title, "Save the rendered screenshot at 1290\u00D72796px");
    EXPECT_EQ(request.nameFilter, "PNG image (*.png)");
    EXPECT_EQ(request.acceptLabel, "Export");
    EXPECT_EQ(request.defaultSuffix, "png");
    // Builds the expected proposal from the template in use and the given ending, so the test
    // doesn't depend on which template a new slide starts with.
    const auto proposed = [&](const std::string& ending) {
        return (world.root / ("acme-" + slide->editing().lastTemplateId() + ending)).string();
    };
    // A whole file path and not just a folder: the panel opens in the app's folder with the name
    // already filled in.
    EXPECT_EQ(request.startDirectory.toStdString(), proposed("-iphone-69-en-US.png"));
    EXPECT_FALSE(slide->exports().exportMessage());
    EXPECT_FALSE(slide->exports().isExporting());

    const auto chosen = world.temp.path() / "out" / "mine.png";
    // The chosen file's folder must exist, as it would after a real panel.
    fs::create_directories(chosen.parent_path());
    picker.answer = QString::fromStdString(chosen.string());
    slide->exports().exportPNG(picker);
    ASSERT_TRUE(testing::SlideWorld::settle(*slide));
    EXPECT_EQ(slide->exports().exportMessage(), "Saved to " + chosen.string());  // where it wrote
    EXPECT_EQ(slide->exports().lastExportURL(), chosen);
    // Saving elsewhere doesn't move the starting point: the next proposal is again in the app's
    // folder.
    EXPECT_EQ(slide->exports().initialSaveDirectory(), world.root);
    EXPECT_EQ(contents(chosen), "fake-png iPhone69|Hello");
    slide->editing().setEditorMode(EditorMode::variant("de-DE"));  // each locale its own name
    picker.answer.reset();
    slide->exports().exportPNG(picker);
    EXPECT_EQ(picker.requests.back().startDirectory.toStdString(), proposed("-iphone-69-de-DE.png"));
    slide->editing().setEditorMode(EditorMode::source());
    picker.answer = QString::fromStdString(chosen.string());
    // The same file again: the line goes while it is written and comes back.
    QSignalSpy lines(&slide->exports(), &SlideExports::exportMessageChanged);
    // The second message has the same text as the first. Were it not cleared in between, nothing
    // would change and the user could not see that the file was written again; hence the two
    // signals, one for clearing and one for setting.
    slide->exports().exportPNG(picker);
    EXPECT_FALSE(slide->exports().exportMessage());
    ASSERT_TRUE(testing::SlideWorld::settle(*slide));
    EXPECT_EQ(lines.count(), 2);
    EXPECT_EQ(slide->exports().exportMessage(), "Saved to " + chosen.string());

    picker.answer = QString::fromStdString((world.temp.path() / "no-such-folder" / "x.png").string());
    // The parent of the chosen path is made an ordinary file, so the save fails even if it tries
    // to create folders.
    std::ofstream(world.temp.path() / "no-such-folder") << "a file";
    slide->exports().exportPNG(picker);
    ASSERT_TRUE(testing::SlideWorld::settle(*slide));
    ASSERT_TRUE(slide->exports().exportMessage());
    EXPECT_TRUE(slide->exports().exportMessage()->starts_with("Save failed: "))
        << *slide->exports().exportMessage();
    // A failed save leaves the last good location, so it still leads to a file that exists.
    EXPECT_EQ(slide->exports().lastExportURL(), chosen);
}

TEST_F(SlideRenderAndExport, ClosingTheSlideStopsItsWorkAndLeavesOnlyWholeFiles) {
    auto slide = slideFor();
    slide->editing().setDesignName("Closing");
    SlideEditing::Variants variants;
    // A variant for every known locale besides the source gives the export enough work that
    // closing is likely to catch it in the middle.
    for (const auto code : AppleLocales::all) {
        if (code != "en-US")
            variants.emplace(std::string(code), designWithTexts({"Copy " + std::string(code)}));
    }
    slide->editing().setLocaleVariants(std::move(variants));
    slide->exports().exportAllLocales();
    slide.reset();  // stops the export and waits for the image being written
    const auto folder = world.root / "screenshots/generated/closing/iphone-69";
    // The export may be stopped before it has written anything, so having no folder is a valid
    // outcome. Whatever is there must be complete: a temporary name starts with a dot, and a cut
    // file would lack the expected beginning.
    if (fs::exists(folder)) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const auto name = entry.path().filename().string();
            EXPECT_FALSE(name.starts_with(".")) << name;  // no temporary file left
            EXPECT_TRUE(contents(entry.path()).starts_with("fake-png iPhone69|")) << name;
        }
    }

    // The second half closes a slide during a render. Nothing is compared: the test passes if
    // neither the destructor nor the late delivery touches an object that is gone.
    world.localeFolders({"de-DE", "fr-FR"});
    auto rendering =
        world.slide(world.store->app("11111111-1111-4111-8111-111111111111"), [c = claude] { return c; });
    claude->reply("Eins");
    claude->reply("Un");
    rendering->editing().setSourceCanvas(designWithTexts({"One"}));
    rendering->render().renderAllLocales();
    rendering.reset();
    QCoreApplication::processEvents();  // a delivery for the closed slide is dropped
}

struct SlugCase {
    std::string designName;
    std::string folder;
};

class DesignFolderNames : public ::testing::TestWithParam<SlugCase> {};

// The second argument is the name used when nothing of the design's name is left, as with "!!!".
TEST_P(DesignFolderNames, AvoidNamesThePushReadsAsALocaleOrADisplayType) {
    EXPECT_EQ(GeneratedScreenshots::designFolderName(GetParam().designName, "untitled"), GetParam().folder);
}

// The prefix goes on after the name is put in lower case with hyphens, so "zh-Hans" is caught as
// zh-hans. "App Overview" and "iPad Pro 11" get it too, while "Apple" stays apple: sharing its
// first letters with a reserved word is not enough.
INSTANTIATE_TEST_SUITE_P(Cases, DesignFolderNames,
                         ::testing::Values(SlugCase{"hi", "design-hi"}, SlugCase{"It", "design-it"},
                                           SlugCase{"No", "design-no"}, SlugCase{"Mac", "design-mac"},
                                           SlugCase{"App Overview", "design-app-overview"},
                                           SlugCase{"iPad Pro 11", "design-ipad-pro-11"},
                                           SlugCase{"zh-Hans", "design-zh-hans"},
                                           SlugCase{"Summer Sale 2024", "summer-sale-2024"},
                                           SlugCase{"Apple", "apple"}, SlugCase{"!!!", "untitled"}));

}  // namespace
}  // namespace vantrel::app
