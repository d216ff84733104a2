/*
 * Builds a ready design from a template id. makeCanvas looks up the theme, gives it to a Builder
 * with the canvas kind and the resources folder, and hands the Builder to the layout function
 * whose id matches, or to the fallback. The layout adds its named layers in order, then finish
 * moves them into the CanvasState together with a background. The list offered to the user and the
 * table of layouts are separate and are tied together only by the id texts.
 */
#include "Vantrel/Generator/Document/ScreenshotTemplate.hpp"

#include <system_error>

#include "Vantrel/Generator/Document/ScreenshotTheme.hpp"

namespace vantrel::app {

namespace {

// The frame's height over its width in the hero and fallback layouts; the phone's is a rounded
// constant, not the canvas's own proportion.
double deviceAspect(CanvasKind kind) {
    // The ratio is height over width: a frame 880 wide becomes about 1174 high on the 13-inch iPad
    // and about 1907 on a phone. The default also serves a Mac canvas laid out with "heroTop".
    switch (kind) {
        case CanvasKind::iPadPro13:
            return 2732.0 / 2048.0;
        case CanvasKind::iPadPro11:
            return 2388.0 / 1668.0;
        default:
            return 2.167;
    }
}

// Collects the layers of one design. It is passed by value and moved from makeCanvas into the
// layout, so each design has its own list. The theme is held by reference and must outlive the
// Builder; ScreenshotTheme::named meets this by returning an element of a static table.
class Builder {
public:
    Builder(CanvasKind kind, const ScreenshotTheme& theme, std::filesystem::path resources)
        : kind_(kind), theme_(theme), resources_(std::move(resources)) {
        const QSize size = pixelSize(kind);
        W = size.width();
        H = size.height();
    }

    // The canvas size in pixels, kept as double so that fractions such as 0.66 of the height are
    // not cut to whole numbers.
    double W = 0;
    double H = 0;

    CanvasBackground themeBackground() const {
        return GradientBackground{theme_.backgroundTopHex, theme_.backgroundBottomHex, 135};
    }

    // The box is that of the unrotated layer, and the rotation is stored beside it. Layer members
    // not set here keep the defaults of CanvasLayer.
    void add(std::string name, CanvasLayerKind content, QRectF box, double rotation = 0) {
        CanvasLayer layer;
        layer.id = QUuid::createUuid();
        layer.name = std::move(name);
        layer.kind = std::move(content);
        layer.x = box.x();
        layer.y = box.y();
        layer.width = box.width();
        layer.height = box.height();
        layer.rotation = rotation;
        layers_.push_back(std::move(layer));
    }

    // The two last numbers are easily swapped: line spacing comes first, letter spacing second. An
    // eyebrow's "0, 12" therefore spreads its letters, not its lines.
    static TextSpec text(std::string content, TextFontFamily family, double size, TextFontWeight weight,
                         std::string hex, TextAlignmentSpec alignment, double lineSpacing,
                         double letterSpacing) {
        return {std::move(content), family,    size,        weight,
                std::move(hex),     alignment, lineSpacing, letterSpacing};
    }

    // An iPad frame on the iPad kinds, a phone frame elsewhere, without a screenshot.
    CanvasLayerKind frameByKind(DeviceFrameColor color, double shadowOpacity) const {
        if (isIPad(kind_))
            return IPadFrameSpec{std::nullopt, color, true, shadowOpacity};
        return PhoneFrameSpec{std::nullopt, color, true, shadowOpacity};
    }

    // The frame for layouts that follow the theme: its shadow opacity comes from there, while the
    // modern and scene layouts call frameByKind with their own.
    CanvasLayerKind heroFrame() const {
        return frameByKind(isIPad(kind_) ? DeviceFrameColor::silver : DeviceFrameColor::black,
                           theme_.phoneShadowOpacity);
    }

    // A Mac window enters the design as a phone spec with the island off, so code that handles
    // phone layers meets it too.
    CanvasLayerKind macWindow() const {
        return PhoneFrameSpec{std::nullopt, DeviceFrameColor::silver, false, theme_.phoneShadowOpacity};
    }

    // The lookup may find no file; the image layer is added all the same, with its place and size
    // kept.
    CanvasLayerKind illustration(std::string_view name) const {
        return ImageSpec{ScreenshotTemplate::illustrationURL(name, resources_), ImageContentMode::fit, 0};
    }

    const ScreenshotTheme& theme() const { return theme_; }
    CanvasKind kind() const { return kind_; }

    // Call it last and once: the layers are moved out, so the Builder has none to give afterwards.
    CanvasState finish(CanvasBackground background) {
        return {kind_, std::move(background), std::move(layers_)};
    }

private:
    CanvasKind kind_;
    const ScreenshotTheme& theme_;
    std::filesystem::path resources_;
    std::vector<CanvasLayer> layers_;
};

using F = TextFontFamily;
using Wt = TextFontWeight;
using A = TextAlignmentSpec;

// Only a text of no characters is replaced; a headline of spaces is kept as given.
std::string orDefault(const std::string& headline, const char* fallback) {
    return headline.empty() ? std::string(fallback) : headline;
}

CanvasState heroTop(Builder b, const std::string& headline) {
    const auto& t = b.theme();
    const double a = deviceAspect(b.kind());
    b.add("Headline",
          Builder::text(headline, F::sfRounded, 130, Wt::bold, t.primaryTextHex, A::center, -12, 0),
          {110, 200, b.W - 220, 360});
    // The caption starts empty, yet its layer exists with font, colour and box already set.
    b.add("Caption", Builder::text("", F::sfPro, 56, Wt::medium, t.secondaryTextHex, A::center, 4, 0),
          {120, 550, b.W - 240, 100});
    // The box is centred at half the width and 0.66 of the height. Its top is that centre less
    // half the frame's height, 440·a, so a taller frame grows equally up and down.
    b.add("Device", b.heroFrame(), {b.W / 2 - 440, 0.66 * b.H - 440 * a, 880, 880 * a});
    return b.finish(b.themeBackground());
}

CanvasState macHero(Builder b, const std::string& headline) {
    const auto& t = b.theme();
    b.add("Headline",
          Builder::text(headline, F::sfRounded, 120, Wt::bold, t.primaryTextHex, A::center, -8, 0),
          {180, 130, b.W - 360, 220});
    b.add("Caption", Builder::text("", F::sfPro, 44, Wt::medium, t.secondaryTextHex, A::center, 4, 0),
          {300, 370, b.W - 600, 80});
    // The window leaves 240 at each side and is 0.625 as high as wide; 0.3125 is half of that and
    // centres it at 0.62 of the height. On a canvas 2880 wide it is 2400 × 1500. Change both
    // factors together.
    b.add("Window", b.macWindow(), {240, 0.62 * b.H - 0.3125 * (b.W - 480), b.W - 480, 0.625 * (b.W - 480)});
    return b.finish(b.themeBackground());
}

// Text and window are placed around the canvas's middle line. The headline ends 60 below it and
// the caption begins at 70, which leaves a gap of 10.
CanvasState macSide(Builder b, const std::string& headline) {
    const auto& t = b.theme();
    b.add("Headline",
          Builder::text(headline, F::sfRounded, 110, Wt::heavy, t.primaryTextHex, A::leading, -8, 0),
          {210, b.H / 2 - 220, 1100, 280});
    b.add("Caption", Builder::text("", F::sfPro, 42, Wt::medium, t.secondaryTextHex, A::leading, 4, 0),
          {210, b.H / 2 + 70, 1100, 180});
    // Half of the height 1062.5 is 531.25, so the window is centred vertically; its right edge
    // lies 1790 − 1700 = 90 from the canvas's.
    b.add("Window", b.macWindow(), {b.W - 1790, b.H / 2 - 531.25, 1700, 1062.5});
    return b.finish(b.themeBackground());
}

CanvasState macShowcase(Builder b, const std::string& headline) {
    const auto& t = b.theme();
    b.add("Headline", Builder::text(headline, F::sfRounded, 84, Wt::bold, t.primaryTextHex, A::center, -6, 0),
          {240, 90, b.W - 480, 180});
    // The same rule as in macHero, with side margins of 160 and the centre at 0.58 of the height.
    // This layout has no caption layer.
    b.add("Window", b.macWindow(), {160, 0.58 * b.H - 0.3125 * (b.W - 320), b.W - 320, 0.625 * (b.W - 320)});
    return b.finish(b.themeBackground());
}

// The theme has no effect here: colours, shadow and gradient are fixed. The "B3" that ends the
// eyebrow's colour is its opacity, 179/255 or about 0.7.
CanvasState modernVivid(Builder b, const std::string& headline) {
    b.add("Eyebrow", Builder::text("INTRODUCING", F::inter, 38, Wt::semibold, "#FFFFFFB3", A::center, 0, 12),
          {0, 220, b.W, 60});
    b.add("Headline",
          Builder::text(orDefault(headline, "Your\nbest work\nyet."), F::inter, 220, Wt::black, "#FFFFFF",
                        A::center, -16, -6),
          {80, 320, b.W - 160, 850});
    // Only the horizontal place follows the canvas. Size and top are fixed pixels, so the frame
    // ends at 1320 + 2123 = 3443 and reaches past the bottom of a lower canvas.
    b.add("Device", b.frameByKind(DeviceFrameColor::black, 0.55), {(b.W - 980) / 2, 1320, 980, 2123});
    return b.finish(GradientBackground{"#3B2EFF", "#FF3DA0", 145});
}

CanvasState modernTilted(Builder b, const std::string& headline) {
    b.add("Eyebrow",
          Builder::text("FOR INDIE BUILDERS", F::inter, 36, Wt::semibold, "#7DD3FC", A::leading, 0, 8),
          {100, 200, b.W - 200, 50});
    b.add("Headline",
          Builder::text(orDefault(headline, "Ship\nfaster.\nLook sharp."), F::manrope, 200, Wt::black,
                        "#FFFFFF", A::leading, -14, -4),
          {100, 280, b.W - 200, 780});
    b.add("Subhead",
          Builder::text("The toolkit that makes your\nApp Store listing pop.", F::inter, 56, Wt::regular,
                        "#94A3B8", A::leading, 4, 0),
          {100, 1100, b.W - 200, 200});
    // The centring is worked out for the upright box; the tilt of -8 is also written in this
    // template's tagline, so change the two together.
    b.add("Device (tilted)", b.frameByKind(DeviceFrameColor::black, 0.7),
          {(b.W - 1100) / 2, 1450, 1100, 2384}, -8);
    return b.finish(GradientBackground{"#0E0F1F", "#1A1B3A", 135});
}

// The layers are stacked by fixed heights: picture to 1180, eyebrow from 1240 to 1300, headline
// from 1320 to 1860, device from 1920. A change to one height means moving the layers below it.
CanvasState sceneRocket(Builder b, const std::string& headline) {
    b.add("Rocket", b.illustration("rocket"), {(b.W - 900) / 2, 280, 900, 900});
    b.add("Eyebrow", Builder::text("NOW LAUNCHING", F::inter, 38, Wt::semibold, "#FBBF24", A::center, 0, 12),
          {0, 1240, b.W, 60});
    b.add("Headline",
          Builder::text(orDefault(headline, "Ship faster\nthan ever."), F::inter, 200, Wt::black, "#FFFFFF",
                        A::center, -14, -5),
          {80, 1320, b.W - 160, 540});
    b.add("Device", b.frameByKind(DeviceFrameColor::black, 0.65), {(b.W - 920) / 2, 1920, 920, 1994});
    return b.finish(GradientBackground{"#0B0E27", "#3B0764", 165});
}

// Stacked like sceneRocket: the picture ends at 1300, the headline at 1860, the subhead at 2060,
// and the device starts at 2120.
CanvasState sceneAudio(Builder b, const std::string& headline) {
    b.add("Headphones", b.illustration("headphones"), {(b.W - 1200) / 2, 100, 1200, 1200});
    b.add("Headline",
          Builder::text(orDefault(headline, "Sounds\nthat move you."), F::manrope, 180, Wt::black, "#F8FAFC",
                        A::center, -10, -4),
          {80, 1380, b.W - 160, 480});
    b.add("Subhead",
          Builder::text("Lossless playback.\nMillions of tracks.", F::inter, 50, Wt::regular, "#94A3B8",
                        A::center, 4, 0),
          {80, 1880, b.W - 160, 180});
    b.add("Device", b.frameByKind(DeviceFrameColor::black, 0.7), {(b.W - 880) / 2, 2120, 880, 1907}, -4);
    return b.finish(GradientBackground{"#020617", "#1E1B4B", 145});
}

CanvasState sceneGame(Builder b, const std::string& headline) {
    // The box starts 100 left of the canvas and spans x up to 800, so it overlaps the device's
    // box, which starts at 480.
    b.add("Controller", b.illustration("game-controller"), {-100, 1900, 900, 720}, -18);
    b.add("Eyebrow", Builder::text("PLAY ANYWHERE", F::inter, 36, Wt::bold, "#FFFFFFCC", A::leading, 0, 10),
          {100, 220, b.W - 200, 50});
    b.add("Headline",
          Builder::text(orDefault(headline, "Game\non."), F::inter, 380, Wt::black, "#FFFFFF", A::leading,
                        -36, -14),
          {100, 290, b.W - 200, 880});
    b.add("Device", b.frameByKind(DeviceFrameColor::black, 0.55), {480, 1230, 760, 1647});
    return b.finish(GradientBackground{"#7C3AED", "#06B6D4", 200});
}

// The subhead's box begins at 1360, just where the headline's ends (980 + 380), so a taller
// headline box needs the subhead moved down.
CanvasState sceneCoffee(Builder b, const std::string& headline) {
    b.add("Coffee cup", b.illustration("coffee-cup"), {(b.W - 720) / 2, 200, 720, 720});
    b.add("Headline",
          Builder::text(orDefault(headline, "A daily ritual,\nperfected."), F::fraunces, 156, Wt::semibold,
                        "#3B1F0E", A::center, -8, -2),
          {80, 980, b.W - 160, 380});
    b.add("Subhead",
          Builder::text("Build the habit. Keep the streak.", F::inter, 48, Wt::medium, "#3B1F0EAA", A::center,
                        0, 0),
          {80, 1360, b.W - 160, 80});
    b.add("Device", b.frameByKind(DeviceFrameColor::black, 0.3), {(b.W - 940) / 2, 1520, 940, 2037});
    return b.finish(GradientBackground{"#FFF1DC", "#F5BFA1", 160});
}

// Reached for an id that has no entry in kLayouts. The given headline is used even when empty,
// with no text of its own.
CanvasState fallback(Builder b, const std::string& headline) {
    const auto headlineText =
        Builder::text(headline, F::sfRounded, 120, Wt::bold, b.theme().primaryTextHex, A::center, 0, 0);
    if (b.kind() == CanvasKind::macOSWindow) {
        b.add("Headline", headlineText, {180, 130, b.W - 360, 220});
        b.add("Window", b.macWindow(),
              {240, 0.62 * b.H - 0.3125 * (b.W - 480), b.W - 480, 0.625 * (b.W - 480)});
    } else {
        // The frame scales with the canvas, unlike heroTop's fixed 880: it is 0.68 of the width
        // and centred at 0.66 of the height. For a phone kind of 1000 × 2000 that gives 680 ×
        // 1473.56 with its top at 583.22.
        const double a = deviceAspect(b.kind());
        b.add("Headline", headlineText, {100, 240, b.W - 200, 320});
        b.add("Device", b.heroFrame(),
              {b.W / 2 - 0.34 * b.W, 0.66 * b.H - 0.34 * b.W * a, 0.68 * b.W, 0.68 * b.W * a});
    }
    return b.finish(b.themeBackground());
}

using Layout = CanvasState (*)(Builder, const std::string&);

// Ties a template id to its layout function. An id offered by templates() without an entry here
// would get the fallback layout.
struct Entry {
    std::string_view id;
    Layout layout;
};

// The order of comparison; the first id that matches lays the design out.
constexpr Entry kLayouts[] = {
    {"heroTop", heroTop},         {"macHero", macHero},         {"macSide", macSide},
    {"macShowcase", macShowcase}, {"modernVivid", modernVivid}, {"modernTilted", modernTilted},
    {"sceneRocket", sceneRocket}, {"sceneAudio", sceneAudio},   {"sceneGame", sceneGame},
    {"sceneCoffee", sceneCoffee},
};

}  // namespace

// The order matters beyond display, since defaultId takes the first entry. Each id must be spelt
// exactly as in kLayouts.
std::vector<ScreenshotTemplate> ScreenshotTemplate::templates(CanvasKind kind) {
    if (kind == CanvasKind::macOSWindow)
        return {
            {"macHero", "Mac \u00B7 Hero", "Headline above, app window centered below."},
            {"macSide", "Mac \u00B7 Side", "Caption left, window right (landscape)."},
            {"macShowcase", "Mac \u00B7 Showcase", "Window large with title overlay caption."},
        };
    return {
        {"heroTop", "Hero \u00B7 Top", "Big headline, phone centered below."},
        {"modernVivid", "Modern \u00B7 Vivid Hero", "Vibrant gradient + tight-tracked bold headline."},
        {"modernTilted", "Modern \u00B7 Tilted", "Phone tilted -8\u00B0, headline anchored top-left."},
        {"sceneRocket", "Scene \u00B7 Rocket Launch", "Launch vibe \u2014 3D rocket + bold launch headline."},
        {"sceneAudio", "Scene \u00B7 Headphones", "Audio app \u2014 headphones float in dark hero."},
        {"sceneGame", "Scene \u00B7 Game On", "Gaming app \u2014 controller + arcade gradient."},
        {"sceneCoffee", "Scene \u00B7 Coffee Companion",
         "Daily-use lifestyle \u2014 coffee cup + warm hero."},
    };
}

// Gives "macHero" for the Mac and "heroTop" for other kinds. Both lists have entries, so the
// literal serves only if one is ever emptied.
std::string ScreenshotTemplate::defaultId(CanvasKind kind) {
    const auto list = templates(kind);
    return list.empty() ? std::string("heroTop") : list.front().id;
}

CanvasState ScreenshotTemplate::makeCanvas(CanvasKind kind, std::string_view templateId,
                                           std::string_view themeId, const std::string& headline,
                                           const std::filesystem::path& resources) {
    Builder builder(kind, ScreenshotTheme::named(themeId), resources);
    // The Builder is moved from only in the branch that returns, so the fallback still receives it
    // whole.
    for (const auto& entry : kLayouts)
        if (entry.id == templateId)
            return entry.layout(std::move(builder), headline);
    return fallback(std::move(builder), headline);
}

std::optional<FileURL> ScreenshotTemplate::illustrationURL(std::string_view name,
                                                           const std::filesystem::path& resources) {
    // Without this test an empty folder would make the path relative, and the picture would be
    // looked up in the working directory.
    if (resources.empty())
        return std::nullopt;
    const auto file = resources / "Illustrations" / "threed" / (std::string(name) + ".png");
    // With the error code, a failed file query counts as no picture instead of throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return std::nullopt;
    return file;
}

}  // namespace vantrel::app
