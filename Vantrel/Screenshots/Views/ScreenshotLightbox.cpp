/*
 * Shows one screenshot large on a dark, frameless, window-modal dialog. The constructor builds the
 * widgets and ends in load(), which decodes a local file in the background or first fetches the
 * bytes of a remote one; the results arrive in display(), which sets phase_ and repaints.
 * ImageArea reads phase and image back from the dialog and works out the content rectangle, which
 * serves both for drawing and for telling clicks on the content from clicks on the backdrop. The
 * close button, Esc and a backdrop click all lead to reject(), which leaves the closing to
 * onDismiss_.
 */
#include "Vantrel/Screenshots/Views/ScreenshotLightbox.hpp"
#include "Vantrel/Platform/AppIconCache.hpp"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Spinner.hpp"
#include "Vantrel/Design/SymbolButton.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Screenshots/Views/BackgroundImageDecode.hpp"

namespace vantrel::app {

namespace {

constexpr QSize idealSize(1200, 900);
constexpr QSize smallestSize(720, 540);
constexpr double backdropOpacity = 0.92;
constexpr int failureSymbolSize = 48;

QColor whiteAt(double opacity) {
    QColor color(Qt::white);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

// Measured in contentRect() and drawn in paintEvent(); both must use the same text and font for
// the layout to fit.
QString failureText() {
    return QStringLiteral("Couldn't load image");
}

}  // namespace

// Draws the image scaled to fit, or the failure view; the pointer passes through to the dialog,
// which tells the drawn content from the backdrop.
class ScreenshotLightbox::ImageArea final : public QWidget {
public:
    explicit ImageArea(ScreenshotLightbox& box) : QWidget(&box), box_(box) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    // The drawn content in this widget's coordinates.
    QRect contentRect() const {
        switch (box_.phase()) {
            case Phase::shown: {
                // A 1000 x 2000 image in an area of 1152 x 800 is drawn 400 x 800, starting at x =
                // (1152 - 400) / 2 = 376.
                const QSize drawn = box_.image().size().scaled(size(), Qt::KeepAspectRatio);
                return QRect(QPoint((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn);
            }
            case Phase::failed: {
                const QSize text = QFontMetrics(textFont()).size(0, failureText());
                const int w = std::max(text.width(), failureSymbolSize);
                // Symbol, a gap of 8 and the text below: 48 + 8 + 16 = 72 for text 16 high.
                const int h = failureSymbolSize + 8 + text.height();
                return QRect((width() - w) / 2, (height() - h) / 2, w, h);
            }
            // The empty rectangle contains no point, so while loading a click on the image area
            // counts as backdrop and dismisses the box.
            case Phase::loading:
                break;
        }
        return {};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect content = contentRect();
        if (box_.phase() == Phase::shown) {
            painter.drawImage(content, box_.image());
            return;
        }
        if (box_.phase() != Phase::failed)
            return;
        const QRect symbol(content.center().x() - failureSymbolSize / 2, content.top(), failureSymbolSize,
                           failureSymbolSize);
        paintSymbol(painter, symbol, "photo", whiteAt(0.7));
        painter.setFont(textFont());
        painter.setPen(whiteAt(0.7));
        // bottom() is the symbol's last row, so + 9 leaves the gap of 8 that contentRect()
        // counted, and the remaining height is exactly that of the text.
        painter.drawText(QRect(content.left(), symbol.bottom() + 9, content.width(),
                               content.bottom() - symbol.bottom() - 8),
                         Qt::AlignHCenter | Qt::AlignTop, failureText());
    }

    // Centres the spinner, which is a direct child outside any layout. A child added or resized
    // later stays where it is until the next resize.
    void resizeEvent(QResizeEvent*) override {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->move((width() - child->width()) / 2, (height() - child->height()) / 2);
    }

private:
    static QFont textFont() { return designFont(calloutPoints); }
    ScreenshotLightbox& box_;
};

ScreenshotLightbox::ScreenshotLightbox(LightboxItem item, AppIconCache& remoteImages,
                                       std::function<void()> onDismiss, QWidget* parent, TaskPool& pool)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      item_(std::move(item)),
      onDismiss_(std::move(onDismiss)) {
    setObjectName(QStringLiteral("screenshotLightbox"));
    setWindowModality(Qt::WindowModal);
    // Lets the window behind shimmer through the backdrop, which is not fully opaque.
    setAttribute(Qt::WA_TranslucentBackground);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    area_ = new ImageArea(*this);
    layout->addWidget(area_, 1);
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("lightboxCaption"));
    caption_->setTextFormat(Qt::PlainText);
    caption_->setAlignment(Qt::AlignHCenter);
    caption_->setFont(designFont(calloutPoints, QFont::Normal, FontDesign::monospaced));
    caption_->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 191); padding-bottom: 8px;"));
    caption_->setVisible(item_.showsCaption());
    if (item_.showsCaption())
        caption_->setText(*item_.caption);
    layout->addWidget(caption_, 0, Qt::AlignHCenter);

    spinner_ = new Spinner(22, &DesignTokens::Palette::textOnShip, area_);
    // The box is dark in either scheme; its spinner takes the light scheme's white.
    spinner_->setPalette(schemePalette(ColorScheme::light));
    spinner_->resize(spinner_->sizeHint());
    spinner_->hide();

    auto* close = new SymbolButton(
        QStringLiteral("xmark.circle.fill"), 28, QSize(32, 32),
        [](const QWidget&) { return QColor(Qt::white); }, this);
    close->setObjectName(QStringLiteral("lightboxClose"));
    close->setToolTip(QStringLiteral("Close (Esc)"));
    connect(close, &QAbstractButton::clicked, this, [this] { reject(); });
    // Must be set before a resize event can arrive, since resizeEvent() moves this button.
    close_ = close;

    QSize size = idealSize;
    QSize least = smallestSize;
    // Both sizes are capped so that the minimum cannot exceed the screen: 1024 x 700 available
    // gives a 1024 x 700 box with a 720 x 540 minimum. Without a screen the constants apply as
    // they are.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        size = size.boundedTo(screen->availableSize());
        least = least.boundedTo(screen->availableSize());
    }
    setMinimumSize(least);
    resize(size);
    // Comes last because loading touches the spinner, the area and the phase.
    load(remoteImages, pool);
}

// Opens the box without blocking. It deletes itself on closing, so callers must not delete the
// returned pointer and should hold it weakly, as with QPointer.
ScreenshotLightbox* ScreenshotLightbox::present(LightboxItem item, AppIconCache& remoteImages, TaskPool& pool,
                                                QWidget* parent) {
    auto* box = new ScreenshotLightbox(std::move(item), remoteImages, {}, parent, pool);
    // Needs the finished object, so it is set after construction. It calls done() because reject()
    // would only run this callback again, without end.
    box->onDismiss_ = [box] { box->done(QDialog::Rejected); };
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

QAbstractButton* ScreenshotLightbox::closeButton() const {
    return close_;
}

void ScreenshotLightbox::load(AppIconCache& remoteImages, TaskPool& pool) {
    if (item_.isLocalFile()) {
        const QString path = item_.url.toLocalFile();
        if (!QFileInfo(path).isFile()) {
            // Runs within the constructor, before the first paint, so no update() is needed.
            phase_ = Phase::failed;
            return;
        }
        decodeFileInBackground(pool, path, QSize(), this, [this](const QImage& image) { display(image); });
        return;
    }
    spinner_->show();
    // `pool` is captured by reference and used only when the bytes arrive, so it has to outlive
    // the request.
    remoteImages.requestData(
        item_.url.toString(), this, [this, &pool](const std::optional<QByteArray>& bytes) {
            if (!bytes) {
                // A failed fetch takes the same path as bytes that cannot be decoded: a null image
                // means the failure view.
                display(QImage());
                return;
            }
            decodeBytesInBackground(pool, *bytes, this, [this](const QImage& image) { display(image); });
        });
}

// Every decode ends here, for local files too, where hiding the spinner changes nothing.
void ScreenshotLightbox::display(const QImage& image) {
    image_ = image;
    phase_ = image.isNull() ? Phase::failed : Phase::shown;
    spinner_->hide();
    area_->update();
}

QRect ScreenshotLightbox::imageRect() const {
    const QRect content = area_->contentRect();
    // Converts from the area's coordinates to the dialog's: with the area at 24, 24, content at
    // 376, 0 becomes 400, 24.
    return content.isEmpty() ? QRect() : content.translated(area_->pos());
}

bool ScreenshotLightbox::isInsideContent(QPoint point) const {
    // The caption counts as content, so clicking it does not close the box. A hidden label still
    // has a geometry, hence the visibility test.
    return imageRect().contains(point) || (caption_->isVisible() && caption_->geometry().contains(point));
}

// Replaces QDialog's own handling and does not call it: without a callback the box stays open.
void ScreenshotLightbox::reject() {
    if (onDismiss_)
        onDismiss_();
}

void ScreenshotLightbox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor backdrop(Qt::black);
    backdrop.setAlphaF(static_cast<float>(backdropOpacity));
    painter.fillRect(rect(), backdrop);
}

void ScreenshotLightbox::mousePressEvent(QMouseEvent* event) {
    // Only remembers where the press began. Closing needs press and release on the backdrop, so a
    // press on the image that slips off it does not dismiss.
    pressedOnBackdrop_ = event->button() == Qt::LeftButton && !isInsideContent(event->position().toPoint());
    event->accept();
}

void ScreenshotLightbox::mouseReleaseEvent(QMouseEvent* event) {
    const bool onBackdrop = !isInsideContent(event->position().toPoint());
    if (pressedOnBackdrop_ && onBackdrop && event->button() == Qt::LeftButton)
        reject();
    pressedOnBackdrop_ = false;
    event->accept();
}

void ScreenshotLightbox::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeCloseButton();
}

// The button is in no layout, so it is placed after each resize: a 32 wide button in a 1200 wide
// box lands at x = 1200 - 16 - 32 = 1152. Raising it keeps it above the image area.
void ScreenshotLightbox::placeCloseButton() {
    close_->move(width() - 16 - close_->width(), 16);
    close_->raise();
}

}  // namespace vantrel::app
