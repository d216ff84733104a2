// Vantrel/Generator/Editing/SlideLayers.hpp
//
// The layers the editor adds and the list changes it makes, as pure functions over a design: a new
// text layer and a new image layer, both centred on the canvas, the image layer sized from its
// picture's pixel size (a quarter of the canvas's longer side on its longer side; a square of that
// when the picture cannot be read), a duplicate beside its original, and a move within the painting
// order clamped to the list's ends.
//
// Thread-safety: pure functions over values.
#pragma once

#include <optional>
#include <string>

#include <QSize>
#include <QSizeF>

#include "Vantrel/Generator/Document/CanvasState.hpp"
#include "Vantrel/Generator/Document/FileURL.hpp"

namespace vantrel::app::SlideLayers {

CanvasLayer newTextLayer(CanvasKind kind);
QSizeF imageLayerSize(const std::optional<QSize>& imageSize, double canvasWidth, double canvasHeight);
CanvasLayer newImageLayer(const FileURL& url, const std::optional<std::string>& name,
                          const std::optional<QSize>& imageSize, CanvasKind kind);
// A fresh id, the name + " copy", the box moved by 60 both ways, the aspect lock off.
CanvasLayer duplicated(const CanvasLayer& layer);
// Moves the layer with `id` by `step` places, clamped; false when nothing moved.
bool move(CanvasState& canvas, const LayerId& id, int step);

}  // namespace vantrel::app::SlideLayers
