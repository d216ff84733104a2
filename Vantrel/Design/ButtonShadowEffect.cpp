/*
 * Draws a blurred, tinted copy of the button's rounded rectangle beneath the button itself. On
 * each paint, draw asks for the button's current look; a visible shadow goes to shadowImage, which
 * rasterises the shape into an alpha mask, blurs it and colours it. The result stays in the cache
 * until size, colour or radius changes. The bounding rectangle and the image both take their
 * margin from reach, so the two must keep using the same function or the shadow's rim gets cut
 * off.
 */
#include "Vantrel/Design/ButtonShadowEffect.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "Vantrel/Design/DesignStyle.hpp"

namespace vantrel::app {

namespace {

// Three box blurs of this half-width come close to a Gaussian of the blur radius.
int boxHalfWidth(double radius) {
    // A radius of 8 gives 8 / 2.4 = 3.33, so 3: a box 7 pixels wide. The minimum of 1 keeps a tiny
    // radius from turning the blur off.
    return std::max(1, static_cast<int>(std::lround(radius / 2.4)));
}

// The room around the button that the blurred shadow may reach.
int reach(double radius) {
    // Each of the three rounds spreads the shape by one half-width, and one pixel is spare: 3 * 3
    // + 1 = 10 for a radius of 8.
    return 3 * boxHalfWidth(radius) + 1;
}

// Blurs rows, then columns, with a running sum, so the cost per pixel does not grow with `half`.
// Pixels outside the image count as zero while the divisor stays the full box width, which makes
// the values fade towards the rim.
void boxBlur(std::vector<float>& values, int width, int height, int half) {
    std::vector<float> line;
    const auto pass = [&](int count, int length, auto at) {
        line.resize(static_cast<std::size_t>(length));
        for (int i = 0; i < count; ++i) {
            for (int j = 0; j < length; ++j) {
                // The line is copied first because the results overwrite the values that later
                // sums still have to subtract.
                line[static_cast<std::size_t>(j)] = at(i, j);
            }
            float sum = 0;
            for (int j = -half; j <= half; ++j) {
                sum += (j >= 0 && j < length) ? line[static_cast<std::size_t>(j)] : 0;
            }
            for (int j = 0; j < length; ++j) {
                at(i, j) = sum / static_cast<float>(2 * half + 1);
                // Moves the window on by one: the leftmost value leaves and the next one on the
                // right enters.
                const int out = j - half;
                const int in = j + half + 1;
                sum -= out >= 0 ? line[static_cast<std::size_t>(out)] : 0;
                sum += in < length ? line[static_cast<std::size_t>(in)] : 0;
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(height, width,
             [&](int y, int x) -> float& { return values[static_cast<std::size_t>(y * width + x)]; });
        pass(width, height,
             [&](int x, int y) -> float& { return values[static_cast<std::size_t>(y * width + x)]; });
    }
}

}  // namespace

// The button is also the effect's parent and so owns it; it must not be null, as draw dereferences
// it.
ButtonShadowEffect::ButtonShadowEffect(QPushButton* button) : QGraphicsEffect(button), button_(button) {}

QRectF ButtonShadowEffect::boundingRectFor(const QRectF& sourceRect) const {
    // Always the room of the ship look's shadow, so a change of look never changes the area.
    const ButtonShadow shadow = *ShipButtonStyle().makeBody({}, false).shadow;
    // With radius 8 and offset (0, 3) the area grows by 10 at the left and right, 7 above and 13
    // below.
    const double room = reach(shadow.radius);
    return sourceRect.united(sourceRect.translated(shadow.x, shadow.y).adjusted(-room, -room, room, room));
}

void ButtonShadowEffect::draw(QPainter* painter) {
    const ButtonLook look = buttonLookFor(*button_);
    if (look.shadow && look.shadow->color.opacity > 0) {
        const QImage& shadow = shadowImage(button_->size(), look.shadow->color.qcolor(), look.shadow->radius);
        const double room = reach(look.shadow->radius);
        painter->save();
        // The image already carries the shadow colour's own alpha; this adds the look's opacity,
        // as for a disabled button.
        painter->setOpacity(painter->opacity() * look.opacity);
        painter->drawImage(QPointF(look.shadow->x - room, look.shadow->y - room), shadow);
        painter->restore();
    }
    drawSource(painter);
}

// The returned reference is to the cache and holds only until the next call with other values.
const QImage& ButtonShadowEffect::shadowImage(QSize buttonSize, const QColor& color, double radius) {
    if (buttonSize == cacheSize_ && color == cacheColor_ && radius == cacheRadius_) {
        return cache_;
    }
    const int room = reach(radius);
    const int width = buttonSize.width() + 2 * room;
    const int height = buttonSize.height() + 2 * room;
    QImage mask(width, height, QImage::Format_Alpha8);
    mask.fill(0);
    {
        // The painter lives in its own scope so that it has finished with the mask before the
        // pixels are read.
        QPainter shape(&mask);
        shape.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(room, room, buttonSize.width(), buttonSize.height()),
                            ButtonLook::cornerRadius, ButtonLook::cornerRadius);
        shape.fillPath(path, Qt::black);
    }
    std::vector<float> alpha(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        // Rows are fetched one by one because QImage pads each to a multiple of four bytes.
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            alpha[static_cast<std::size_t>(y * width + x)] = row[x] / 255.0f;
        }
    }
    boxBlur(alpha, width, height, boxHalfWidth(radius));
    cache_ = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(cache_.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int a =
                static_cast<int>(std::lround(alpha[static_cast<std::size_t>(y * width + x)] * color.alpha()));
            // The premultiplied format needs the colour channels scaled by alpha, else the soft
            // rim would come out too bright.
            row[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), std::clamp(a, 0, 255)));
        }
    }
    cacheSize_ = buttonSize;
    cacheColor_ = color;
    cacheRadius_ = radius;
    return cache_;
}

}  // namespace vantrel::app
