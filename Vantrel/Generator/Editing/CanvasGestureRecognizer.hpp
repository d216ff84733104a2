// Vantrel/Generator/Editing/CanvasGestureRecognizer.hpp
//
// Taps and drags on the layers of an interactive canvas. A press picks the layer under the pointer
// (CanvasHitTest); a locked layer, or none, takes the whole gesture and reports nothing. Once the
// pointer has moved 6 screen pixels from the press (the host gives its screen pixels per canvas unit),
// the gesture is a drag: every move then calls onDragBegin with the layer's id and the translation and
// then onDragChange with the same translation (canvas units, y downwards); the release calls onDragEnd
// once. A release before that is a tap: onSelect with the layer's id. Callbacks not set are skipped.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <optional>

#include <QPointF>
#include <QSizeF>

#include "Vantrel/Generator/Document/CanvasState.hpp"

namespace vantrel::app {

class CanvasGestureRecognizer {
public:
    struct Callbacks {
        std::function<void(const LayerId&)> onSelect;
        std::function<void(const LayerId&, QSizeF)> onDragBegin;
        std::function<void(QSizeF)> onDragChange;
        std::function<void()> onDragEnd;
    };

    static constexpr double minimumDragDistance = 6;  // screen pixels

    explicit CanvasGestureRecognizer(Callbacks callbacks) : callbacks_(std::move(callbacks)) {}

    void press(const CanvasState& state, QPointF canvasPoint, double screenScale);
    void move(QPointF canvasPoint);
    void release();

private:
    Callbacks callbacks_;
    std::optional<LayerId> target_;
    QPointF pressedAt_;
    double screenScale_ = 1;
    bool dragging_ = false;
};

}  // namespace vantrel::app
