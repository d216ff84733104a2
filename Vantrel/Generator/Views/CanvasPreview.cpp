// Vantrel/Generator/Views/CanvasPreview.cpp
#include "Vantrel/Generator/Views/CanvasPreview.hpp"

#include <exception>
#include <string>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include "Core/Foundation/Log.hpp"
#include "Vantrel/Canvas/CanvasRenderer.hpp"
#include "Vantrel/Canvas/DropShadow.hpp"
#include "Vantrel/Design/DesignTokens.hpp"

namespace vantrel::app {

namespace {

const Logger& log() {
    static const Logger logger(std::string(kLogSubsystem), "Generator");
    return logger;
}

// In widget units, not scaled with the canvas. The shadow, the clip and the border all use it, so
// their corners coincide.
constexpr double clipRadius = 12;
constexpr double shadowBlur = 18;
constexpr double shadowDrop = 8;
constexpr double shadowOpacity = 0.18;

}  // namespace

// Links mouse gestures to the model and the model back to painting: gestures change the model, its
// signals ask for a repaint, and paintEvent reads the model afresh. The drag itself is not among
// the signals, so it becomes visible through the canvas it changes. Several requests in one turn
// are merged by Qt into one paint.
CanvasPreview::CanvasPreview(SlideEditing& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      gestures_({[this](const LayerId& id) { model_.setSelectedLayerId(id); },
                 [this](const LayerId& id, QSizeF translation) {
                     // A drag already running for this layer is left alone, since beginning it
                     // again would replace the position it started from.
                     const auto& drag = model_.dragInProgress();
                     if (!drag || drag->id != id)
                         model_.beginDrag(id, translation);
                 },
                 [this](QSizeF translation) { model_.updateDrag(translation); },
                 [this] { model_.setDragInProgress(std::nullopt); }}) {
    setObjectName(QStringLiteral("canvasPreview"));
    setMinimumSize(120, 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::ClickFocus);  // a click on the canvas finishes the field being edited
    for (auto signal : {&SlideEditing::sourceCanvasChanged, &SlideEditing::localeVariantsChanged,
                        &SlideEditing::editorModeChanged, &SlideEditing::selectedLayerIdChanged})
        connect(&model_, signal, this, qOverload<>(&QWidget::update));
    // A picture decoded in the background replaces its placeholder.
    connect(&CanvasImageCache::preview(), &CanvasImageCache::imageReady, this, qOverload<>(&QWidget::update),
            Qt::QueuedConnection);
}

// The one source of geometry for both painting and mouse input, so a click lands on what is drawn
// there. The frame is computed for an area starting at 0,0 and then moved inside the margin.
PreviewPlacement CanvasPreview::placement() const {
    const QRectF area = QRectF(rect()).adjusted(PreviewPlacement::margin, PreviewPlacement::margin,
                                                -PreviewPlacement::margin, -PreviewPlacement::margin);
    auto placed = PreviewPlacement::place(area.size(), pixelSize(model_.activeCanvas().kind));
    placed.frame.translate(area.topLeft());
    return placed;
}

void CanvasPreview::paintEvent(QPaintEvent*) {
    const auto placed = placement();
    // A widget with no room left inside its margins gives no usable scale, so nothing is drawn.
    if (placed.scale <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    DropShadow::paint(painter, placed.frame, clipRadius, shadowBlur, shadowDrop, shadowOpacity);
    QPainterPath clip;
    clip.addRoundedRect(placed.frame, clipRadius, clipRadius);
    // The canvas is drawn apart under its plain rectangular clip, where pictures are laid one to one,
    // then laid in the rounded frame at once.
    const QRect area = placed.frame.toAlignedRect();
    // The image covers the whole-pixel rectangle around the frame. A frame from x 10.4 with width
    // 200.5 ends at 210.9, so the area runs from 10 to 211, 201 wide; at a ratio of 1.5 that is
    // 301.5, rounded up to 302 pixels. The translation below puts the missing 0.4 back.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(qCeil(area.width() * ratio), qCeil(area.height() * ratio));
    // The buffer is kept between paints and made anew only when its pixel size changes, so it must
    // be cleared each time.
    if (canvas_.size() != pixels)
        canvas_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    canvas_.setDevicePixelRatio(ratio);
    canvas_.fill(Qt::transparent);
    try {
        // Lives inside the try so that it has let go of the image before the fill in the handler
        // or the drawing below uses it.
        QPainter apart(&canvas_);
        apart.translate(placed.frame.topLeft() - area.topLeft());
        apart.scale(placed.scale, placed.scale);
        CanvasRenderer::paint(apart, model_.activeCanvas(), model_.selectedLayerId(),
                              CanvasImageCache::preview(), CanvasRenderer::Purpose::preview);
    } catch (const std::exception& error) {
        // A drawing that fails (out of memory, say) leaves the frame empty; the editor keeps running.
        log().error(std::string("Could not draw the preview: ") + error.what());
        canvas_.fill(paletteFor(*this).panel.qcolor());
    }
    // The clip is undone before the border is drawn; under it, the outer half of the line would be
    // cut away.
    painter.save();
    painter.setClipPath(clip);
    painter.drawImage(area.topLeft(), canvas_);
    painter.restore();
    painter.setPen(QPen(paletteFor(*this).borderStrong.withOpacity(0.6).qcolor(), 1));
    painter.drawPath(clip);
}

void CanvasPreview::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // The position is handed over in canvas units, with the scale beside it for whatever must be
    // measured on screen.
    gestures_.press(model_.activeCanvas(), toCanvas(event->position()), placement().scale);
}

void CanvasPreview::mouseMoveEvent(QMouseEvent* event) {
    // Looks at the buttons held down, because a move event carries no button of its own.
    if (event->buttons() & Qt::LeftButton)
        gestures_.move(toCanvas(event->position()));
}

void CanvasPreview::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        gestures_.release();
}

QPointF CanvasPreview::toCanvas(QPointF point) const {
    return placement().toCanvas(point);
}

}  // namespace vantrel::app
