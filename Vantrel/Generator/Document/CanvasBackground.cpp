/*
 * Converts a background to and from its flat JSON object. Writing visits the variant and lets
 * Writer build the object for the case held; reading looks up "kind" first and then asks only for
 * that case's keys.
 */
#include "Vantrel/Generator/Document/CanvasBackground.hpp"

#include "Vantrel/Generator/Document/RawValues.hpp"

namespace vantrel::app {

namespace {

enum class BackgroundTag { solid, gradient, image };

constexpr RawValues<BackgroundTag, 3> kTags{{{
    {BackgroundTag::solid, "solid"},
    {BackgroundTag::gradient, "gradient"},
    {BackgroundTag::image, "image"},
}}};

// One overload per alternative: std::visit does not compile if a case has none. The "kind" texts
// are spelled out here as well as in kTags, and the two must stay equal or a written background
// could not be read back.
struct Writer {
    JSON operator()(const SolidBackground& solid) const { return {{"kind", "solid"}, {"hex", solid.hex}}; }
    JSON operator()(const GradientBackground& gradient) const {
        return {{"kind", "gradient"},
                {"topHex", gradient.topHex},
                {"bottomHex", gradient.bottomHex},
                {"angleDegrees", gradient.angleDegrees}};
    }
    JSON operator()(const ImageBackground& image) const {
        JSON object{{"kind", "image"}};
        putFileURL(object, "url", image.url);
        return object;
    }
};

}  // namespace

JSON toJSON(const CanvasBackground& background) {
    return std::visit(Writer{}, background);
}

CanvasBackground readCanvasBackground(const JSONReader& reader) {
    switch (kTags.read(reader.required("kind"))) {
        case BackgroundTag::solid:
            return SolidBackground{reader.get<std::string>("hex")};
        case BackgroundTag::gradient:
            return GradientBackground{reader.get<std::string>("topHex"), reader.get<std::string>("bottomHex"),
                                      reader.get<double>("angleDegrees")};
        case BackgroundTag::image:
            return ImageBackground{readOptionalFileURL(reader, "url")};
    }
    // Each tag returns above, so this is reached only by a value outside the enumeration; fail()
    // must not return, as no result follows it.
    reader.fail("unknown background");
}

}  // namespace vantrel::app
