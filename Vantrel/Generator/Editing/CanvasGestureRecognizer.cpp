/*
 * Turns press, move and release into selection and drag callbacks. press() fixes the target layer,
 * the starting point and the scale; move() and release() act only while a target is set, and
 * release() clears it, so stray moves between gestures report nothing.
 */
#include "Vantrel/Generator/Editing/CanvasGestureRecognizer.hpp"

#include <cmath>

#include "Vantrel/Generator/Editing/CanvasHitTest.hpp"

namespace vantrel::app {

void CanvasGestureRecognizer::press(const CanvasState& state, QPointF canvasPoint, double screenScale) {
    const CanvasLayer* layer = layerAt(state, canvasPoint);
    target_.reset();
    if (layer && !layer->locked)
        target_ = layer->id;
    pressedAt_ = canvasPoint;
    screenScale_ = screenScale;
    dragging_ = false;
}

void CanvasGestureRecognizer::move(QPointF canvasPoint) {
    if (!target_)
        return;
    // Measured from the press rather than from the last move, so each callback carries the whole
    // distance so far.
    const QPointF moved = canvasPoint - pressedAt_;
    // At a scale of 0.25 the threshold of 6 screen pixels is 24 canvas units. Once dragging_ is
    // set the distance no longer matters, so coming back near the press point does not turn the
    // drag into a tap.
    if (!dragging_ && std::hypot(moved.x(), moved.y()) * screenScale_ < minimumDragDistance)
        return;
    dragging_ = true;
    const QSizeF translation(moved.x(), moved.y());
    if (callbacks_.onDragBegin)
        callbacks_.onDragBegin(*target_, translation);
    if (callbacks_.onDragChange)
        callbacks_.onDragChange(translation);
}

void CanvasGestureRecognizer::release() {
    if (target_) {
        if (dragging_) {
            if (callbacks_.onDragEnd)
                callbacks_.onDragEnd();
        } else if (callbacks_.onSelect) {
            callbacks_.onSelect(*target_);
        }
    }
    target_.reset();
    dragging_ = false;
}

}  // namespace vantrel::app
