#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include <QSignalSpy>
#include <QTest>

#include "Core/Foundation/Files.hpp"
#include "Vantrel/Generator/Document/ScreenshotTemplate.hpp"
#include "Vantrel/Generator/Document/ScreenshotTheme.hpp"
#include "Vantrel/Generator/GeneratedScreenshots.hpp"
#include "Vantrel/Generator/GeneratorWorkspace.hpp"
#include "tests/Vantrel/Generator/SlideTesting.hpp"
#include "tests/support/FakeCanvasRasterizer.hpp"
#include "tests/support/RecordingFilePicker.hpp"

namespace vantrel::app {
namespace {

using testing::designWithTexts;
using testing::textLayer;

// Compares the whole content, not a part of it. Layers that are not text give a null spec and are
// passed over.
bool hasText(const CanvasState& canvas, const std::string& content) {
    return std::any_of(canvas.layers.begin(), canvas.layers.end(), [&](const auto& layer) {
        const auto* spec = std::get_if<TextSpec>(&layer.kind);
        return spec && spec->content == content;
    });
}

class GeneratorSlide : public ::testing::Test {
protected:
    // Declared before the world, which receives it in its constructor. The test keeps its own
    // share so that it can set image sizes after the slide exists.
    std::shared_ptr<vantrel::testing::FakeCanvasRasterizer> rasterizer =
        std::make_shared<vantrel::testing::FakeCanvasRasterizer>();
    testing::SlideWorld world{rasterizer};
};

TEST_F(GeneratorSlide, IsBuiltFromTheDefaultTemplateWithOrWithoutAnApp) {
    const auto bare = world.slide(std::nullopt);
    EXPECT_EQ(bare->editing().designName(), "Untitled");
    EXPECT_EQ(bare->editing().lastThemeId(), "indigoNight");
    EXPECT_EQ(bare->editing().lastTemplateId(), ScreenshotTemplate::defaultId(CanvasKind::iPhone69));
    // The default template leaves an empty headline empty, so this text has to be supplied by the
    // slide. With an app the app's name takes its place.
    EXPECT_TRUE(hasText(bare->editing().sourceCanvas(), "Your headline"));
    EXPECT_FALSE(bare->exports().initialSaveDirectory());
    EXPECT_FALSE(bare->editing().app());
    EXPECT_EQ(bare->editing().sourceLocale(), "en-US");

    // The stored locale has spaces before and a tab after it. The slide must trim it, because the
    // locale also names the exported file.
    const auto app = world.storedApp("  de-DE\t");
    const auto slide = world.slide(app);
    EXPECT_EQ(slide->editing().designName(), "Acme Notes screenshot");
    EXPECT_TRUE(hasText(slide->editing().sourceCanvas(), "Acme Notes"));
    // An app gives the save dialog a folder to start in. The slide without one has none, so
    // callers must handle the empty case.
    EXPECT_EQ(slide->exports().initialSaveDirectory(), world.root);
    EXPECT_EQ(slide->editing().sourceLocale(), "de-DE");
    EXPECT_TRUE(slide->editing().localeVariants().empty());
    EXPECT_EQ(slide->multiLocaleRun().status(), MultiLocaleStatus::idle());
}

TEST_F(GeneratorSlide, TheActiveCanvasIsTheEditedLocalesCopyOnceItExists) {
    const auto slide = world.slide(std::nullopt);
    const auto source = slide->editing().sourceCanvas();
    // Changing the mode alone creates no copy. Until the first edit the locale shows the source.
    slide->editing().setEditorMode(EditorMode::variant("de-DE"));
    EXPECT_EQ(slide->editing().activeCanvas(), source);  // no copy yet: the source

    auto edited = source;
    edited.layers.push_back(textLayer("Hallo"));
    // The first assignment in a locale's mode creates its copy and leaves the source untouched.
    slide->editing().setActiveCanvas(edited);
    EXPECT_EQ(slide->editing().sourceCanvas(), source);
    ASSERT_EQ(slide->editing().localeVariants().count("de-DE"), 1u);
    EXPECT_EQ(slide->editing().activeCanvas(), edited);

    slide->editing().setEditorMode(EditorMode::source());
    auto sourceEdit = source;
    sourceEdit.layers.clear();
    // From here the two are independent: clearing the source does not reach a copy that already
    // exists.
    slide->editing().setActiveCanvas(sourceEdit);
    EXPECT_EQ(slide->editing().sourceCanvas(), sourceEdit);
    EXPECT_EQ(slide->editing().localeVariants().at("de-DE"), edited);
}

TEST_F(GeneratorSlide, EqualValuesNotifyNobodyButEveryDragAssignmentSignals) {
    const auto slide = world.slide(std::nullopt);
    QSignalSpy canvas(&slide->editing(), &SlideEditing::sourceCanvasChanged);
    QSignalSpy drag(&slide->editing(), &SlideEditing::dragInProgressChanged);
    // Writing back an equal canvas must stay silent, so that listeners can hand back what they
    // were given without starting a loop.
    slide->editing().setSourceCanvas(slide->editing().sourceCanvas());
    slide->editing().setActiveCanvas(slide->editing().activeCanvas());
    EXPECT_EQ(canvas.count(), 0);
    // The drag state is different: setting it to nothing twice signals twice, although nothing
    // changed. Listeners have to cope with repeats.
    slide->editing().setDragInProgress(std::nullopt);
    slide->editing().setDragInProgress(std::nullopt);
    EXPECT_EQ(drag.count(), 2);
}

TEST_F(GeneratorSlide, ATemplateDropsTheVariantsReturnsToTheSourceAndClearsTheSelection) {
    const auto slide = world.slide(world.storedApp());
    slide->editing().setLocaleVariants({{"de-DE", designWithTexts({"Hallo"})}});
    slide->editing().setEditorMode(EditorMode::variant("de-DE"));
    // Selects a layer of the German copy, which is about to be dropped. Keeping that id would
    // leave the selection pointing at no layer.
    slide->editing().setSelectedLayerId(slide->editing().activeCanvas().layers.front().id);

    slide->editing().applyTemplate("macHero");
    EXPECT_EQ(slide->editing().lastTemplateId(), "macHero");
    EXPECT_TRUE(slide->editing().localeVariants().empty());
    EXPECT_EQ(slide->editing().editorMode(), EditorMode::source());
    EXPECT_FALSE(slide->editing().selectedLayerId());
    // The template is laid out for the canvas kind the slide already has. Applying a Mac template
    // does not turn an iPhone slide into a Mac one.
    EXPECT_EQ(slide->editing().sourceCanvas().kind, CanvasKind::iPhone69);
}

TEST_F(GeneratorSlide, AThemeReachesTheSourceAndEveryVariantAndLeavesTheLayers) {
    const auto slide = world.slide(std::nullopt);
    auto variant = designWithTexts({"Hallo"});
    // An image as the background shows that a theme replaces whatever kind of background a variant
    // had, not only gradients.
    variant.background = ImageBackground{std::filesystem::path("/tmp/x.png")};
    slide->editing().setLocaleVariants({{"de-DE", variant}, {"fr-FR", designWithTexts({"Salut"})}});
    const auto layers = slide->editing().sourceCanvas().layers;

    slide->editing().applyTheme("noSuchTheme");
    // The id is remembered as it was given, even though the colours come from the fallback theme.
    EXPECT_EQ(slide->editing().lastThemeId(), "noSuchTheme");
    const auto& fallback = ScreenshotTheme::named("noSuchTheme");
    const CanvasBackground expected =
        GradientBackground{fallback.backgroundTopHex, fallback.backgroundBottomHex, 135};
    EXPECT_EQ(slide->editing().sourceCanvas().background, expected);
    // The ids take part in this comparison, so the layers must be the same ones and not a rebuilt
    // set. A selection therefore stays valid across a theme change.
    EXPECT_EQ(slide->editing().sourceCanvas().layers, layers);
    for (const auto& [locale, canvas] : slide->editing().localeVariants())
        EXPECT_EQ(canvas.background, expected) << locale;
    EXPECT_EQ(slide->editing().localeVariants().at("de-DE").layers, variant.layers);
}

TEST_F(GeneratorSlide, ADragMovesByTheChangeOfTheTranslationAndLockedLayersRefuse) {
    const auto slide = world.slide(std::nullopt);
    auto canvas = designWithTexts({"One", "Two"});
    // The lock is set before the canvas is handed over, as the slide works on its own copy from
    // then on.
    canvas.layers[1].locked = true;
    slide->editing().setSourceCanvas(canvas);
    const auto id = canvas.layers[0].id;

    slide->editing().beginDrag(id, QSizeF(6, 0));
    ASSERT_TRUE(slide->editing().dragInProgress());
    // The layer stands at (100, 200) and the gesture has already travelled 6 when the drag begins.
    // The start is set back by that much, to 94, so the layer does not jump by the threshold.
    EXPECT_EQ(slide->editing().dragInProgress()->startPosition, QPointF(94, 200));
    EXPECT_EQ(slide->editing().selectedLayerId(), id);
    slide->editing().beginDrag(id, QSizeF(20, 20));  // the gesture's later changes keep the first start
    EXPECT_EQ(slide->editing().dragInProgress()->startPosition, QPointF(94, 200));
    slide->editing().updateDrag(QSizeF(50, 30));
    // The position is the start plus the whole translation: 94 + 50 = 144 and 200 + 30 = 230.
    // Adding to the current position on every update would count earlier movement twice.
    EXPECT_EQ(slide->editing().sourceCanvas().layers[0].x, 144);
    EXPECT_EQ(slide->editing().sourceCanvas().layers[0].y, 230);

    // The first drag and its selection have to be cleared, or the checks after the refused drag
    // would still see them.
    slide->editing().setDragInProgress(std::nullopt);
    slide->editing().setSelectedLayerId(std::nullopt);
    // A locked layer refuses the selection along with the drag.
    slide->editing().beginDrag(canvas.layers[1].id, QSizeF(5, 5));
    EXPECT_FALSE(slide->editing().dragInProgress());
    EXPECT_FALSE(slide->editing().selectedLayerId());
    const auto before = slide->editing().sourceCanvas();
    // With no drag in progress an update changes nothing, so the rest of a refused gesture does no
    // harm.
    slide->editing().updateDrag(QSizeF(40, 40));
    EXPECT_EQ(slide->editing().sourceCanvas(), before);
}

TEST_F(GeneratorSlide, DuplicatesSitBesideTheirOriginalAndMovesAreClamped) {
    const auto slide = world.slide(std::nullopt);
    auto canvas = designWithTexts({"A", "B", "C"});
    // Set on the original to show that a duplicate starts without the aspect lock.
    canvas.layers[0].aspectLocked = true;
    slide->editing().setSourceCanvas(canvas);
    slide->editing().setSelectedLayerId(canvas.layers[0].id);

    slide->editing().duplicateSelectedLayer();
    // The first copy became the selection, so this copies the copy: the name gains a second "copy"
    // and the offset of 60 is applied twice, from 100 to 160 to 220.
    slide->editing().duplicateSelectedLayer();
    // A reference to the live list. After the two copies it reads A, its copy, the copy's copy, B,
    // C.
    const auto& layers = slide->editing().sourceCanvas().layers;
    ASSERT_EQ(layers.size(), 5u);
    EXPECT_EQ(layers[1].name, "Text copy");
    EXPECT_EQ(layers[1].x, 160);
    EXPECT_EQ(layers[2].name, "Text copy copy");
    EXPECT_EQ(layers[2].x, 220);
    EXPECT_EQ(layers[2].y, 320);
    EXPECT_FALSE(layers[1].aspectLocked);
    EXPECT_FALSE(layers[2].aspectLocked);
    EXPECT_EQ(slide->editing().selectedLayerId(), layers[2].id);

    slide->editing().setSelectedLayerId(layers[3].id);  // the second-last
    // The id is copied out because the move shifts what stands at index 3.
    const auto moved = layers[3].id;
    // Three steps from index 3 would end past the list of five, so the layer stops at the last
    // place.
    slide->editing().moveSelectedLayer(3);
    EXPECT_EQ(slide->editing().sourceCanvas().layers.back().id, moved);
    const auto atEnd = slide->editing().sourceCanvas();
    // Already at the front, so the canvas must not change at all.
    slide->editing().moveSelectedLayer(1);
    EXPECT_EQ(slide->editing().sourceCanvas(), atEnd);

    slide->editing().deleteSelectedLayer();
    EXPECT_EQ(slide->editing().sourceCanvas().layers.size(), 4u);
    EXPECT_FALSE(slide->editing().selectedLayerId());
    // The first delete cleared the selection, so a second one has nothing to act on and must not
    // take a neighbour.
    slide->editing().deleteSelectedLayer();
    EXPECT_EQ(slide->editing().sourceCanvas().layers.size(), 4u);
}

TEST_F(GeneratorSlide, NewLayersAreSizedAndPlacedOnTheCanvas) {
    const auto slide = world.slide(std::nullopt);
    const std::filesystem::path wide = "/pictures/wide.png";
    const std::filesystem::path tall = "/pictures/tall.png";
    // Only these two pictures have a known size. The third case uses a path that is not listed,
    // and its layer keeps a square box.
    rasterizer->sizes = {{wide, QSize(1000, 500)}, {tall, QSize(500, 1000)}};
    struct Case {
        std::filesystem::path file;
        QRectF box;
    };
    // The longer side becomes 699, a quarter of the canvas height 2796, and the other follows the
    // picture: 1000 x 500 gives 699 x 349.5. Each box is centred on (645, 1398): 295.5 + 349.5 =
    // 645 and 1223.25 + 174.75 = 1398.
    for (const auto& c :
         {Case{wide, QRectF(295.5, 1223.25, 699, 349.5)}, Case{tall, QRectF(470.25, 1048.5, 349.5, 699)},
          Case{"/pictures/missing.png", QRectF(295.5, 1048.5, 699, 699)}}) {
        slide->editing().addImageLayer(c.file);
        // The size arrives after the call returns, so the box is polled for up to 60 seconds. The
        // three boxes differ, so a layer left selected from the case before cannot satisfy the
        // wait.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return slide->editing().selectedLayer() && slide->editing().selectedLayer()->box() == c.box;
            },
            60000))
            << c.file;
        const auto layer = slide->editing().selectedLayer();
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->name, "Image");
        EXPECT_EQ(std::get<ImageSpec>(layer->kind).url, c.file);
    }

    slide->editing().setEditorMode(EditorMode::variant("ja"));
    const auto source = slide->editing().sourceCanvas();
    slide->editing().addTextLayer();
    const auto text = slide->editing().selectedLayer();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->box(), QRectF(245, 1298, 800, 200));  // inside the canvas, centred
    EXPECT_EQ(std::get<TextSpec>(text->kind).content, "New text");
    EXPECT_EQ(slide->editing().sourceCanvas(), source);
    // Japanese had no copy yet. Adding a layer in its mode first takes over the source's layers
    // and then adds one, while the source stays as it was.
    EXPECT_EQ(slide->editing().localeVariants().at("ja").layers.size(), source.layers.size() + 1);
}

// Reads image sizes only once released, as a picture on a slow disk or one naming a pipe would.
class SlowSizes final : public CanvasRasterizer {
public:
    std::string renderPNG(const CanvasState&) override { return "png"; }
    std::optional<QSize> imageSize(const std::filesystem::path&) override {
        // Blocks the calling thread until release is called. If the slide read sizes on the test's
        // own thread, the test would hang here.
        released_.wait();
        return QSize(1000, 500);
    }
    std::uint64_t decodedBytes(const std::filesystem::path&) override { return 0; }
    void release() {
        // Release is called twice in the test below, once in its course and once at its end. A
        // second set_value would throw, so only the first call gets through.
        std::call_once(once_, [this] { release_.set_value(); });
    }

private:
    std::once_flag once_;
    std::promise<void> release_;
    // Shared, because the two pictures wait for the same release and a plain future can be taken
    // only once. It must be declared after release_, from which it is made.
    std::shared_future<void> released_ = release_.get_future().share();
};

TEST(GeneratorSlideSizes, AnImageLayerComesAtOnceAndFitsItsPictureWhenTheSizeIsRead) {
    auto sizes = std::make_shared<SlowSizes>();
    testing::SlideWorld slow(sizes);
    // A shared_ptr runs its deleter even when it holds null, so this releases the waiting reads
    // when the test ends, also after a failed assertion. It is declared after the world and so
    // runs before the world is destroyed, which could otherwise be left with a blocked read.
    const std::shared_ptr<void> releaseAtEnd(nullptr, [sizes](void*) { sizes->release(); });
    const auto slide = slow.slide(std::nullopt);
    slide->editing().addImageLayer("/pictures/wide.png");  // returns while the size is still unread
    ASSERT_TRUE(slide->editing().selectedLayer());
    // Until the size is known the layer is a centred square of 699, ready to be selected and
    // edited.
    EXPECT_EQ(slide->editing().selectedLayer()->box(), QRectF(295.5, 1048.5, 699, 699));
    slide->editing().addImageLayer("/pictures/moved.png");
    // The id is copied, so the layer can still be found after the canvas is replaced.
    const auto moved = *slide->editing().selectedLayerId();
    auto canvas = slide->editing().sourceCanvas();
    canvas.layers.back().x = 10;  // the user moved it before its size came
    slide->editing().setSourceCanvas(canvas);
    sizes->release();
    const QRectF wide(295.5, 1223.25, 699, 349.5);
    // Waits for the first image, second from the end, to shrink to its picture's shape.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return slide->editing()
                       .sourceCanvas()
                       .layers.at(slide->editing().sourceCanvas().layers.size() - 2)
                       .box() == wide;
        },
        60000));
    // The late size must not undo the user's work: a layer whose box changed in the meantime keeps
    // its place and its square size.
    EXPECT_EQ(slide->editing().sourceCanvas().layer(moved)->box(), QRectF(10, 1048.5, 699, 699));
}

TEST_F(GeneratorSlide, PickersChangeOnlyTheLayerOfTheRightKindOnceAFileIsChosen) {
    const auto slide = world.slide(std::nullopt);
    auto canvas = designWithTexts({"Text"});
    CanvasLayer phone = textLayer("");
    // Turns a text layer into a phone frame and keeps its id, by which the picker call addresses
    // it.
    phone.kind = PhoneFrameSpec{};
    canvas.layers.push_back(phone);
    slide->editing().setSourceCanvas(canvas);
    vantrel::testing::RecordingFilePicker picker;

    // The picker has no answer set yet, which counts as cancelling. The request is recorded all
    // the same, so its texts can be checked.
    slide->editing().pickBackgroundImage(picker);  // cancelled
    EXPECT_EQ(slide->editing().sourceCanvas(), canvas);
    ASSERT_EQ(picker.requests.size(), 1u);
    EXPECT_EQ(picker.requests[0].title, "Use as background");
    EXPECT_EQ(picker.requests[0].acceptLabel, "Choose");
    EXPECT_TRUE(picker.requests[0].nameFilter.contains("*.heic"));

    picker.answer = QStringLiteral("/pictures/screen.png");
    // The picker would now return a file, so the unchanged canvas shows that the layer's kind is
    // checked and not only the answer.
    slide->editing().pickDeviceScreenshot(picker, canvas.layers[0].id);  // a text layer: left alone
    EXPECT_EQ(slide->editing().sourceCanvas(), canvas);
    slide->editing().pickDeviceScreenshot(picker, phone.id);
    EXPECT_EQ(std::get<PhoneFrameSpec>(slide->editing().sourceCanvas().layers[1].kind).screenshotURL,
              std::filesystem::path("/pictures/screen.png"));

    slide->editing().setEditorMode(EditorMode::variant("fr-FR"));
    // The background goes to the active canvas. French gets its own copy with the image, and the
    // source keeps the background it had.
    slide->editing().pickBackgroundImage(picker);
    EXPECT_EQ(slide->editing().localeVariants().at("fr-FR").background,
              CanvasBackground(ImageBackground{std::filesystem::path("/pictures/screen.png")}));
    EXPECT_EQ(slide->editing().sourceCanvas().background, canvas.background);
}

TEST(GeneratorWorkspaceNames, NamesSkipTakenOnesAndClosingSelectsTheFirst) {
    auto rasterizer = std::make_shared<vantrel::testing::FakeCanvasRasterizer>();
    testing::SlideWorld world(rasterizer);
    // A workspace opens with one slide, already selected.
    GeneratorWorkspace workspace(std::nullopt, world.services(), {}, CanvasKind::iPhone69);
    ASSERT_EQ(workspace.slides().size(), 1u);
    EXPECT_EQ(workspace.selectedSlide(), workspace.slides()[0].get());
    workspace.addSlide();
    auto& third = workspace.addSlide();
    std::vector<std::string> names;
    for (const auto& slide : workspace.slides())
        names.push_back(slide->editing().designName());
    EXPECT_EQ(names, (std::vector<std::string>{"Slide 1", "Slide 2", "Slide 3"}));
    // Adding a slide also selects it.
    EXPECT_EQ(workspace.selectedSlideId(), third.id());

    workspace.closeSlide(third.id());
    EXPECT_EQ(workspace.selectedSlideId(), workspace.slides()[0]->id());
    workspace.closeSlide(workspace.slides()[0]->id());  // Slide 1
    ASSERT_EQ(workspace.slides().size(), 1u);
    // "Slide 1" is free again but not reused. Numbering goes on from the number of open slides:
    // one is open, so 2 is tried first and then 3.
    EXPECT_EQ(workspace.addSlide().editing().designName(), "Slide 3");  // "Slide 2" is taken
    // An unknown id closes nothing.
    workspace.closeSlide(QUuid::createUuid());
    EXPECT_EQ(workspace.slides().size(), 2u);

    workspace.slides()[0]->editing().setDesignName("Slide 3 ");
    workspace.setSelectedSlideId(QUuid::createUuid());
    // An id that belongs to no slide is kept as the selection, so selectedSlide can return null
    // and callers have to check.
    EXPECT_EQ(workspace.selectedSlide(), nullptr);

    GeneratorWorkspace single(std::nullopt, world.services(), {}, CanvasKind::iPadPro11);
    // A workspace is not left empty. After closing its only slide there is still one, with the
    // same canvas kind.
    single.closeSlide(single.slides()[0]->id());
    EXPECT_EQ(single.slides().size(), 1u);
    EXPECT_EQ(single.slides()[0]->editing().sourceCanvas().kind, CanvasKind::iPadPro11);

    const auto app = world.storedApp("en-US", "Foo");
    GeneratorWorkspace named(app, world.services(), {world.root, std::nullopt}, CanvasKind::iPhone69);
    // With an app the name starts with the app's name and the number follows "screenshot".
    EXPECT_EQ(named.slides()[0]->editing().designName(), "Foo screenshot 1");
}

// Designs are not stored, so an earlier opening's PNGs are all that is left of its slides.
TEST(GeneratorWorkspaceNames, ASecondOpeningNamesItsSlidesPastTheFoldersTheFirstWrote) {
    auto rasterizer = std::make_shared<vantrel::testing::FakeCanvasRasterizer>();
    testing::SlideWorld world(rasterizer);
    const auto app = world.storedApp("en-US", "Foo");
    // The generated PNGs land under the first of these folders, in screenshots/generated, not
    // under the second.
    const GeneratorFolders folders{world.root, world.root / "ios" / "next"};
    const auto generated = world.root / "screenshots" / "generated";

    GeneratorWorkspace first(app, world.services(), folders, CanvasKind::iPhone69);
    auto& earlier = *first.selectedSlide();
    // One known text makes the fake PNG's content predictable, so the file later tells which slide
    // wrote it.
    earlier.editing().setSourceCanvas(testing::designWithTexts({"Earlier"}));
    earlier.exports().addToScreenshots();
    // The export runs on after the call, so the file may be read only once the slide has settled.
    ASSERT_TRUE(testing::SlideWorld::settle(earlier));
    // The path is the design name in lower case with dashes, then the canvas kind, then the
    // locale.
    const auto earlierFile = generated / "foo-screenshot-1" / "iphone-69" / "en-US.png";
    ASSERT_TRUE(std::filesystem::exists(earlierFile));
    // An empty design folder (a write that failed) takes no name.
    std::filesystem::create_directories(generated / "foo-screenshot-2" / "iphone-69");

    GeneratorWorkspace second(app, world.services(), folders, CanvasKind::iPhone69);
    auto& later = *second.selectedSlide();
    // Folder 1 holds a PNG and is passed over. Folder 2 exists but holds none, so its number is
    // still free.
    EXPECT_EQ(later.editing().designName(), "Foo screenshot 2");
    later.editing().setSourceCanvas(testing::designWithTexts({"Later"}));
    later.exports().addToScreenshots();
    ASSERT_TRUE(testing::SlideWorld::settle(later));
    EXPECT_EQ(files::readFileIfExists(earlierFile), "fake-png iPhone69|Earlier")
        << "the first opening's PNG is its own";
    EXPECT_EQ(second.addSlide().editing().designName(), "Foo screenshot 3");

    // A slide adding again replaces its own file.
    earlier.editing().setSourceCanvas(testing::designWithTexts({"Again"}));
    // No question is needed here, even though another workspace on the same folders has been
    // opened since. The slide wrote this file itself.
    earlier.exports().addToScreenshots();
    ASSERT_TRUE(testing::SlideWorld::settle(earlier));
    EXPECT_EQ(files::readFileIfExists(earlierFile), "fake-png iPhone69|Again");
}

// "Café" and then "Cafe" (another template) both wrote cafe/iphone-69/en-US.png, and only the second
// design was left. A slide renamed onto another's folder takes a suffix, and no slide replaces a PNG
// it did not write unless the user says so.
TEST(GeneratorWorkspaceNames, NoSlideWritesOverAnothersFolder) {
    auto rasterizer = std::make_shared<vantrel::testing::FakeCanvasRasterizer>();
    testing::SlideWorld world(rasterizer);
    const auto app = world.storedApp("en-US", "Foo");
    const GeneratorFolders folders{world.root, world.root / "ios" / "next"};
    GeneratorWorkspace workspace(app, world.services(), folders, CanvasKind::iPhone69);
    auto& cafe = *workspace.selectedSlide();
    cafe.editing().setDesignName("Caf\u00E9");
    cafe.editing().setSourceCanvas(testing::designWithTexts({"Coffee"}));
    cafe.exports().addToScreenshots();
    ASSERT_TRUE(testing::SlideWorld::settle(cafe));
    // The accent is dropped and the case lowered, so "Café" and "Cafe" lead to the same folder.
    const auto cafeFile = world.root / "screenshots/generated/cafe/iphone-69/en-US.png";
    ASSERT_EQ(files::readFileIfExists(cafeFile), "fake-png iPhone69|Coffee");

    auto& other = workspace.addSlide();
    // All three spellings reduce to "cafe": by case, by accent and punctuation, and by surrounding
    // spaces. Names therefore have to be compared by their folder, not as typed.
    for (const auto* name : {"Cafe", "Caf\u00E9!", " cafe "}) {
        other.editing().setDesignName(name);
        EXPECT_NE(GeneratedScreenshots::designFolderName(other.editing().designName(), "x"), "cafe") << name;
    }
    other.editing().setDesignName("Cafe");
    EXPECT_EQ(other.editing().designName(), "Cafe 2");
    // The check works both ways. "Cafe 2" belongs to the other slide, so the next free number is
    // taken, although this slide was there first.
    cafe.editing().setDesignName("Cafe 2");  // the first slide renamed onto the second's folder
    EXPECT_EQ(cafe.editing().designName(), "Cafe 3");

    // A PNG another opening wrote is replaced only when the user says so.
    const auto foreignFile = world.root / "screenshots/generated/tea/iphone-69/en-US.png";
    // The parent folders have to exist before the file can be written.
    std::filesystem::create_directories(foreignFile.parent_path());
    files::writeFileAtomically(foreignFile, "earlier");
    // Renaming keeps "Tea" although a folder of that name holds a PNG. That conflict is met only
    // when the slide exports.
    other.editing().setDesignName("Tea");
    other.editing().setSourceCanvas(testing::designWithTexts({"Tea"}));
    // The alert's answer is not yet set to true, so the replacement counts as declined and the PNG
    // stays.
    other.exports().addToScreenshots();
    ASSERT_TRUE(testing::SlideWorld::settle(other));
    EXPECT_EQ(other.exports().exportMessage(),
              "Not added: tea/iphone-69/en-US.png is another design's, left as it is. Rename the slide to "
              "keep both.");
    ASSERT_EQ(world.alerts.questions.size(), 1u);
    EXPECT_EQ(world.alerts.questions[0].message.toStdString(),
              "\u201Ctea/iphone-69/en-US.png\u201D was not written by this slide: another slide or an "
              "earlier opening of the generator made it. Replace it?");
    // Exporting all locales asks as well. Declined, it ends as a failed run and writes nothing,
    // instead of skipping one file.
    other.exports().exportAllLocales();
    ASSERT_TRUE(testing::SlideWorld::settle(other));
    EXPECT_EQ(
        other.multiLocaleRun().status(),
        MultiLocaleStatus::failed("Export All wrote nothing: tea/iphone-69 is another design's, left as "
                                  "it is. Rename the slide to keep both."));
    EXPECT_EQ(files::readFileIfExists(foreignFile), "earlier");

    // From here the question is answered with yes, and the next add replaces the foreign PNG.
    world.alerts.answer = true;
    other.exports().addToScreenshots();
    ASSERT_TRUE(testing::SlideWorld::settle(other));
    EXPECT_EQ(files::readFileIfExists(foreignFile), "fake-png iPhone69|Tea");
    other.exports().addToScreenshots();  // its own file now: no question
    ASSERT_TRUE(testing::SlideWorld::settle(other));
    // One question came from the first add, one from exporting all locales and one from the
    // accepted add. The last add asked nothing, because the slide had become the file's writer.
    EXPECT_EQ(world.alerts.questions.size(), 3u);
}

}  // namespace
}  // namespace vantrel::app
