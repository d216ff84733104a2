// Vantrel/Canvas/CanvasRenderer.hpp
//
// The one drawing of a design, shared by the preview and the export: in canvas units (a host that shows
// it smaller scales the painter), the background, every visible layer in order and, above them, the
// outline of the selected layer when it is visible. Everything is cut at the canvas edge.
//
// A layer's content is drawn in its w × h box, at its opacity (the whole layer fades as one, shadows
// included), turned by its rotation about the box centre. A phone frame on a Mac canvas is a Mac
// window. Pictures come from the image cache, each file looked up once per drawing; a missing one
// draws its placeholder. The outline is the accent colour, 4 wide on the box edge,
// mitred, turned with the layer. The editor's preview also draws the hints meant for its user ("Drop a
// screenshot" on an empty device), and lays pictures from ScaledImages' copies at the size it shows
// them; an export does neither.
//
// render() makes an image of the canvas at `scale` (1: the kind's pixel size), premultiplied ARGB in
// sRGB, as an export draws it.
//
// Errors: an export (render(), or paint() for Purpose::exported) throws std::runtime_error with the
// reason when a picture it names is there but does not decode (ImageDecoder::whyUnreadable), or a
// faded layer finds no memory to be drawn on: a PNG is never written without its pictures. The
// preview reports nothing.
//
// Thread-safety: any thread; the fonts must have been registered first.
#pragma once

#include <optional>

#include <QImage>
#include <QPainter>

#include "Vantrel/Canvas/CanvasImageCache.hpp"
#include "Vantrel/Generator/Document/CanvasState.hpp"

namespace vantrel::app {

struct CanvasRenderer {
    enum class Purpose { exported, preview };

    static void paint(QPainter& painter, const CanvasState& state,
                      std::optional<LayerId> selected = std::nullopt,
                      CanvasImageCache& images = CanvasImageCache::shared(),
                      Purpose purpose = Purpose::exported);
    static QImage render(const CanvasState& state, double scale = 1,
                         std::optional<LayerId> selected = std::nullopt,
                         CanvasImageCache& images = CanvasImageCache::shared());
};

}  // namespace vantrel::app
