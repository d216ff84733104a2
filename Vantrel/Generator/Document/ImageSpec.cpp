/*
 * Writes and reads an image layer's content under matching keys; the picture passes through the
 * optional helpers, so a layer without one stores no "url" at all.
 */
#include "Vantrel/Generator/Document/ImageSpec.hpp"

namespace vantrel::app {

JSON toJSON(const ImageSpec& spec) {
    JSON object{{"contentMode", rawValue(spec.contentMode)}, {"cornerRadius", spec.cornerRadius}};
    putFileURL(object, "url", spec.url);
    return object;
}

void from_json(const JSONReader& reader, ImageSpec& spec) {
    spec.url = readOptionalFileURL(reader, "url");
    spec.contentMode = readImageContentMode(reader.required("contentMode"));
    spec.cornerRadius = reader.get<double>("cornerRadius");
}

}  // namespace vantrel::app
