/*
 * Finds the layer under a point by walking the list from its end, where the topmost layers are,
 * and stopping at the first visible box that holds the point, edges included.
 */
#include "Vantrel/Generator/Editing/CanvasHitTest.hpp"

namespace vantrel::app {

// The result points into state.layers, so it is valid only while that list stays unchanged.
const CanvasLayer* layerAt(const CanvasState& state, QPointF point) {
    for (auto layer = state.layers.rbegin(); layer != state.layers.rend(); ++layer) {
        if (!layer->visible)
            continue;
        const QRectF box = layer->box();
        if (point.x() >= box.left() && point.x() <= box.right() && point.y() >= box.top() &&
            point.y() <= box.bottom())
            return &*layer;
    }
    return nullptr;
}

}  // namespace vantrel::app
