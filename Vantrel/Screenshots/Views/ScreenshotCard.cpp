/*
 * Shows one candidate as a small widget whose look comes from a snapshot and whose edits go
 * elsewhere. present() copies the candidate, its selection, position and size into members, and
 * painting and the mouse handlers read those copies, so the card has to be presented again after
 * the edit state changes. Ticks and drops are passed to the shared ScreenshotEditState; the card
 * never alters the arrangement itself. The push lock is the exception to the snapshot: dragging
 * and dropping ask the edit state for it at that moment. Images arrive through the shared
 * ScreenshotThumbnails and are matched against the file last asked for.
 */
#include "Vantrel/Screenshots/Views/ScreenshotCard.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/SymbolButton.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Screenshots/ScreenshotEditState.hpp"
#include "Vantrel/Screenshots/ScreenshotsTexts.hpp"
#include "Vantrel/Screenshots/Views/ScreenshotThumbnails.hpp"

namespace vantrel::app {

namespace {

constexpr double cornerRadius = 10;
// Gap between image and caption row, and between the delete button and the drag hint. sizeHint(),
// present() and paintEvent() all use it, so child widgets and painted parts stay aligned.
constexpr int spacing = 6;

QPainterPath roundedPath(const QRectF& box, double radius) {
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

// A capsule with `text` at `topLeft` or, with `alignRight`, ending at it.
QRect paintCapsule(QPainter& painter, QPoint anchor, bool alignRight, const QString& text, const QFont& font,
                   const QColor& fill, const QColor& textColor, QMargins padding) {
    const QSize textSize = QFontMetrics(font).size(Qt::TextSingleLine, text);
    const QSize size(textSize.width() + padding.left() + padding.right(),
                     textSize.height() + padding.top() + padding.bottom());
    // With `alignRight` the anchor's x is the first pixel past the box: an anchor at 124 and a
    // width of 32 cover pixels 92 to 123. The anchor's y is the top edge in both cases.
    const QRect box(alignRight ? QPoint(anchor.x() - size.width(), anchor.y()) : anchor, size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, box.height() / 2.0, box.height() / 2.0);
    painter.setPen(textColor);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, text);
    return box;
}

QColor faded(const TokenColor& color, double opacity) {
    return color.withOpacity(opacity).qcolor();
}

}  // namespace

// The size given here holds only until the first present(). Box and button sit in no layout, so
// they are sized and moved by hand.
ScreenshotCard::ScreenshotCard(ScreenshotEditState& state, ScreenshotThumbnails& thumbnails, QWidget* parent)
    : QWidget(parent),
      state_(state),
      thumbnails_(thumbnails),
      size_(130, 280),
      box_(new QCheckBox(this)),
      delete_(new SymbolButton(
          QStringLiteral("trash.fill"), 12, QSize(24, 24), [](const QWidget&) { return QColor(Qt::white); },
          this)) {
    setObjectName(QStringLiteral("screenshotCard"));
    setAcceptDrops(true);
    box_->setObjectName(QStringLiteral("cardSelection"));
    box_->setFixedSize(box_->sizeHint());
    box_->move(14, 14);
    // The edit state flips the choice; the box only shows it.
    connect(box_, &QCheckBox::clicked, this, [this] {
        // Qt has already flipped the check mark when `clicked` arrives. Setting it back to
        // selected_, the value of the latest present(), leaves no stray mark if the toggle changed
        // nothing.
        state_.toggle(key_, candidate_.id);
        box_->setChecked(selected_);
    });
    delete_->setObjectName(QStringLiteral("cardDelete"));
    delete_->setFixedSize(delete_->sizeHint());
    connect(delete_, &QAbstractButton::clicked, this, &ScreenshotCard::deleteRequested);
}

// May be called repeatedly on the same card. size_ must be set before the button is moved and
// sizeHint() is read, as both depend on it.
void ScreenshotCard::present(const ScreenshotGroupState& group, const ScreenshotCandidate& candidate,
                             bool canDeleteASC) {
    key_ = group.key;
    candidate_ = candidate;
    size_ = ScreenshotsTexts::cardSize(key_.displayType);
    selected_ = group.isSelected(candidate.id);
    position_ = group.position(candidate.id);
    // A full set blocks only further ticks: with 10 chosen, an unchosen card fails 10 < 10 and is
    // disabled, while a chosen one can still be unticked.
    const bool selectable = selected_ || group.selectedIds.size() < ScreenshotGroupState::limit;
    const bool locked = state_.isArrangementLocked();
    box_->setChecked(selected_);
    box_->setEnabled(selectable && !locked);
    // The lock is checked first, so during a push a full set gives the lock as the reason and not
    // the limit.
    box_->setToolTip(locked       ? ScreenshotsTexts::lockedWhilePushing()
                     : selectable ? QString()
                                  : QStringLiteral("Limit reached: 10 per set. Uncheck one first."));
    setToolTip(QString::fromStdString(candidate.displayName));
    const bool local = candidate.local() != nullptr;
    delete_->setVisible(local || canDeleteASC);
    // Deleting a local file stays possible during a push; only the App Store Connect removal waits
    // for the lock to end.
    delete_->setEnabled(local || !locked);
    delete_->setToolTip(local ? QStringLiteral("Delete this generated file (move to Trash)")
                        : locked
                            ? ScreenshotsTexts::lockedWhilePushing()
                            : QStringLiteral("Remove from ASC on next Push (Pull screenshots restores it)"));
    delete_->move(0, size_.height() + spacing);
    setFixedSize(sizeHint());

    const auto file = candidate.imageFile();
    // The width is part of the key, so the same file at another card size is requested again. A
    // candidate without a file gives an empty key, which shows the placeholder and requests
    // nothing.
    const std::string wanted = file ? file->string() + "@" + std::to_string(size_.width()) : std::string();
    if (wanted != imageFor_) {
        // Set before the request, so that even an answer given straight away passes the check in
        // the callback. Dropping the old image at once keeps a reused card from showing the
        // previous candidate's picture.
        imageFor_ = wanted;
        image_ = QImage();
        if (file)
            thumbnails_.request(*file, size_, this, [this, wanted](const QImage& image) {
                // The card may have been given another file while this one was decoding; the late
                // image is then dropped.
                if (wanted != imageFor_)
                    return;
                image_ = image;
                update();
            });
    }
    update();
}

QSize ScreenshotCard::sizeHint() const {
    // A 280 high image gives 280 + 6 + 24 = 310.
    return {size_.width(), size_.height() + spacing + captionHeight};
}

QAbstractButton* ScreenshotCard::deleteButton() const {
    return delete_;
}

QString ScreenshotCard::sourceBadge() const {
    return candidate_.local() ? QStringLiteral("NEW") : QStringLiteral("ASC");
}

// Shared by the card and its drag preview, so it works from `box` and not from size_. The save and
// restore pair confines the clip to the image; without it the caption and badges would be cut off.
void ScreenshotCard::paintThumbnail(QPainter& painter, const QRect& box) const {
    const auto& palette = paletteFor(*this);
    painter.save();
    painter.setClipPath(roundedPath(box, cornerRadius));
    if (!image_.isNull()) {
        // Scales until the box is covered and lets the clip cut the rest. A 100 x 100 image in a
        // 130 x 280 box becomes 280 x 280.
        const QSize filled = image_.size().scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        // QRect::center() rounds down for even sizes, which the + 1 makes up for. In the same
        // example the centre is 64, so the left edge is 64 - 140 + 1 = -75, and 75 pixels are cut
        // on each side.
        const QRect target(box.center().x() - filled.width() / 2 + 1,
                           box.center().y() - filled.height() / 2 + 1, filled.width(), filled.height());
        painter.drawImage(target, image_);
    } else {
        painter.fillRect(box, faded(palette.text, 0.05));
        const int symbol = 22;
        paintSymbol(painter,
                    QRectF(box.center().x() - symbol / 2.0, box.center().y() - symbol / 2.0, symbol, symbol),
                    "photo", palette.textDim.qcolor());
    }
    painter.restore();
}

void ScreenshotCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const auto& palette = paletteFor(*this);
    const QRect thumb = thumbnailRect();

    // Dims the image and its border for a card that is not chosen. It is set back to 1 below so
    // that the panel, caption and badges keep full strength.
    painter.setOpacity(selected_ ? 1.0 : 0.55);
    paintThumbnail(painter, thumb);
    painter.setBrush(Qt::NoBrush);
    if (selected_)
        painter.setPen(QPen(palette.ship.qcolor(), 2));
    else
        painter.setPen(QPen(faded(palette.textDim, 0.4), 1));
    // The half pixel inset puts the 1 wide line exactly on the outermost pixels instead of
    // straddling the edge.
    painter.drawPath(roundedPath(QRectF(thumb).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius));
    painter.setOpacity(1);

    // The selection box sits on a small panel of its own.
    const QRect boxPanel = box_->geometry().adjusted(-8, -8, 8, 8);
    // Child widgets paint after their parent, so this panel, like the plate behind the delete
    // button further down, ends up beneath its control.
    painter.setPen(Qt::NoPen);
    painter.setBrush(faded(palette.panel, 0.85));
    painter.drawRoundedRect(boxPanel, 6, 6);

    if (selected_) {
        QFont font = designFont(11, QFont::Bold, FontDesign::monospaced);
        // For a 130 wide card right() is 129, so the capsule ends before 124 and leaves 6 pixels
        // free, matching the panel's offset on the left.
        paintCapsule(painter, QPoint(thumb.right() - 5, 6), true, QStringLiteral("#%1").arg(position_), font,
                     palette.ship.qcolor(), Qt::white, QMargins(6, 2, 6, 2));
    }

    // bottom() is the last row inside the image, hence the + 1: 279 + 1 + 6 = 286, the same y that
    // present() gives the delete button.
    const int captionTop = thumb.bottom() + 1 + spacing;
    int x = 0;
    // isHidden() reports only an explicit hide, so the answer also holds while the card itself is
    // not on screen.
    if (!delete_->isHidden()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(faded(palette.danger, 0.85));
        painter.drawRoundedRect(delete_->geometry(), 6, 6);
        x = delete_->geometry().right() + 1 + spacing;
    }
    const QFont small = designFont(10);
    painter.setFont(small);
    // The offset of 7 centres the 10 high symbol in the 24 high row.
    paintSymbol(painter, QRectF(x, captionTop + 7, 10, 10), "line.3.horizontal", palette.textDim.qcolor());
    painter.setPen(palette.textDim.qcolor());
    painter.drawText(QRect(x + 13, captionTop, 40, captionHeight), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Drag"));

    const QPoint badgeAnchor(width(), captionTop + 4);
    if (candidate_.local())
        paintCapsule(painter, badgeAnchor, true, sourceBadge(),
                     designFont(10, QFont::Bold, FontDesign::monospaced), faded(palette.ship, 0.85),
                     Qt::white, QMargins(6, 1, 6, 1));
    else
        paintCapsule(painter, badgeAnchor, true, sourceBadge(),
                     designFont(10, QFont::Normal, FontDesign::monospaced), palette.chip.qcolor(),
                     palette.textDim.qcolor(), QMargins(6, 1, 6, 1));
}

QPixmap ScreenshotCard::dragPixmap() const {
    QPixmap pixmap(dragPreviewSize);
    // The clip leaves the rounded corners unpainted, and a new QPixmap starts with undefined
    // content.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRect box(QPoint(0, 0), dragPreviewSize);
    paintThumbnail(painter, box);
    painter.setPen(QPen(paletteFor(*this).ship.qcolor(), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedPath(QRectF(box).adjusted(1, 1, -1, -1), 8));
    return pixmap;
}

void ScreenshotCard::mousePressEvent(QMouseEvent* event) {
    // QWidget ignores the other buttons, which lets them travel on to the parent. A left press
    // stays accepted, so the moves and the release come to this card.
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pressAt_ = event->position().toPoint();
    dragged_ = false;
}

void ScreenshotCard::mouseMoveEvent(QMouseEvent* event) {
    if (!pressAt_ || dragged_ || !(event->buttons() & Qt::LeftButton))
        return;
    // The distance is the sum of both axes: with a start distance of 10, moving 6 across and 4
    // down is enough.
    if ((event->position().toPoint() - *pressAt_).manhattanLength() < QApplication::startDragDistance())
        return;
    // Leaves dragged_ false, so a release over the image still counts as a click.
    if (state_.isArrangementLocked())
        return;
    // Set before startDrag(), whose exec() runs an event loop of its own, so that further moves
    // cannot start a second drag.
    dragged_ = true;
    startDrag();
}

void ScreenshotCard::mouseReleaseEvent(QMouseEvent* event) {
    // Press and release must both lie on the image, so clicks in the caption row open nothing.
    const bool click = pressAt_ && !dragged_ && event->button() == Qt::LeftButton &&
                       thumbnailRect().contains(event->position().toPoint()) &&
                       thumbnailRect().contains(*pressAt_);
    pressAt_.reset();
    if (click)
        Q_EMIT lightboxRequested();
}

void ScreenshotCard::startDrag() {
    // The drag takes over the mime data, and Qt deletes the drag object after the drop, so neither
    // is freed here.
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    mime->setText(QString::fromStdString(candidate_.id));
    drag->setMimeData(mime);
    drag->setPixmap(dragPixmap());
    drag->setHotSpot(QPoint(dragPreviewSize.width() / 2, dragPreviewSize.height() / 2));
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    // The drag usually swallows the mouse release, so the press is forgotten here as well.
    pressAt_.reset();
}

Qt::DropAction ScreenshotCard::proposedAction(const QMimeData& mime, bool fromThisProgram) const {
    if (!mime.hasText() || state_.isArrangementLocked())
        return Qt::IgnoreAction;
    return fromThisProgram ? Qt::MoveAction : Qt::CopyAction;
}

// The text is not checked here beyond a drop onto itself. The queued call holds copies of key and
// ids, as this card may be gone when it runs, and it is tied to the edit state, so it is discarded
// if that is destroyed first.
void ScreenshotCard::acceptDroppedText(const QString& text) {
    const std::string source = text.toStdString();
    if (source == candidate_.id)
        return;
    // The move waits for the drop to end: it rebuilds the row this card sits in.
    QMetaObject::invokeMethod(
        &state_,
        [state = &state_, key = key_, source, target = candidate_.id] { state->move(key, source, target); },
        Qt::QueuedConnection);
}

void ScreenshotCard::dragEnterEvent(QDragEnterEvent* event) {
    propose(event);
}

// Serves enter and move events alike, since QDragEnterEvent derives from QDragMoveEvent. An enter
// event must be accepted for the drop to be delivered.
void ScreenshotCard::propose(QDragMoveEvent* event) {
    const Qt::DropAction action = proposedAction(*event->mimeData(), event->source() != nullptr);
    if (action == Qt::IgnoreAction)
        return event->ignore();
    // The chosen action can differ from the one the source proposed, so it is set explicitly and
    // confirmed with accept().
    event->setDropAction(action);
    event->accept();
}

void ScreenshotCard::dragMoveEvent(QDragMoveEvent* event) {
    propose(event);
}

void ScreenshotCard::dropEvent(QDropEvent* event) {
    // Asked again because a push may have locked the arrangement since the last move event.
    const Qt::DropAction action = proposedAction(*event->mimeData(), event->source() != nullptr);
    if (action == Qt::IgnoreAction)
        return event->ignore();
    acceptDroppedText(event->mimeData()->text());
    event->setDropAction(action);
    event->accept();
}

}  // namespace vantrel::app
