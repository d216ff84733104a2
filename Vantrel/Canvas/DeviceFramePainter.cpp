/*
 * Draws a phone, an iPad or a window frame with a screenshot, or its placeholder, inside. Each
 * entry point takes its measurements from a geometry function and paints from back to front: the
 * shadow, the body, its edge and then what lies on the body. Coordinates are relative to the box,
 * so the painter's origin must already be at its top-left corner. Clips are set between save() and
 * restore() and only narrow the caller's.
 */
#include "Vantrel/Canvas/DeviceFramePainter.hpp"

#include <QPainterPath>

#include "Vantrel/Canvas/CanvasColors.hpp"
#include "Vantrel/Canvas/DropShadow.hpp"
#include "Vantrel/Canvas/ImagePlacement.hpp"
#include "Vantrel/Canvas/Placeholders.hpp"
#include "Vantrel/Generator/Document/DeviceFrameGeometry.hpp"

namespace vantrel::app {

namespace {

QPainterPath roundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A body with its edge stroke of `edgeWidth` centred on the outline; the two cast the shadow.
void paintBody(QPainter& painter, QSizeF box, double radius, const QColor& fill, const QColor& edge,
               double edgeWidth, double shadowOpacity) {
    const QRectF body(QPointF(0, 0), box);
    // Half the stroke lies outside the body, and the shadow has to include it: with an edge of 2,
    // a body of 200 × 400 and radius 30 casts the shadow of one of 202 × 402 and radius 31.
    const double outside = edgeWidth / 2;
    DropShadow::paint(painter, body.adjusted(-outside, -outside, outside, outside), radius + outside,
                      DeviceShadow::blurRadius, DeviceShadow::offsetY, shadowOpacity);
    const QPainterPath outline = roundedRect(body, radius);
    // Filled before the stroke, whose inner half would otherwise be covered.
    painter.fillPath(outline, fill);
    painter.strokePath(outline, QPen(edge, edgeWidth));
}

void paintScreenContent(QPainter& painter, const DeviceFramePainter::Screen& content, const QRectF& area) {
    if (content.screenshot)
        ImagePlacement::paintCovering(painter, *content.screenshot, area, content.copies);
    else
        Placeholders::paintScreenshotPlaceholder(painter, area, content.withHint);
}

void paintScreen(QPainter& painter, const DeviceFramePainter::Screen& content, const QRectF& screen,
                 double radius) {
    // A box too small to leave room for a screen shows the body alone.
    if (screen.isEmpty())
        return;
    painter.save();
    const QPainterPath shape = roundedRect(screen, radius);
    painter.setClipPath(shape, Qt::IntersectClip);
    // A translucent grey under the content, seen where a screenshot has transparent pixels.
    painter.fillPath(shape, CanvasColors::gray(0.12));
    paintScreenContent(painter, content, screen);
    painter.restore();
}

QColor titleBarColor(DeviceFrameColor color) {
    // These two frame colours carry over to the title bar; with the others it is the same light
    // grey, whatever the body's colour.
    if (color == DeviceFrameColor::black || color == DeviceFrameColor::deepPurple)
        return CanvasColors::of(frameColor(color));
    return CanvasColors::of({0.92, 0.92, 0.93, 1});
}

// A phone's or an iPad's body with its white edge and shadow, and its screen.
template <class Spec, class Geometry>
void paintHandheld(QPainter& painter, const Spec& spec, QSizeF box, const Geometry& geometry,
                   const DeviceFramePainter::Screen& content) {
    paintBody(painter, box, geometry.bodyRadius, CanvasColors::of(frameColor(spec.deviceColor)),
              CanvasColors::white(0.1), 2, spec.shadowOpacity);
    // After the body, which fills the whole box and would hide the screen.
    paintScreen(painter, content, geometry.screen, geometry.screenRadius);
}

}  // namespace

void DeviceFramePainter::paintPhone(QPainter& painter, const PhoneFrameSpec& spec, QSizeF box,
                                    const Screen& screen) {
    const PhoneGeometry geometry = phoneGeometry(box, spec.hasDynamicIsland);
    paintHandheld(painter, spec, box, geometry, screen);
    // Painted last, so it lies over the screenshot. A radius of half the height rounds the ends
    // fully: 30 high gives 15.
    if (geometry.island) {
        const double radius = geometry.island->height() / 2;
        painter.fillPath(roundedRect(*geometry.island, radius), Qt::black);
    }
}

void DeviceFramePainter::paintIPad(QPainter& painter, const IPadFrameSpec& spec, QSizeF box,
                                   const Screen& screen) {
    const IPadGeometry geometry = iPadGeometry(box, spec.hasFrontCamera);
    paintHandheld(painter, spec, box, geometry, screen);
    if (geometry.camera) {
        QPainterPath camera;
        camera.addEllipse(*geometry.camera);
        painter.fillPath(camera, Qt::black);
        // A faint ring, 1 wide and centred on the camera's edge, so half of it falls outside the
        // black.
        painter.strokePath(camera, QPen(CanvasColors::white(0.18), 1));
    }
}

void DeviceFramePainter::paintMacWindow(QPainter& painter, const PhoneFrameSpec& spec, QSizeF box,
                                        const Screen& screen) {
    // The geometry depends on the box alone; from the spec a window takes just the colour and the
    // shadow's opacity, so hasDynamicIsland changes nothing here.
    const MacWindowGeometry geometry = macWindowGeometry(box);
    paintBody(painter, box, geometry.cornerRadius, CanvasColors::of(frameColor(spec.deviceColor)),
              CanvasColors::black(0.1), 1, spec.shadowOpacity);
    painter.save();
    // Cuts the title bar, a plain rectangle, and the content to the window's rounded corners. It
    // is set after paintBody(), whose shadow and outer edge lie outside this shape.
    painter.setClipPath(roundedRect(QRectF(QPointF(0, 0), box), geometry.cornerRadius), Qt::IntersectClip);
    painter.fillRect(geometry.titleBar, titleBarColor(spec.deviceColor));
    const QColor buttons[] = {CanvasColors::of({1, 0.37, 0.36, 1}), CanvasColors::of({1, 0.74, 0.27, 1}),
                              CanvasColors::of({0.16, 0.78, 0.30, 1})};
    // Button and colour are paired by index, so the geometry may give at most as many buttons as
    // there are colours, in the order red, yellow, green.
    for (std::size_t i = 0; i < geometry.buttons.size(); ++i) {
        QPainterPath button;
        button.addEllipse(geometry.buttons[i]);
        painter.fillPath(button, buttons[i]);
    }
    if (!geometry.content.isEmpty()) {
        // Intersected with the rounded clip above, so the content stays off the title bar and
        // still follows the round corners.
        painter.setClipRect(geometry.content, Qt::IntersectClip);
        paintScreenContent(painter, screen, geometry.content);
    }
    painter.restore();
}

}  // namespace vantrel::app
