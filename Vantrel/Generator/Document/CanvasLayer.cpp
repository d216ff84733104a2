/*
 * Converts one layer to and from JSON, with a strict check of its id. Content is delegated to the
 * layer kind's own functions.
 */
#include "Vantrel/Generator/Document/CanvasLayer.hpp"

namespace vantrel::app {

namespace {

constexpr std::size_t kUUIDLength = 36;

LayerId readLayerId(const JSONReader& reader) {
    const std::string text = reader.string();
    const QUuid id = QUuid::fromString(QString::fromStdString(text));
    // fromString gives the null id both for malformed text and for the real all-zero UUID, so the
    // text itself tells them apart. The length check turns away the braced form, which Qt would
    // parse but which has 38 characters.
    const bool nilUUID = text == "00000000-0000-0000-0000-000000000000";
    if (text.size() != kUUIDLength || (id.isNull() && !nilUUID))
        reader.fail("data corrupted: not a UUID");
    return id;
}

}  // namespace

JSON toJSON(const CanvasLayer& layer) {
    return {
        {"id", layer.id.toString(QUuid::WithoutBraces).toUpper().toStdString()},
        {"name", layer.name},
        {"kind", toJSON(layer.kind)},
        {"x", layer.x},
        {"y", layer.y},
        {"width", layer.width},
        {"height", layer.height},
        {"rotation", layer.rotation},
        {"opacity", layer.opacity},
        {"visible", layer.visible},
        {"locked", layer.locked},
        {"aspectLocked", layer.aspectLocked},
    };
}

void from_json(const JSONReader& reader, CanvasLayer& layer) {
    // Fields are assigned as they are read, so a failure part way leaves the layer partly
    // overwritten.
    layer.id = readLayerId(reader.required("id"));
    layer.name = reader.get<std::string>("name");
    layer.kind = readCanvasLayerKind(reader.required("kind"));
    layer.x = reader.get<double>("x");
    layer.y = reader.get<double>("y");
    layer.width = reader.get<double>("width");
    layer.height = reader.get<double>("height");
    // These fallbacks repeat the member defaults of CanvasLayer and should change together with
    // them. They are assigned explicitly, so a layer that already held other values is reset too.
    layer.rotation = reader.getOptional<double>("rotation").value_or(0);
    layer.opacity = reader.getOptional<double>("opacity").value_or(1);
    layer.visible = reader.getOptional<bool>("visible").value_or(true);
    layer.locked = reader.getOptional<bool>("locked").value_or(false);
    layer.aspectLocked = reader.getOptional<bool>("aspectLocked").value_or(false);
}

}  // namespace vantrel::app
