// Vantrel/Canvas/TextLayerPainter.hpp
//
// Draws a text layer's spec in its box (canvas units): one QTextLayout on the 72-dpi layout device,
// with design metrics and no hinting, so the lines break the same in a scaled preview as in the export.
// Lines wrap at the box's width (at a word boundary, else anywhere); lineSpacing is added between lines
// (negative tightens); letterSpacing is absolute tracking; leading and trailing are left and right. The
// block is centred vertically. Lines whose baseline falls past the box are dropped and the last kept
// line ends in "…" (a descender may reach past the box). An empty text lays out one space.
//
// Thread-safety: any thread.
#pragma once

#include <QPainter>
#include <QSizeF>

#include "Vantrel/Generator/Document/TextSpec.hpp"

namespace vantrel::app {

struct TextLayerPainter {
    static void paint(QPainter& painter, const TextSpec& spec, QSizeF box);
};

}  // namespace vantrel::app
