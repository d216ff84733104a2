// Vantrel/Generator/Views/CanvasPreview.hpp
//
// The live preview of a slide's active canvas: drawn by the renderer at the placement's scale inside
// a rounded clip with a soft shadow, centred, with 12 px around it. Presses, moves and releases pass
// through the inverse of the placement into the gesture recognizer, so a tap selects and a drag moves
// the layer in canvas units; each step only repaints. The shadow's blur is cached by DropShadow and
// the pictures, at preview size, by the preview's image cache, which decodes them off the GUI thread:
// a layer shows its placeholder until its picture is ready, then the preview repaints.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QImage>
#include <QWidget>

#include "Vantrel/Generator/Editing/CanvasGestureRecognizer.hpp"
#include "Vantrel/Generator/Editing/PreviewPlacement.hpp"
#include "Vantrel/Generator/SlideEditing.hpp"

namespace vantrel::app {

class CanvasPreview : public QWidget {
    Q_OBJECT
public:
    explicit CanvasPreview(SlideEditing& model, QWidget* parent = nullptr);
    PreviewPlacement placement() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointF toCanvas(QPointF point) const;

    SlideEditing& model_;
    CanvasGestureRecognizer gestures_;
    QImage canvas_;  // the surface the canvas is drawn on, kept while the preview's size stays
};

}  // namespace vantrel::app
