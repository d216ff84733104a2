// The templates and themes: the catalogues, the builder's layouts at the kinds' sizes, the theme and
// template fallbacks, the headline defaults and the fresh ids.
#include <gtest/gtest.h>

#include <fstream>

#include "Vantrel/Generator/Document/ScreenshotTemplate.hpp"
#include "Vantrel/Generator/Document/ScreenshotTheme.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::app {
namespace {

// The result points into the passed state, so that state has to be a local that outlives it, as it
// is for every caller here. When two layers share a name the first one in the list wins.
const CanvasLayer& named(const CanvasState& state, const std::string& name) {
    for (const auto& layer : state.layers)
        if (layer.name == name)
            return layer;
    // A missing layer ends the test with its name in the message instead of letting the caller
    // read a null.
    throw std::runtime_error("no layer " + name);
}

// The tolerance is needed because boxes come from fractions of the canvas and aspect ratios, such
// as 880 * 2388 / 1668, which have no exact floating-point value. Each failure prints the layer's
// name.
void expectBox(const CanvasLayer& layer, double x, double y, double width, double height) {
    EXPECT_NEAR(layer.x, x, 1e-6) << layer.name;
    EXPECT_NEAR(layer.y, y, 1e-6) << layer.name;
    EXPECT_NEAR(layer.width, width, 1e-6) << layer.name;
    EXPECT_NEAR(layer.height, height, 1e-6) << layer.name;
}

// One row of the table: build templateId for the kind, find the layer by name and compare its box.
// The four numbers are the top-left corner and the size in the kind's own pixels, so the same
// template gives different rows on different kinds.
struct BoxCase {
    const char* name;
    CanvasKind kind;
    const char* templateId;
    const char* layer;
    double x, y, width, height;
};

class TemplateBoxes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(TemplateBoxes, LaysTheLayerOutInTheKindsPixels) {
    const auto& c = GetParam();
    // The last argument is the resources folder. It is empty here, which must not disturb the
    // boxes: the scene row still expects a full 900 x 720 picture layer.
    const auto state = ScreenshotTemplate::makeCanvas(c.kind, c.templateId, "graphite", "Hello", {});
    EXPECT_EQ(state.kind, c.kind);
    expectBox(named(state, c.layer), c.x, c.y, c.width, c.height);
}

// Devices are centred across and placed by their middle. Hero on iPhone: x is (1290 - 880) / 2 =
// 205, the height 880 * 2.167 = 1906.96, and y is 0.66 * 2796 - 1906.96 / 2 = 891.88. Mac windows
// are 0.625 as tall as wide: 2400 gives 1500, and y is 0.62 * 1800 - 750 = 366. On an iPhone the
// same template keeps 240 at each side, so its width is 1290 - 480 = 810. An unknown id on the
// iPhone gives a device 0.68 of the canvas wide, 877.2. The controller starts at -100, partly
// outside the canvas, on purpose.
INSTANTIATE_TEST_SUITE_P(
    Table, TemplateBoxes,
    ::testing::Values(
        BoxCase{"hero on iPhone", CanvasKind::iPhone69, "heroTop", "Device", 205, 891.88, 880, 1906.96},
        BoxCase{"hero on iPad 13", CanvasKind::iPadPro13, "heroTop", "Device", 584, 1216.166875, 880,
                1173.90625},
        BoxCase{"hero on iPad 11", CanvasKind::iPadPro11, "heroTop", "Device", 394,
                0.66 * 2388 - 440 * 2388.0 / 1668, 880, 880 * 2388.0 / 1668},
        BoxCase{"Mac hero", CanvasKind::macOSWindow, "macHero", "Window", 240, 366, 2400, 1500},
        BoxCase{"Mac side headline", CanvasKind::macOSWindow, "macSide", "Headline", 210, 680, 1100, 280},
        BoxCase{"Mac side caption", CanvasKind::macOSWindow, "macSide", "Caption", 210, 970, 1100, 180},
        BoxCase{"Mac side window", CanvasKind::macOSWindow, "macSide", "Window", 1090, 368.75, 1700, 1062.5},
        BoxCase{"Mac showcase", CanvasKind::macOSWindow, "macShowcase", "Window", 160, 244, 2560, 1600},
        BoxCase{"fallback on iPhone", CanvasKind::iPhone69, "nope", "Device", 645 - 438.6,
                0.66 * 2796 - 438.6 * 2.167, 877.2, 877.2 * 2.167},
        BoxCase{"Mac hero on an iPhone", CanvasKind::iPhone69, "macHero", "Window", 240,
                0.62 * 2796 - 0.3125 * 810, 810, 506.25},
        BoxCase{"a scene's picture", CanvasKind::iPadPro11, "sceneGame", "Controller", -100, 1900, 900,
                720}));

TEST(ScreenshotTemplateTest, DevicesFollowTheKindAndTheLayout) {
    const auto heroIPad =
        ScreenshotTemplate::makeCanvas(CanvasKind::iPadPro11, "heroTop", "softCream", "", {});
    // get_if gives null when the layer holds another kind of frame, so the assertion below can
    // stop the test before the dereference. The pointer leads into heroIPad and lives as long as
    // it does.
    const auto* heroFrame = std::get_if<IPadFrameSpec>(&named(heroIPad, "Device").kind);
    ASSERT_NE(heroFrame, nullptr);
    EXPECT_EQ(*heroFrame, (IPadFrameSpec{std::nullopt, DeviceFrameColor::silver, true, 0.18}));

    const auto vividIPad =
        ScreenshotTemplate::makeCanvas(CanvasKind::iPadPro11, "modernVivid", "softCream", "", {});
    // Same theme and same kind as above, yet black instead of silver: the layout decides the
    // colour here. std::get throws if the layer is not an iPad frame, which also fails the test.
    EXPECT_EQ(std::get<IPadFrameSpec>(named(vividIPad, "Device").kind).deviceColor, DeviceFrameColor::black);

    for (const char* id : {"heroTop", "modernVivid"}) {
        const auto phone = ScreenshotTemplate::makeCanvas(CanvasKind::iPhone69, id, "softCream", "", {});
        const auto* frame = std::get_if<PhoneFrameSpec>(&named(phone, "Device").kind);
        ASSERT_NE(frame, nullptr) << id;
        EXPECT_TRUE(frame->hasDynamicIsland) << id;
    }

    // A Mac window is carried by PhoneFrameSpec too, told apart by having no Dynamic Island. Code
    // that handles PhoneFrameSpec must therefore expect windows as well as phones.
    const auto mac = ScreenshotTemplate::makeCanvas(CanvasKind::macOSWindow, "macSide", "magentaPop", "", {});
    EXPECT_EQ(std::get<PhoneFrameSpec>(named(mac, "Window").kind),
              (PhoneFrameSpec{std::nullopt, DeviceFrameColor::silver, false, 0.45}));
}

TEST(ScreenshotTemplateTest, ThemesFallBackToIndigoNightAndDriveOnlyTheThemedLayouts) {
    EXPECT_EQ(ScreenshotTheme::named("softCream").name, "Soft Cream");
    // The lookup is exact, so "SoftCream" with a capital S misses just as an empty or unknown id
    // does.
    for (const char* id : {"SoftCream", "", "unknown"})
        EXPECT_EQ(ScreenshotTheme::named(id), ScreenshotTheme::all().front()) << id;
    // The fallback is whichever theme stands first in the catalogue, so reordering the catalogue
    // changes what unknown ids look like.
    EXPECT_EQ(ScreenshotTheme::all().front().id, "indigoNight");

    const auto unknownTheme =
        ScreenshotTemplate::makeCanvas(CanvasKind::iPhone69, "heroTop", "sepia", "Hi", {});
    // The builder goes through the same fallback: "sepia" is accepted without an error and gives
    // the first theme's two colours at 135 degrees, with white headline text.
    EXPECT_EQ(unknownTheme.background, CanvasBackground(GradientBackground{"#14122E", "#2E1A5C", 135}));
    EXPECT_EQ(std::get<TextSpec>(named(unknownTheme, "Headline").kind).foregroundHex, "#FFFFFF");

    // Takes the canvas by value, so blanking the ids leaves the caller's canvas alone. Without it
    // no two builds would compare equal, as each build gives its layers fresh ids.
    auto withoutIds = [](CanvasState state) {
        for (auto& layer : state.layers)
            layer.id = {};
        return state;
    };
    // These layouts bring their own colours: two different themes must give the same canvas in
    // everything but the ids. A layout that starts to read the theme has to leave this list.
    for (const char* id :
         {"modernVivid", "modernTilted", "sceneRocket", "sceneAudio", "sceneGame", "sceneCoffee"})
        EXPECT_EQ(withoutIds(ScreenshotTemplate::makeCanvas(CanvasKind::iPhone69, id, "softCream", "Hi", {})),
                  withoutIds(ScreenshotTemplate::makeCanvas(CanvasKind::iPhone69, id, "graphite", "Hi", {})))
            << id;
}

TEST(ScreenshotTemplateTest, HeadlinesAndTheFallbackLayout) {
    // heroTop takes an empty headline literally, while modernVivid below puts its own three-line
    // text in place of an empty one. A caller who wants a headline on heroTop must pass it.
    const auto hero = ScreenshotTemplate::makeCanvas(CanvasKind::iPhone69, "heroTop", "", "", {});
    EXPECT_EQ(std::get<TextSpec>(named(hero, "Headline").kind).content, "");
    const auto vivid = ScreenshotTemplate::makeCanvas(CanvasKind::iPhone69, "modernVivid", "", "", {});
    EXPECT_EQ(std::get<TextSpec>(named(vivid, "Headline").kind).content, "Your\nbest work\nyet.");
    const auto mine = ScreenshotTemplate::makeCanvas(CanvasKind::iPhone69, "modernVivid", "", "Mine", {});
    EXPECT_EQ(std::get<TextSpec>(named(mine, "Headline").kind).content, "Mine");

    auto names = [](const CanvasState& state) {
        std::vector<std::string> result;
        for (const auto& layer : state.layers)
            result.push_back(layer.name);
        return result;
    };
    // An unknown template id still gives a usable canvas. The second layer is a window on the Mac
    // and a device on the iPhone, and the headline comes first in the list, which puts it behind.
    EXPECT_EQ(names(ScreenshotTemplate::makeCanvas(CanvasKind::macOSWindow, "x", "", "", {})),
              (std::vector<std::string>{"Headline", "Window"}));
    EXPECT_EQ(names(ScreenshotTemplate::makeCanvas(CanvasKind::iPhone69, "x", "", "", {})),
              (std::vector<std::string>{"Headline", "Device"}));
}

TEST(ScreenshotTemplateTest, CataloguesAndDefaultsByKind) {
    for (auto kind : {CanvasKind::iPhone69, CanvasKind::iPadPro13, CanvasKind::iPadPro11}) {
        // Adding or removing a template changes these counts. The phone and both iPads share one
        // count and one default, and the Mac has its own.
        EXPECT_EQ(ScreenshotTemplate::templates(kind).size(), 7u);
        EXPECT_EQ(ScreenshotTemplate::defaultId(kind), "heroTop");
    }
    EXPECT_EQ(ScreenshotTemplate::templates(CanvasKind::macOSWindow).size(), 3u);
    EXPECT_EQ(ScreenshotTemplate::defaultId(CanvasKind::macOSWindow), "macHero");
}

TEST(ScreenshotTemplateTest, ScenePicturesComeFromTheResourcesAndMayBeMissing) {
    const vantrel::testing::TemporaryHome home;
    const auto threed = home.home() / "resources" / "Illustrations" / "threed";
    std::filesystem::create_directories(threed);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before any canvas is built. Its content is no real image, as only the path is checked.
    std::ofstream(threed / "headphones.png") << "png";

    const auto rocket = ScreenshotTemplate::makeCanvas(CanvasKind::iPhone69, "sceneRocket", "", "",
                                                       home.home() / "resources");
    // No picture was written for the rocket. The layer stays in the scene with an empty url
    // instead of being dropped, so the layout keeps its four layers.
    EXPECT_EQ(rocket.layers.size(), 4u);
    EXPECT_EQ(std::get<ImageSpec>(named(rocket, "Rocket").kind).url, std::nullopt);
    const auto audio =
        ScreenshotTemplate::makeCanvas(CanvasKind::iPhone69, "sceneAudio", "", "", home.home() / "resources");
    EXPECT_EQ(std::get<ImageSpec>(named(audio, "Headphones").kind).url, threed / "headphones.png");
}

TEST(ScreenshotTemplateTest, TwoBuildsDifferOnlyInTheirIds) {
    auto first = ScreenshotTemplate::makeCanvas(CanvasKind::iPhone69, "sceneCoffee", "", "Brew", {});
    auto second = ScreenshotTemplate::makeCanvas(CanvasKind::iPhone69, "sceneCoffee", "", "Brew", {});
    // Has to stop the test when the counts differ, since the loop indexes both lists with one
    // counter.
    ASSERT_EQ(first.layers.size(), second.layers.size());
    for (std::size_t i = 0; i < first.layers.size(); ++i) {
        EXPECT_NE(first.layers[i].id, second.layers[i].id);
        // Copying the id after it was seen to differ removes the one allowed difference, so the
        // final comparison covers everything else in the two canvases.
        second.layers[i].id = first.layers[i].id;
    }
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace vantrel::app
