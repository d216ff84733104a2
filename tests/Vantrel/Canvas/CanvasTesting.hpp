// tests/Vantrel/Canvas/CanvasTesting.hpp
//
// Helpers of the renderer's tests: designs of one layer, the folders the test build names, pixels, and
// the comparison with a committed golden image.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QColor>
#include <QImage>

#include "Vantrel/Generator/Document/CanvasState.hpp"

namespace vantrel::app::testing {

inline std::filesystem::path environmentFolder(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::filesystem::path(value) : std::filesystem::path();
}

// The resources the build laid beside the program: its fonts and illustrations.
inline std::filesystem::path resourcesFolder() {
    return VANTREL_TEST_RESOURCES_DIR;
}

inline CanvasLayer layerOf(CanvasLayerKind kind, QRectF box, double rotation = 0) {
    CanvasLayer layer;
    layer.id = QUuid::createUuid();
    layer.name = "Layer";
    layer.kind = std::move(kind);
    layer.x = box.x();
    layer.y = box.y();
    layer.width = box.width();
    layer.height = box.height();
    layer.rotation = rotation;
    return layer;
}

inline CanvasState canvasOf(CanvasKind kind, CanvasBackground background,
                            std::vector<CanvasLayer> layers = {}) {
    return {kind, std::move(background), std::move(layers)};
}

// The largest difference of one channel between two colours.
inline int channelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

// Compares `actual` with goldens/<name>.png: at most 0.5 % of the pixels may differ by more than 8 in a
// channel. A failure leaves <name>.actual.png and <name>.diff.png in the failures folder;
// VANTREL_UPDATE_GOLDENS=1 writes the golden instead. Returns the failure's text, empty on success.
std::string compareWithGolden(const QImage& actual, const std::string& name);

}  // namespace vantrel::app::testing
