/*
 * Loads one image on a pool worker, shrinks it there and paints it centred in a fixed box. The
 * constructor starts the load at once; its result comes back to a callback that stores the image
 * and asks for a repaint. The loading functions report failure as a null image, which painting
 * treats like a load still running, so both show the placeholder.
 */
#include "Vantrel/Competitors/Views/ScreenshotThumbnail.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include "Core/Client/URLPolicy.hpp"
#include "Core/PublicStore/PublicStore.hpp"
#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"

namespace vantrel::app {

namespace {

QImage atBox(const QImage& image) {
    // A null image passes through unscaled, as the sign of failure the callers rely on.
    if (image.isNull())
        return image;
    // Twice the box leaves detail for screens with a high pixel ratio: a 1290 by 2796 picture
    // becomes 198 by 430.
    return image.scaled(ScreenshotThumbnail::boxWidth * 2, ScreenshotThumbnail::boxHeight * 2,
                        Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage loadImage(const QString& address, const std::shared_ptr<const HTTPClient>& http) {
    // An address without a scheme is opened as a plain path; only a file URL has to be converted
    // to one first.
    const QUrl url(address);
    // Local files come from the scanner alone; a remote reply never names one (CompetitorRules).
    if (url.isLocalFile() || url.scheme().isEmpty())
        return atBox(QImage(url.isLocalFile() ? url.toLocalFile() : address));
    const std::string text = address.toStdString();
    // Without a client, or when the policy refuses the address, the load ends before a request is
    // made.
    if (!http || !isPermittedURL(text))
        return {};
    const auto [body, response] = publicstore::get(*http, text, {}, {});
    if (response.statusCode < 200 || response.statusCode > 299)
        return {};
    // The format is detected from the bytes; data that can't be decoded gives a null image.
    return atBox(QImage::fromData(QByteArray::fromStdString(body)));
}

}  // namespace

ScreenshotThumbnail::ScreenshotThumbnail(QString address, std::shared_ptr<const HTTPClient> http,
                                         TaskPool& pool, QWidget* parent)
    : QWidget(parent), address_(std::move(address)) {
    setObjectName(QStringLiteral("screenshotThumbnail"));
    setFixedSize(boxWidth, boxHeight);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Click to enlarge"));
    // The work captures copies rather than the widget, whose members belong to the GUI thread.
    BackgroundOperation::detached<QImage>(
        this, [address = address_, http] { return loadImage(address, http); },
        [this](QImage image) {
            image_ = std::move(image);
            update();
        },
        {}, pool);
}

void ScreenshotThumbnail::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that got the press, so a press dragged outside and let go
    // there must be ruled out by position.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}

void ScreenshotThumbnail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 8, 8);
    painter.setClipPath(box);
    if (image_.isNull()) {
        painter.fillRect(rect(), QColor(128, 128, 128, 38));
        const QRectF symbol(width() / 2.0 - 11, height() / 2.0 - 11, 22, 22);
        paintSymbol(painter, symbol, "photo", paletteFor(*this).textFaint.qcolor());
    } else {
        // A 198 by 430 image is drawn 99 by 215, half a unit in from the left.
        const QSizeF fitted = QSizeF(image_.size()).scaled(size(), Qt::KeepAspectRatio);
        const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(),
                            fitted.height());
        painter.drawImage(target, image_);
    }
    // Under the clip the outer half of the outline's stroke would be cut away.
    painter.setClipping(false);
    painter.setPen(QPen(QColor(128, 128, 128, 77), 0.5));
    painter.drawPath(box);
}

}  // namespace vantrel::app
