/*
 * Shows an icon asked for at the view's size in pixels, or draws a placeholder. A new address, a
 * resize and each paint lead to requestImage(), which turns to the source only when the size
 * differs from the one last asked for. A counter numbers the requests, so only the answer to the
 * latest may set the image.
 */
#include "Vantrel/Design/AppIconView.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "Vantrel/Design/AppIconSource.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Symbols.hpp"

namespace vantrel::app {

AppIconView::AppIconView(const QString& urlString, double cornerRadius, AppIconSource& source,
                         QWidget* parent)
    : QWidget(parent), urlString_(urlString), cornerRadius_(cornerRadius), source_(source) {
    load();
}

void AppIconView::setURLString(const QString& urlString) {
    if (urlString == urlString_)
        return;
    urlString_ = urlString;
    load();
}

void AppIconView::setPlaceholder(Placeholder placeholder) {
    placeholder_ = placeholder;
    update();
}

// Clearing the requested size makes the next requestImage() ask even at an unchanged size. Raising
// the counter here already drops answers for the old address, before the new request goes out.
void AppIconView::load() {
    image_ = QImage();
    requested_ = QSize();
    ++request_;
    // If a resize or paint has asked by the time this queued call runs, it finds the size
    // unchanged and does nothing.
    QMetaObject::invokeMethod(this, &AppIconView::requestImage, Qt::QueuedConnection);
    update();
}

// A 32 by 32 view at a pixel ratio of 1.5 wants 48 by 48 pixels.
QSize AppIconView::pixelSize() const {
    return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

void AppIconView::requestImage() {
    const QSize pixels = pixelSize();
    // A view without area asks for nothing; the resize that gives it one comes back here.
    if (pixels.isEmpty() || pixels == requested_)
        return;
    // The size and number are set before the call because the source may deliver during it.
    requested_ = pixels;
    const quint64 request = ++request_;
    source_.request(urlString_, pixels, this, [this, request](const QImage& image) {
        if (request != request_)
            return;  // a newer address or size
        // After a mere resize the former image stays on show, rescaled, until this replaces it; a
        // null answer brings the placeholder back.
        image_ = image;
        update();
    });
}

void AppIconView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    requestImage();
}

void AppIconView::paintEvent(QPaintEvent*) {
    requestImage();  // unchanged unless the view moved to a screen of another pixel ratio
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    QPainterPath clip;
    clip.addRoundedRect(box, cornerRadius_, cornerRadius_);
    painter.setClipPath(clip);
    const auto& colors = paletteFor(*this);
    if (!image_.isNull()) {
        // Fill the box, keeping the aspect ratio; what lies beyond it is cut off.
        const QSizeF scaled = QSizeF(image_.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        // A 64 by 32 image in a 32 by 32 box keeps its size and starts at x = -16, so the clip
        // cuts 16 off each side.
        const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image_);
    } else if (placeholder_ == Placeholder::plain) {
        QColor grey(Qt::gray);
        grey.setAlphaF(0.2f);
        painter.fillRect(box, grey);
        // A 20-unit view gets a 12-unit symbol; from about 34 units on it stays at 20.
        const double side = std::min(20.0, std::min(box.width(), box.height()) * 0.6);
        const QRectF symbol(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
        paintSymbol(painter, symbol, "app.badge", colors.textFaint.qcolor());
    } else {
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, colors.ship.withOpacity(0.5).qcolor());
        gradient.setColorAt(1, colors.ship.withOpacity(0.2).qcolor());
        painter.fillRect(box, gradient);
        const double side = std::min(18.0, std::min(box.width(), box.height()) * 0.7);
        const QRectF symbol(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
        QColor white(Qt::white);
        white.setAlphaF(0.85f);
        paintSymbol(painter, symbol, "app.fill", white);
    }
    painter.setClipping(false);
    QColor outline = colors.border.qcolor();
    // Multiplying keeps the transparency the border colour already has.
    outline.setAlphaF(outline.alphaF() * 0.6f);
    painter.setPen(QPen(outline, 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(0.25, 0.25, -0.25, -0.25), cornerRadius_, cornerRadius_);
}

}  // namespace vantrel::app
