// The inspector's bindings over a slide: the fallbacks, the aspect lock, the kind checks, the
// background kind switch and the variant-only writes.
#include <gtest/gtest.h>

#include <cmath>

#include "Vantrel/Generator/BackgroundEditing.hpp"
#include "Vantrel/Generator/LayerBindings.hpp"
#include "tests/Vantrel/Generator/SlideTesting.hpp"
#include "tests/support/FakeCanvasRasterizer.hpp"
#include "tests/support/RecordingFilePicker.hpp"

namespace vantrel::app {
namespace {

// Each test starts with one selected text layer of 200 by 100 with its aspect locked, a ratio of 2
// to 1. The bindings take no layer argument: they act on whatever the slide's selection names at
// the time of the call.
class InspectorBindings : public ::testing::Test {
protected:
    InspectorBindings() {
        auto canvas = testing::designWithTexts({"Hello"});
        canvas.layers[0].width = 200;
        canvas.layers[0].height = 100;
        canvas.layers[0].aspectLocked = true;
        // Kept so that a test can select the same layer again in a variant, whose layers carry the
        // ids of the source.
        layerId = canvas.layers[0].id;
        slide->editing().setSourceCanvas(canvas);
        slide->editing().setSelectedLayerId(layerId);
    }

    // Looks the layer up anew on each call, in whichever canvas is active, so after a mode switch
    // it gives the variant's layer. Don't hold the reference across an edit.
    const CanvasLayer& layer() const { return slide->editing().activeCanvas().layers[0]; }

    // The slide is built from the world, so the world must be declared first; it is then also
    // destroyed after the slide.
    testing::SlideWorld world{std::make_shared<vantrel::testing::FakeCanvasRasterizer>()};
    std::unique_ptr<GeneratorViewModel> slide = world.slide(std::nullopt);
    LayerId layerId;
};

// With the ratio 2 to 1, a width of 300 gives the height 150 and a height of 30 gives the width
// 60. A width of 0 or -20 becomes 1, and the height of 0.5 that follows is raised to 1 too, so at
// the floor the ratio gives way.
TEST_F(InspectorBindings, TheLockedSizeFollowsTheEditedSideAndNeverDropsBelowOne) {
    struct Case {
        const char* side;
        double entered;
        double width;
        double height;
    };
    for (const auto& c :
         {Case{"W", 300, 300, 150}, Case{"H", 30, 60, 30}, Case{"W", 0, 1, 1}, Case{"W", -20, 1, 1}}) {
        SCOPED_TRACE(std::string(c.side) + " " + std::to_string(c.entered));
        // Restores the size before each case, because the ratio is taken from the stored sides:
        // after a case that ended at 1 by 1, the next would scale as a square.
        slide->editing().updateSelectedLayer([](CanvasLayer& l) {
            l.width = 200;
            l.height = 100;
        });
        auto binding = std::string(c.side) == "W" ? LayerBindings::width(slide->editing(), 0)
                                                  : LayerBindings::height(slide->editing(), 0);
        binding.set(c.entered);
        EXPECT_DOUBLE_EQ(layer().width, c.width);
        EXPECT_DOUBLE_EQ(layer().height, c.height);
    }

    // Unlocked, or a stored side of 0, changes only the edited side.
    slide->editing().updateSelectedLayer([](CanvasLayer& l) {
        // A width of 0 yields no ratio to scale by, so although the lock is still on, the height
        // keeps its 100.
        l.width = 0;
        l.height = 100;
    });
    LayerBindings::width(slide->editing(), 0).set(50);
    EXPECT_DOUBLE_EQ(layer().height, 100);
    LayerBindings::toggleAspectLock(slide->editing());
    EXPECT_FALSE(layer().aspectLocked);
    // Now the lock is off: the height goes to 400 and the width stays at the 50 set above.
    LayerBindings::height(slide->editing(), 0).set(400);
    EXPECT_DOUBLE_EQ(layer().width, 50);
}

// A side typed far past the canvas (it once grew the program past its memory) stops at four times the
// canvas's longest side, 2796 on this iPhone canvas, the locked ratio kept; the handler hears whether
// the limit cut it.
TEST_F(InspectorBindings, ASizeStopsAtFourTimesTheCanvasAndSaysSo) {
    // 4 × 2796 = 11184. The cases below depend on this number, so the test stops here if the
    // canvas size or the factor changes.
    ASSERT_DOUBLE_EQ(LayerBindings::maxLayerSide(CanvasKind::iPhone69), 11184);
    EXPECT_EQ(LayerBindings::sizeLimitNotice(CanvasKind::iPhone69),
              "W and H stop at 11184, four times the canvas's longest side.");
    struct Case {
        const char* side;
        bool locked;
        double entered;
        double width;
        double height;
        bool clamped;
    };
    // The limit holds for both sides after scaling. A height of 8000 is below it, but the locked
    // width would be 16000, so the width stops at 11184 and the height at 5592. Exactly 11184 is
    // not cut, and raising 0 to 1 is not reported as a cut either.
    for (const auto& c :
         {Case{"W", true, 1'000'000, 11184, 5592, true},
          Case{"H", true, 1'000'000, 11184, 5592, true},  // W would pass first
          Case{"H", true, 8000, 11184, 5592, true}, Case{"W", false, 1'000'000, 11184, 100, true},
          Case{"W", true, 11184, 11184, 5592, false}, Case{"W", true, 0, 1, 1, false}}) {
        SCOPED_TRACE(std::string(c.side) + " " + std::to_string(c.entered));
        slide->editing().updateSelectedLayer([&](CanvasLayer& l) {
            l.width = 200;
            l.height = 100;
            l.aspectLocked = c.locked;
        });
        // Optional, so that a handler that was not called differs from one called with false: an
        // empty value compares unequal to both.
        std::optional<bool> heard;
        const auto said = [&heard](bool clamped) { heard = clamped; };
        auto binding = std::string(c.side) == "W" ? LayerBindings::width(slide->editing(), 0, said)
                                                  : LayerBindings::height(slide->editing(), 0, said);
        binding.set(c.entered);
        EXPECT_DOUBLE_EQ(layer().width, c.width);
        EXPECT_DOUBLE_EQ(layer().height, c.height);
        EXPECT_EQ(heard, c.clamped);
    }
}

// The fallback stands in wherever there is no value to read: a phone frame's shadow asked of a
// text layer gives 0.3, while the text's own font size gives the stored 80 and not the fallback
// 12.
TEST_F(InspectorBindings, WithoutASelectionOrOfAnotherKindReadsTheFallbackAndWritesNothing) {
    const auto size = LayerBindings::spec<TextSpec, double>(slide->editing(), &TextSpec::fontSize, 12);
    EXPECT_DOUBLE_EQ(size.get(), 80);
    const auto shadow =
        LayerBindings::spec<PhoneFrameSpec, double>(slide->editing(), &PhoneFrameSpec::shadowOpacity, 0.3);
    EXPECT_DOUBLE_EQ(shadow.get(), 0.3);
    // A copy of the whole canvas, so the comparisons below notice a write to any part of it, not
    // just to the field that was set.
    const auto before = slide->editing().activeCanvas();
    shadow.set(0.9);
    EXPECT_EQ(slide->editing().activeCanvas(), before);

    // The size binding made above is used again on purpose: it must look up the selection on each
    // call, so it now reads 12 instead of 80.
    slide->editing().setSelectedLayerId(QUuid::createUuid());  // names no layer
    EXPECT_DOUBLE_EQ(size.get(), 12);
    EXPECT_EQ(LayerBindings::name(slide->editing()).get(), "");
    size.set(200);
    LayerBindings::layer(slide->editing(), &CanvasLayer::x, 0).set(5);
    EXPECT_EQ(slide->editing().activeCanvas(), before);
}

// The last two of eight digits are the alpha: 80 in hexadecimal is 128, so 128/255 is read.
// Storing an opaque colour writes six digits, in upper case whatever was passed in.
TEST_F(InspectorBindings, AColourPickStoresSixUpperCaseDigitsAndNamesAreKeptAsTyped) {
    slide->editing().updateSelectedLayer(
        [](CanvasLayer& l) { std::get<TextSpec>(l.kind).foregroundHex = "#ff800080"; });
    const auto colour =
        LayerBindings::specColor<TextSpec>(slide->editing(), &TextSpec::foregroundHex, "#000000");
    EXPECT_NEAR(colour.get().alpha, 128.0 / 255, 1e-9);
    colour.set(HexColor::fromHex("#abcdef"));
    EXPECT_EQ(std::get<TextSpec>(layer().kind).foregroundHex, "#ABCDEF");

    // Neither the outer spaces nor an empty name is tidied away, so a field bound to this can pass
    // through any state while the user types.
    LayerBindings::name(slide->editing()).set("  Title ");
    EXPECT_EQ(layer().name, "  Title ");
    LayerBindings::name(slide->editing()).set("");
    EXPECT_EQ(layer().name, "");
}

// A variant gets its own canvas with the first real change; until then the locale shows the
// source. Both the text and the background edit must land in that one copy and leave the source
// equal to what it was.
TEST_F(InspectorBindings, AnEditInAVariantLeavesTheSource) {
    const auto source = slide->editing().sourceCanvas();
    slide->editing().setEditorMode(EditorMode::variant("de-DE"));
    slide->editing().setSelectedLayerId(layerId);

    // Reading, or writing what is stored, makes no copy of the variant.
    LayerBindings::layer(slide->editing(), &CanvasLayer::x, 0).set(layer().x);
    EXPECT_TRUE(slide->editing().localeVariants().empty());

    LayerBindings::spec<TextSpec, std::string>(slide->editing(), &TextSpec::content, "").set("Hallo");
    vantrel::testing::RecordingFilePicker picker;
    BackgroundEditing::setKind(slide->editing(), "gradient", picker);
    EXPECT_EQ(slide->editing().sourceCanvas(), source);
    const auto& variant = slide->editing().localeVariants().at("de-DE");
    EXPECT_EQ(std::get<TextSpec>(variant.layers[0].kind).content, "Hallo");
    EXPECT_EQ(BackgroundEditing::kindName(variant.background), "gradient");
}

// Solid to gradient uses the colour at both ends with the angle 135, and gradient to solid keeps
// the top colour. An image has no colour to keep, so black is used. Choosing the current kind or
// an unknown one changes nothing.
TEST_F(InspectorBindings, TheBackgroundKindSwitchKeepsWhatItCan) {
    vantrel::testing::RecordingFilePicker picker;
    struct Case {
        CanvasBackground from;
        const char* kind;
        CanvasBackground to;
    };
    const std::vector<Case> cases{
        {SolidBackground{"#123456"}, "gradient", GradientBackground{"#123456", "#123456", 135}},
        {GradientBackground{"#FF0000", "#0000FF", 20}, "solid", SolidBackground{"#FF0000"}},
        {ImageBackground{"/tmp/x.png"}, "solid", SolidBackground{"#000000"}},
        {ImageBackground{}, "gradient", GradientBackground{"#000000", "#000000", 135}},
        {GradientBackground{"#FF0000", "#0000FF", 20}, "gradient",
         GradientBackground{"#FF0000", "#0000FF", 20}},
        {SolidBackground{"#123456"}, "image", SolidBackground{"#123456"}},  // the panel is cancelled
        {SolidBackground{"#123456"}, "pattern", SolidBackground{"#123456"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Stored directly for each case, so the result of the case before has no influence.
        BackgroundEditing::store(slide->editing(), c.from);
        BackgroundEditing::setKind(slide->editing(), c.kind, picker);
        EXPECT_EQ(slide->editing().activeCanvas().background, c.to);
    }
    // One panel for all seven cases: choosing "image" opens it, and switching away from an image
    // does not.
    EXPECT_EQ(picker.requests.size(), 1u);

    // A colour edit builds on the drawn values: the bottom and the angle stay.
    const GradientBackground drawn{"#FF0000", "#0000FF", 20};
    // The canvas holds a solid background at this point, left by the last case. The result still
    // has the bottom #0000FF and the angle 20, since the binding builds on the gradient passed to
    // it and not on the stored background.
    BackgroundEditing::gradientTop(slide->editing(), drawn).set(HexColor::fromHex("#00ff00"));
    EXPECT_EQ(slide->editing().activeCanvas().background,
              (CanvasBackground{GradientBackground{"#00FF00", "#0000FF", 20}}));
}

}  // namespace
}  // namespace vantrel::app
