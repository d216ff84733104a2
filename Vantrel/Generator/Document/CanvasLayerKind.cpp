/*
 * Writes a layer's content as a tag plus a payload and reads it back. The tag decides which spec
 * type the payload is decoded as, so it is read first.
 */
#include "Vantrel/Generator/Document/CanvasLayerKind.hpp"

#include "Vantrel/Generator/Document/RawValues.hpp"

namespace vantrel::app {

namespace {

enum class LayerTag { text, image, phoneFrame, iPadFrame };

constexpr RawValues<LayerTag, 4> kTags{{{
    {LayerTag::text, "text"},
    {LayerTag::image, "image"},
    {LayerTag::phoneFrame, "phoneFrame"},
    {LayerTag::iPadFrame, "iPadFrame"},
}}};

// The variant's alternatives are in the tags' order.
LayerTag tagOf(const CanvasLayerKind& kind) {
    // PhoneFrameSpec is alternative 2 and phoneFrame is tag 2. Reordering one list without the
    // other would write payloads under the wrong name.
    return static_cast<LayerTag>(kind.index());
}

}  // namespace

JSON toJSON(const CanvasLayerKind& kind) {
    return {{"kind", kTags.raw(tagOf(kind))},
            {"payload", std::visit([](const auto& spec) { return toJSON(spec); }, kind)}};
}

CanvasLayerKind readCanvasLayerKind(const JSONReader& reader) {
    const LayerTag tag = kTags.read(reader.required("kind"));
    // Fetched before the switch, so a missing payload fails in the same way for each tag.
    const JSONReader payload = reader.required("payload");
    switch (tag) {
        case LayerTag::text:
            return payload.as<TextSpec>();
        case LayerTag::image:
            return payload.as<ImageSpec>();
        case LayerTag::phoneFrame:
            return payload.as<PhoneFrameSpec>();
        case LayerTag::iPadFrame:
            return payload.as<IPadFrameSpec>();
    }
    reader.fail("unknown layer kind");
}

}  // namespace vantrel::app
