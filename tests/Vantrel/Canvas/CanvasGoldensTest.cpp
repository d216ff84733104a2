// The renderer's look, against goldens at a quarter of the device's size: every template, an iPad, fit
// and fill, rotation, spacing, the placeholders and the outline. Each template is also left drawn at
// full size in the render folder, for a person to look at.
#include <gtest/gtest.h>

#include <QColorSpace>

#include "Vantrel/Canvas/CanvasRenderer.hpp"
#include "Vantrel/Generator/Document/ScreenshotTemplate.hpp"
#include "tests/Vantrel/Canvas/CanvasTesting.hpp"

namespace vantrel::app {
namespace {

using testing::canvasOf;
using testing::environmentFolder;
using testing::layerOf;
using testing::resourcesFolder;

constexpr double kGoldenScale = 0.25;

// One template on one device. The name is used for the golden and for the full-size PNG, so it has
// to be unique; it differs from the template's id where a template is drawn on a second device, as
// with heroTop and heroTop-iPadPro13.
struct TemplateCase {
    const char* name;
    CanvasKind kind;
    const char* templateId;
    const char* theme;
    const char* headline;
};

class TemplateGoldens : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(TemplateGoldens, DrawsAsItsGolden) {
    const auto& c = GetParam();
    const CanvasState state =
        ScreenshotTemplate::makeCanvas(c.kind, c.templateId, c.theme, c.headline, resourcesFolder());
    const auto renders = environmentFolder("VANTREL_GENERATOR_RENDER_DIR");
    // Saving an image does not create missing folders, so the folder has to exist first.
    std::filesystem::create_directories(renders);
    EXPECT_TRUE(CanvasRenderer::render(state).save(
        QString::fromStdString((renders / (std::string(c.name) + ".png")).string())));
    // The comparison returns a text that is empty on a match, so a failing test prints what it
    // reported.
    EXPECT_EQ(testing::compareWithGolden(CanvasRenderer::render(state, kGoldenScale), c.name), "");
}

INSTANTIATE_TEST_SUITE_P(
    Templates, TemplateGoldens,
    ::testing::Values(
        TemplateCase{"heroTop", CanvasKind::iPhone69, "heroTop", "indigoNight", "Plan every launch"},
        TemplateCase{"modernVivid", CanvasKind::iPhone69, "modernVivid", "", ""},
        TemplateCase{"modernTilted", CanvasKind::iPhone69, "modernTilted", "", ""},
        TemplateCase{"sceneRocket", CanvasKind::iPhone69, "sceneRocket", "", ""},
        TemplateCase{"sceneAudio", CanvasKind::iPhone69, "sceneAudio", "", ""},
        TemplateCase{"sceneGame", CanvasKind::iPhone69, "sceneGame", "", ""},
        TemplateCase{"sceneCoffee", CanvasKind::iPhone69, "sceneCoffee", "", ""},
        TemplateCase{"macHero", CanvasKind::macOSWindow, "macHero", "softCream", "Your Mac, organised"},
        TemplateCase{"macSide", CanvasKind::macOSWindow, "macSide", "graphite", "Everything\nin one place"},
        TemplateCase{"macShowcase", CanvasKind::macOSWindow, "macShowcase", "skyMint", "Built for focus"},
        TemplateCase{"heroTop-iPadPro13", CanvasKind::iPadPro13, "heroTop", "magentaPop",
                     "\u4E00\u76EE\u3067\u308F\u304B\u308B"},
        TemplateCase{"sceneRocket-iPadPro11", CanvasKind::iPadPro11, "sceneRocket", "", ""}));

// A picture of 800 x 400, red on the left half and blue on the right.
std::filesystem::path twoHalvesPicture() {
    // Placed beside the golden failures folder, not inside it, and written anew on each call.
    const auto file = environmentFolder("VANTREL_GOLDEN_FAILURES_DIR").parent_path() / "generator-fixtures" /
                      "two-halves.png";
    std::filesystem::create_directories(file.parent_path());
    QImage picture(800, 400, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The fill made every pixel red; this turns columns 400 to 799 blue, which puts a sharp edge
    // in the middle that shows how a picture was scaled and cut.
    for (int y = 0; y < 400; ++y)
        for (int x = 400; x < 800; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 255));
    picture.save(QString::fromStdString(file.string()));
    return file;
}

// Fixes the font, size, weight and colour, so the layers made with it differ only in content,
// alignment and spacing.
TextSpec text(std::string content, TextAlignmentSpec alignment, double lineSpacing, double letterSpacing) {
    return {std::move(content), TextFontFamily::inter, 90,           TextFontWeight::bold, "#FFFFFF",
            alignment,          lineSpacing,           letterSpacing};
}

// Builds the canvas for a named sheet. A name without a branch here falls through to a default
// canvas, so a new sheet needs both a branch and an entry in the list of names at the end.
CanvasState sheet(const std::string& name) {
    const CanvasBackground dark = SolidBackground{"#1A1A1F"};
    if (name == "fit-and-fill") {
        const auto picture = twoHalvesPicture();
        // The picture is twice as wide as it is tall. Fitted into 400 x 400 it becomes 400 x 200
        // and leaves space over; filling the same square takes 800 x 400, with half the width cut
        // off. The last layer is wider still, so filling 1000 x 300 takes 1000 x 500 and cuts the
        // height instead.
        return canvasOf(CanvasKind::iPhone69, dark,
                        {layerOf(ImageSpec{picture, ImageContentMode::fit, 40}, {100, 200, 400, 400}),
                         layerOf(ImageSpec{picture, ImageContentMode::fill, 40}, {700, 200, 400, 400}),
                         layerOf(ImageSpec{picture, ImageContentMode::fill, 0}, {100, 800, 1000, 300})});
    }
    if (name == "rotation") {
        // This layer has to stay second in the list, because the test selects the layer at index 1
        // to get the outline drawn around a turned frame.
        auto selected = layerOf(PhoneFrameSpec{std::nullopt, DeviceFrameColor::gold, true, 0.6},
                                {300, 700, 600, 1300}, 30);
        return canvasOf(CanvasKind::iPhone69, dark,
                        {layerOf(text("Turned", TextAlignmentSpec::center, 0, 0), {200, 200, 800, 200}, -90),
                         selected, layerOf(ImageSpec{}, {800, 2200, 400, 200}, 90)});
    }
    if (name == "spacing") {
        // Negative spacing pulls lines and letters together and positive spacing pushes them
        // apart, each with a different alignment. The long text has to be cut to fit its box.
        return canvasOf(
            CanvasKind::iPhone69, dark,
            {layerOf(text("Tight lines\nand tracking\nfor headlines", TextAlignmentSpec::leading, -30, -6),
                     {100, 150, 1090, 400}),
             layerOf(text("Loose lines\nand wide\nletters", TextAlignmentSpec::trailing, 40, 20),
                     {100, 700, 1090, 600}),
             layerOf(text("A text far too long for its little box is cut with an ellipsis at the end",
                          TextAlignmentSpec::center, 0, 0),
                     {100, 1500, 1090, 240}),
             layerOf(text("", TextAlignmentSpec::center, 0, 0), {100, 1900, 1090, 200})});
    }
    if (name == "placeholders") {
        // The background and the picture name files that do not exist, and the frames have no
        // picture at all, so both ways of lacking an image are drawn. The last phone is only 120
        // wide, 30 pixels in the golden, to show the placeholder with hardly any room.
        return canvasOf(
            CanvasKind::iPadPro13, ImageBackground{"/nonexistent/background.png"},
            {layerOf(ImageSpec{"/nonexistent/picture.png", ImageContentMode::fill, 60}, {100, 100, 800, 600}),
             layerOf(IPadFrameSpec{std::nullopt, DeviceFrameColor::deepPurple, true, 0.5},
                     {1000, 100, 900, 1200}),
             layerOf(PhoneFrameSpec{std::nullopt, DeviceFrameColor::black, true, 0.5},
                     {200, 1000, 500, 1080}),
             layerOf(PhoneFrameSpec{std::nullopt, DeviceFrameColor::silver, true, 0.5},
                     {900, 1500, 120, 260})});
    }
    return {};
}

class SheetGoldens : public ::testing::TestWithParam<const char*> {};

TEST_P(SheetGoldens, DrawsAsItsGolden) {
    const CanvasState state = sheet(GetParam());
    // The parameter is a plain C string, so it is turned into a std::string to compare its
    // characters and not its address. The id comes from the very state that is rendered below.
    const std::optional<LayerId> selected =
        std::string(GetParam()) == "rotation" ? std::optional(state.layers[1].id) : std::nullopt;
    EXPECT_EQ(testing::compareWithGolden(CanvasRenderer::render(state, kGoldenScale, selected), GetParam()),
              "");
}

// Each name picks a branch of sheet() and also names the golden, so renaming one means changing
// all three together.
INSTANTIATE_TEST_SUITE_P(Sheets, SheetGoldens,
                         ::testing::Values("fit-and-fill", "rotation", "spacing", "placeholders"));

}  // namespace
}  // namespace vantrel::app
