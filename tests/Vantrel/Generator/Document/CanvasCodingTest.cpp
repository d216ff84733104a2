// The design's document format: what fails a whole document, what defaults, what is written, and that
// reading what was written gives the same design.
#include <gtest/gtest.h>

#include "Vantrel/Generator/Document/CanvasState.hpp"

namespace vantrel::app {
namespace {

// Feeds small JSON documents to CanvasState::decoded() and checks either that it throws or what
// design comes back, then writes values out and compares the JSON or the design read again. The
// string helpers nest: a payload goes into a layer and a layer into a canvas, so a case spells out
// little more than the part it is about. The parameterised suite holds the documents that must be
// refused; the plain tests cover defaults, keys left out, round trips and inequality.
const char* const kLayerId = "6A1F0C52-3B7E-4D21-9C8A-0F5E2D4B7A10";

// A text payload with every key the text kind needs. Cases that use it under another kind
// therefore fail because of the kind, not because of a gap in the payload.
std::string textPayload() {
    return R"({"content": "Hi", "fontFamily": "SF Pro", "fontSize": 40, "fontWeight": "bold",
               "foregroundHex": "#FFFFFF", "alignment": "center", "lineSpacing": 0, "letterSpacing": 0})";
}

// Names only the keys a layer must have. Rotation, opacity, visible, locked and aspectLocked are
// left out, so a document built on it also relies on their defaults.
std::string layerWithKind(const std::string& kind) {
    return std::string(R"({"id": ")") + kLayerId + R"(", "name": "L", "kind": )" + kind +
           R"(, "x": 1, "y": 2, "width": 3, "height": 4})";
}

std::string canvasWithLayer(const std::string& layer) {
    return R"({"kind": "iPhone69", "background": {"kind": "solid", "hex": "#000000"}, "layers": [)" + layer +
           "]}";
}

// Leaves out the canvas kind and has no layers, so the background is the only part that can make
// the document fail.
std::string canvasWithBackground(const std::string& background) {
    return R"({"background": )" + background + R"(, "layers": []})";
}

struct FailureCase {
    const char* name;
    std::string document;
};

class DecodingFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DecodingFailure, FailsTheWholeDocument) {
    // The fault may lie deep inside one layer, yet the call for the whole canvas has to throw: a
    // design is never returned with the faulty part dropped.
    EXPECT_THROW(CanvasState::decoded(GetParam().document), JSONDecodeError) << GetParam().name;
}

// Each document breaks one rule. The family must be the written name such as "SF Pro", not
// "sfPro"; x given as "1" is not converted to a number; and an optional key may be absent, but a
// value it does have must be a known one, so the kind "watch" fails.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodingFailure,
    ::testing::Values(
        FailureCase{
            "gradient without angle",
            canvasWithBackground(R"({"kind": "gradient", "topHex": "#000000", "bottomHex": "#FFFFFF"})")},
        FailureCase{
            "phone frame with a text payload",
            canvasWithLayer(layerWithKind(R"({"kind": "phoneFrame", "payload": )" + textPayload() + "}"))},
        FailureCase{"unknown layer kind",
                    canvasWithLayer(layerWithKind(R"({"kind": "video", "payload": )" + textPayload() + "}"))},
        FailureCase{"family by its case name",
                    canvasWithLayer(layerWithKind(R"({"kind": "text", "payload": )" +
                                                  std::string(R"({"content": "Hi", "fontFamily": "sfPro",
                        "fontSize": 40, "fontWeight": "bold", "foregroundHex": "#FFFFFF", "alignment": "center",
                        "lineSpacing": 0, "letterSpacing": 0})") +
                                                  "}"))},
        FailureCase{"text without letter spacing",
                    canvasWithLayer(layerWithKind(R"({"kind": "text", "payload": {"content": "Hi",
                        "fontFamily": "Inter", "fontSize": 40, "fontWeight": "bold", "foregroundHex": "#FFFFFF",
                        "alignment": "center", "lineSpacing": 0}})"))},
        FailureCase{"unknown canvas kind though the key is optional",
                    R"({"kind": "watch", "background": {"kind": "solid", "hex": "#000000"}, "layers": []})"},
        FailureCase{"null required key", R"({"background": null, "layers": []})"},
        FailureCase{"string where a number belongs", canvasWithLayer(std::string(R"({"id": ")") + kLayerId +
                                                                     R"(", "name": "L", "kind": {"kind":
                        "image", "payload": {"contentMode": "fit", "cornerRadius": 0}}, "x": "1", "y": 2,
                        "width": 3, "height": 4})")},
        FailureCase{"id that is no UUID",
                    canvasWithLayer(R"({"id": "layer-1", "name": "L", "kind": {"kind": "image", "payload":
                        {"contentMode": "fit", "cornerRadius": 0}}, "x": 1, "y": 2, "width": 3, "height": 4})")},
        FailureCase{"unknown device colour",
                    canvasWithLayer(layerWithKind(R"({"kind": "iPadFrame", "payload": {"deviceColor": "red",
                        "hasFrontCamera": true, "shadowOpacity": 0.5}})"))},
        FailureCase{"picture that is no file URL",
                    canvasWithBackground(R"({"kind": "image", "url": "https://example.com/a.png"})")}));

TEST(CanvasCodingTest, OptionalKeysDefaultAndAreWrittenBack) {
    const auto state = CanvasState::decoded(canvasWithLayer(
        layerWithKind(R"({"kind": "image", "payload": {"contentMode": "fill", "cornerRadius": 12}})")));
    // The canvas object names its kind, but the kind defaults when it is left out.
    EXPECT_EQ(CanvasState::decoded(canvasWithBackground(R"({"kind": "solid", "hex": "#000000"})")).kind,
              CanvasKind::iPhone69);
    // Has to stop the test on failure, because front() on an empty vector is undefined.
    ASSERT_EQ(state.layers.size(), 1u);
    const CanvasLayer& layer = state.layers.front();
    EXPECT_EQ(layer.rotation, 0);
    EXPECT_EQ(layer.opacity, 1);
    EXPECT_TRUE(layer.visible);
    EXPECT_FALSE(layer.locked);
    EXPECT_FALSE(layer.aspectLocked);
    // Checks that the keys are written even though each holds its default, so a written layer does
    // not depend on the reader's defaults.
    const JSON written = toJSON(layer);
    for (const char* key : {"rotation", "opacity", "visible", "locked", "aspectLocked"})
        EXPECT_TRUE(written.contains(key)) << key;
}

TEST(CanvasCodingTest, AbsentPicturesAndOtherCasesKeysAreNotWritten) {
    const auto image = CanvasState::decoded(canvasWithBackground(R"({"kind": "image"})"));
    EXPECT_EQ(image.background, CanvasBackground(ImageBackground{}));
    // Compares the whole object, so an extra "url" key, even one holding null, would fail here.
    EXPECT_EQ(toJSON(image.background), JSON({{"kind", "image"}}));

    // topHex belongs to the gradient kind. Reading accepts the stray key, and it is gone once the
    // solid background is written again.
    const auto solid = CanvasState::decoded(canvasWithBackground(R"({"kind": "solid", "hex": "#112233",
        "topHex": "#FFFFFF"})"));
    EXPECT_EQ(toJSON(solid.background), JSON({{"kind", "solid"}, {"hex", "#112233"}}));

    EXPECT_EQ(toJSON(ImageSpec{std::nullopt, ImageContentMode::fit, 8}),
              JSON({{"contentMode", "fit"}, {"cornerRadius", 8}}));
}

// Sets the optional fields away from their defaults, for example opacity 0.35 instead of 1 and
// visible false instead of true. A field lost in writing or reading would come back as its default
// and make the round trip fail.
CanvasLayer layer(CanvasLayerKind kind, double rotation) {
    CanvasLayer result;
    result.id = QUuid::createUuid();
    result.name = "Layer \u00B7 \u65E5\u672C";
    result.kind = std::move(kind);
    result.x = -100.25;
    // Very small, so the number is likely to be written with an exponent, which the reader must
    // take as well.
    result.y = 1e-7;
    result.width = 880;
    result.height = 1906.96;
    result.rotation = rotation;
    result.opacity = 0.35;
    result.visible = false;
    result.locked = true;
    result.aspectLocked = true;
    return result;
}

TEST(CanvasCodingTest, ReadingWhatWasWrittenGivesAnEqualDesign) {
    // Covers the three background kinds and the four layer kinds, with values that are easily
    // damaged in text: a line break, a path with a space, an accent and a #, an absent picture,
    // and a rotation of -0.0, which equals 0.
    const std::vector<CanvasState> designs{
        {CanvasKind::macOSWindow, GradientBackground{"#3B2EFF", "#FF3DA0", 145.5}, {}},
        {CanvasKind::iPadPro11,
         ImageBackground{"/tmp/a b/\u00E9t\u00E9#1.png"},
         {layer(TextSpec{"Ship\nfaster", TextFontFamily::newYork, 130, TextFontWeight::ultraLight,
                         "#FFFFFFCC", TextAlignmentSpec::trailing, -12, -0.5},
                -8),
          layer(ImageSpec{"/x/y.heic", ImageContentMode::fill, 24}, 359.9),
          layer(PhoneFrameSpec{"/s/shot.png", DeviceFrameColor::deepPurple, false, 0.55}, 0),
          layer(IPadFrameSpec{std::nullopt, DeviceFrameColor::gold, true, 1}, -0.0)}},
        {CanvasKind::iPadPro13, SolidBackground{""}, {}},
    };
    for (const auto& design : designs)
        EXPECT_EQ(CanvasState::decoded(design.encoded()), design);
}

TEST(CanvasCodingTest, LayersDifferingOnlyInIdOrOrderMakeDifferentDesigns) {
    const CanvasLayer a = layer(ImageSpec{}, 0);
    // Copied rather than made by a second layer() call, so that the new id below is the only
    // difference.
    CanvasLayer b = a;
    b.id = QUuid::createUuid();
    EXPECT_NE(a, b);
    const CanvasState forward{CanvasKind::iPhone69, SolidBackground{"#000000"}, {a, b}};
    const CanvasState backward{CanvasKind::iPhone69, SolidBackground{"#000000"}, {b, a}};
    EXPECT_NE(forward, backward);
}

}  // namespace
}  // namespace vantrel::app
