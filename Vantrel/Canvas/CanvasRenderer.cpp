/*
 * Draws a whole design onto a given painter, or onto an image made for it. paint() sets the hints
 * and the clip, then has a Painting draw the background, the layers in list order and the outline
 * last. Pictures reach it through a DrawingPictures that lives for one drawing and, in an export,
 * turns a picture's problem into an exception. Layer content is drawn with the origin at the
 * corner of its box, so the same code serves direct drawing and the separate image of a
 * translucent layer.
 */
#include "Vantrel/Canvas/CanvasRenderer.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <QColorSpace>
#include <QLinearGradient>
#include <QPainterPath>

#include "Vantrel/Canvas/CanvasColors.hpp"
#include "Vantrel/Canvas/DeviceFramePainter.hpp"
#include "Vantrel/Canvas/ImagePlacement.hpp"
#include "Vantrel/Canvas/Placeholders.hpp"
#include "Vantrel/Canvas/TextLayerPainter.hpp"
#include "Vantrel/Generator/Document/DeviceFrameGeometry.hpp"

namespace vantrel::app {

namespace {

constexpr double kPi = 3.14159265358979323846;

QRectF canvasRect(const CanvasState& state) {
    return {QPointF(0, 0), QSizeF(pixelSize(state.kind))};
}

QPainterPath roundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The pictures of one drawing: each file is looked up in the cache once, whatever the cache evicts
// while the drawing goes on, and however many layers show it. An export of a picture that is there but
// gives none fails with the reason; the preview shows the placeholder.
class DrawingPictures {
public:
    DrawingPictures(CanvasImageCache& cache, CanvasRenderer::Purpose purpose)
        : cache_(cache), purpose_(purpose) {}

    // A file that gave nothing is remembered too, so a background decode that ends during the
    // drawing cannot make two layers of the same file differ. Paths are compared as written: two
    // spellings of one file count as two.
    std::optional<QImage> image(const std::optional<FileURL>& file) {
        if (!file)
            return std::nullopt;
        // A design holds a few pictures: a walk over them beats a tree.
        for (const auto& [path, image] : seen_)
            if (path == file->native())
                return image;
        auto found = cache_.lookup(*file);
        if (found.problem && purpose_ == CanvasRenderer::Purpose::exported)
            throw std::runtime_error(*found.problem);
        seen_.emplace_back(file->native(), std::move(found.image));
        return seen_.back().second;
    }

private:
    CanvasImageCache& cache_;
    CanvasRenderer::Purpose purpose_;
    std::vector<std::pair<std::string, std::optional<QImage>>> seen_;
};

class Painting {
public:
    Painting(QPainter& painter, const CanvasState& state, DrawingPictures& images,
             CanvasRenderer::Purpose purpose)
        : painter_(painter), state_(state), images_(images), purpose_(purpose), canvas_(canvasRect(state)) {}

    void background() {
        // The overload is chosen by the kind of background held, so a new kind does not compile
        // until it has a paintBackground of its own.
        std::visit([this](const auto& background) { paintBackground(background); }, state_.background);
    }

    void layer(const CanvasLayer& layer) {
        // A layer skipped here looks up no picture, so an unreadable one in a hidden layer does
        // not fail an export.
        if (!layer.visible || layer.opacity <= 0)
            return;
        painter_.save();
        placeAt(layer);
        // Full opacity is drawn straight onto the canvas, which spares the separate image; a value
        // above 1 counts as 1.
        if (layer.opacity >= 1)
            content(layer);
        else
            fadedContent(layer);
        painter_.restore();
    }

    void outline(const std::optional<LayerId>& selected) {
        // An id that matches no layer draws nothing. Opacity is not asked, so a selected layer at
        // opacity 0 still shows its outline.
        const CanvasLayer* layer = selected ? state_.layer(*selected) : nullptr;
        if (!layer || !layer->visible)
            return;
        painter_.save();
        placeAt(*layer);
        // The stroke is centred on the box edge, 2 units inside and 2 outside; at the canvas edge
        // the clip takes the outer half.
        QPen pen(CanvasColors::accent(), 4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter_.setPen(pen);
        painter_.setBrush(Qt::NoBrush);
        painter_.drawRect(QRectF(0, 0, layer->width, layer->height));
        painter_.restore();
    }

private:
    void paintBackground(const SolidBackground& solid) {
        painter_.fillRect(canvas_, CanvasColors::ofHex(solid.hex));
    }

    void paintBackground(const GradientBackground& gradient) {
        // The line runs through the canvas centre, scaled by width and height. At 0° it goes from
        // (0, h/2) to (w, h/2), left to right; at 90° from (w/2, 0) to (w/2, h), top to bottom. At
        // 45° it goes from about 0.15 to 0.85 of both sides, and the corners beyond keep the end
        // colours.
        const double angle = gradient.angleDegrees * kPi / 180;
        const double dx = std::cos(angle) / 2;
        const double dy = std::sin(angle) / 2;
        const double w = canvas_.width();
        const double h = canvas_.height();
        QLinearGradient fill(QPointF((0.5 - dx) * w, (0.5 - dy) * h),
                             QPointF((0.5 + dx) * w, (0.5 + dy) * h));
        fill.setColorAt(0, CanvasColors::ofHex(gradient.topHex));
        fill.setColorAt(1, CanvasColors::ofHex(gradient.bottomHex));
        painter_.fillRect(canvas_, fill);
    }

    void paintBackground(const ImageBackground& background) {
        const auto image = images_.image(background.url);
        // Without a picture the canvas gets the mid grey at an opacity of 0.2, so what lies below
        // shows through.
        if (image)
            ImagePlacement::paintCovering(painter_, *image, canvas_, copies());
        else
            painter_.fillRect(canvas_, CanvasColors::gray(0.2));
    }

    // Moves the painter's origin to the layer's unrotated top-left corner, turned about its centre.
    void placeAt(const CanvasLayer& layer) {
        // The steps act on a point in reverse order: centre to origin, turn, then move into place.
        // A box of 200 × 100 at (100, 50) has its centre at (200, 100); unturned, its corner lands
        // on (100, 50), and turned by 90° on (250, 0).
        painter_.translate(layer.x + layer.width / 2, layer.y + layer.height / 2);
        painter_.rotate(layer.rotation);
        painter_.translate(-layer.width / 2, -layer.height / 2);
    }

    // Draws in the box's own coordinates and leaves out the layer's opacity, which is what lets
    // fadedContent() call it on another painter.
    void content(const CanvasLayer& layer) {
        const QSizeF box(layer.width, layer.height);
        if (const auto* text = std::get_if<TextSpec>(&layer.kind))
            TextLayerPainter::paint(painter_, *text, box);
        else if (const auto* image = std::get_if<ImageSpec>(&layer.kind))
            paintImage(*image, box);
        else if (const auto* phone = std::get_if<PhoneFrameSpec>(&layer.kind))
            state_.kind == CanvasKind::macOSWindow
                ? DeviceFramePainter::paintMacWindow(painter_, *phone, box, screen(phone->screenshotURL))
                : DeviceFramePainter::paintPhone(painter_, *phone, box, screen(phone->screenshotURL));
        else if (const auto* iPad = std::get_if<IPadFrameSpec>(&layer.kind))
            DeviceFramePainter::paintIPad(painter_, *iPad, box, screen(iPad->screenshotURL));
    }

    DeviceFramePainter::Screen screen(const std::optional<FileURL>& screenshot) {
        return {images_.image(screenshot), purpose_ == CanvasRenderer::Purpose::preview, copies()};
    }

    // The preview lays pictures from copies at the size it shows them; an export draws them whole.
    ScaledImages* copies() const {
        return purpose_ == CanvasRenderer::Purpose::preview ? &ScaledImages::preview() : nullptr;
    }

    void paintImage(const ImageSpec& spec, QSizeF size) {
        const QRectF box(QPointF(0, 0), size);
        const auto image = images_.image(spec.url);
        painter_.save();
        if (!image) {
            painter_.setClipPath(roundedRect(box, spec.cornerRadius), Qt::IntersectClip);
            Placeholders::paintImagePlaceholder(painter_, box);
        } else if (spec.contentMode == ImageContentMode::fit) {
            // Fit passes the same rectangle twice, so the corner radius goes with the picture's
            // own area; otherwise the covering rectangle is passed with the box, and the radius
            // goes with the box.
            const QRectF fitted = ImagePlacement::fitting(image->size(), box);
            ImagePlacement::draw(painter_, *image, fitted, fitted, spec.cornerRadius, copies());
        } else {
            ImagePlacement::draw(painter_, *image, ImagePlacement::covering(image->size(), box), box,
                                 spec.cornerRadius, copies());
        }
        painter_.restore();
    }

    // The layer drawn apart and laid on the canvas at its opacity, so overlapping parts of it (a body
    // over its own shadow) fade as one.
    void fadedContent(const CanvasLayer& layer) {
        // Room for what is drawn outside the box, such as a shadow; anything further out is cut.
        // For a layer of 400 × 800 the second term gives 200, so the area is at least 800 × 1200.
        const double margin = std::max(3 * DeviceShadow::blurRadius / 2 + DeviceShadow::offsetY,
                                       0.25 * std::max(layer.width, layer.height));
        const QRectF local(-margin, -margin, layer.width + 2 * margin, layer.height + 2 * margin);
        const QTransform toDevice = painter_.deviceTransform();
        // The bounds of the turned and scaled area in device pixels, cut to the device, so a
        // greatly enlarged layer needs no image larger than that. A layer wholly outside ends
        // here.
        const QRect deviceArea =
            toDevice.mapRect(local).toAlignedRect() &
            QRect(QPoint(0, 0), QSize(painter_.device()->width(), painter_.device()->height()));
        if (deviceArea.isEmpty())
            return;
        QImage faded(deviceArea.size(), QImage::Format_ARGB32_Premultiplied);
        if (faded.isNull()) {
            if (purpose_ == CanvasRenderer::Purpose::exported)
                throw std::runtime_error("There is not enough memory to draw the layer \u201C" + layer.name +
                                         "\u201D.");
            return;
        }
        faded.fill(Qt::transparent);
        {
            // In a scope of its own, so this painter has finished with the image before it is
            // drawn below.
            QPainter apart(&faded);
            apart.setRenderHints(painter_.renderHints());
            // The shift comes after the device transform: an area whose corner is at pixel (300,
            // 120) starts at (0, 0) of the image. The content is thus drawn at its final
            // resolution and turn, and is not resampled when laid down.
            apart.setTransform(toDevice * QTransform::fromTranslate(-deviceArea.x(), -deviceArea.y()));
            // Calls content(), not layer(), which would place and fade the layer a second time. It
            // shares images_, so the pictures are still looked up once.
            Painting inner(apart, state_, images_, purpose_);
            inner.content(layer);
        }
        // Laid at its device pixels: a reset transform keeps the device's pixel ratio.
        const double ratio = painter_.device()->devicePixelRatioF();
        // With a ratio of 2, pixel (300, 120) is drawn at (150, 60), and the image takes half its
        // pixel size in painter units.
        faded.setDevicePixelRatio(ratio);
        painter_.resetTransform();
        // Multiplied into the opacity the painter already has: 0.5 on a painter at 0.5 gives 0.25.
        // The restore() in layer() brings back this and the transform.
        painter_.setOpacity(painter_.opacity() * layer.opacity);
        painter_.drawImage(QPointF(deviceArea.topLeft()) / ratio, faded);
    }

    QPainter& painter_;
    const CanvasState& state_;
    DrawingPictures& images_;
    CanvasRenderer::Purpose purpose_;
    QRectF canvas_;
};

}  // namespace

void CanvasRenderer::paint(QPainter& painter, const CanvasState& state, std::optional<LayerId> selected,
                           CanvasImageCache& images, Purpose purpose) {
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    // Intersected, so a narrower clip set by the host stays in force.
    painter.setClipRect(canvasRect(state), Qt::IntersectClip);
    DrawingPictures pictures(images, purpose);
    Painting painting(painter, state, pictures, purpose);
    painting.background();
    for (const auto& layer : state.layers)
        painting.layer(layer);
    painting.outline(selected);
    painter.restore();
}

QImage CanvasRenderer::render(const CanvasState& state, double scale, std::optional<LayerId> selected,
                              CanvasImageCache& images) {
    const QSize size = pixelSize(state.kind);
    // Each side is rounded to the nearest pixel: 1001 units at a scale of 0.5 are 500.5, so 501
    // pixels.
    QImage image(static_cast<int>(std::lround(size.width() * scale)),
                 static_cast<int>(std::lround(size.height() * scale)), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw std::runtime_error("There is not enough memory to draw the design.");
    image.setColorSpace(QColorSpace::SRgb);
    // A new QImage holds undefined pixels, which a translucent background would let through.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(scale, scale);
    paint(painter, state, selected, images);
    return image;
}

}  // namespace vantrel::app
