// Vantrel/Generator/BackgroundEditing.cpp
#include "Vantrel/Generator/BackgroundEditing.hpp"

namespace vantrel::app::BackgroundEditing {

// Whatever is neither solid nor gradient is reported as an image.
std::string kindName(const CanvasBackground& background) {
    if (std::holds_alternative<SolidBackground>(background))
        return "solid";
    if (std::holds_alternative<GradientBackground>(background))
        return "gradient";
    return "image";
}

// The one color carried over when the kind changes: a gradient gives its top color and an image
// falls back to black.
std::string primaryHex(const CanvasBackground& background) {
    if (const auto* solid = std::get_if<SolidBackground>(&background))
        return solid->hex;
    if (const auto* gradient = std::get_if<GradientBackground>(&background))
        return gradient->topHex;
    return "#000000";
}

// The canvas is copied, changed and handed back whole; an equal background returns first, so
// setActiveCanvas is not called for it.
void store(SlideEditing& model, CanvasBackground background) {
    if (model.activeCanvas().background == background)
        return;
    auto canvas = model.activeCanvas();
    canvas.background = std::move(background);
    model.setActiveCanvas(std::move(canvas));
}

// "image" is handled before the same-kind test, so choosing it again calls the picker again. From
// solid #FF0000, "gradient" gives #FF0000 at both ends, which looks unchanged until one end is
// edited; going back to solid keeps the top color and drops the bottom one.
void setKind(SlideEditing& model, std::string_view kind, FilePicker& picker) {
    const auto& current = model.activeCanvas().background;
    if (kind == "image") {
        model.pickBackgroundImage(picker);
        return;
    }
    if (kind != "solid" && kind != "gradient")
        return;
    if (kindName(current) == kind)
        return;
    const auto primary = primaryHex(current);
    if (kind == "solid")
        store(model, SolidBackground{primary});
    else
        store(model, GradientBackground{primary, primary, switchedGradientAngle});
}

// The binding reads from its own copy of drawn but writes through a reference, so model must
// outlive it.
ValueBinding<HexColor> solidColor(SlideEditing& model, const SolidBackground& drawn) {
    return {[drawn] { return HexColor::fromHex(drawn.hex); },
            [&model](HexColor color) { store(model, SolidBackground{color.hexString()}); }};
}

// The setter takes the bottom color and angle from the drawn copy, not from the model, so the
// binding has to be made anew after either changes.
ValueBinding<HexColor> gradientTop(SlideEditing& model, const GradientBackground& drawn) {
    return {[drawn] { return HexColor::fromHex(drawn.topHex); },
            [&model, drawn](HexColor color) {
                store(model, GradientBackground{color.hexString(), drawn.bottomHex, drawn.angleDegrees});
            }};
}

ValueBinding<HexColor> gradientBottom(SlideEditing& model, const GradientBackground& drawn) {
    return {[drawn] { return HexColor::fromHex(drawn.bottomHex); },
            [&model, drawn](HexColor color) {
                store(model, GradientBackground{drawn.topHex, color.hexString(), drawn.angleDegrees});
            }};
}

ValueBinding<double> gradientAngle(SlideEditing& model, const GradientBackground& drawn) {
    return {[drawn] { return drawn.angleDegrees; },
            [&model, drawn](double angle) {
                store(model, GradientBackground{drawn.topHex, drawn.bottomHex, angle});
            }};
}

}  // namespace vantrel::app::BackgroundEditing
