// Vantrel/Generator/Editing/CanvasHitTest.hpp
//
// Which layer a point of the canvas (canvas units) falls on: the topmost visible layer whose unrotated
// box holds the point, transparent parts and locked layers included (a locked layer answers nothing
// but still covers what lies beneath it). Rotation does not turn the box that is hit.
//
// Thread-safety: pure functions over values.
#pragma once

#include <optional>

#include <QPointF>

#include "Vantrel/Generator/Document/CanvasState.hpp"

namespace vantrel::app {

const CanvasLayer* layerAt(const CanvasState& state, QPointF point);

}  // namespace vantrel::app
