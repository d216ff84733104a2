// Vantrel/Screenshots/Views/ScreenshotCard.hpp
//
// One screenshot of a set row: its image cropped to the set's card size (a placeholder until decoded
// or when unreadable), the selection box (off at the limit of 10, saying why), the position badge of a
// chosen card, and the caption row with the delete button, the drag hint and the source badge ("NEW"
// for a local file, "ASC" for App Store Connect). A click on the image asks for the lightbox.
//
// The whole card drags: past the start distance it carries its candidate's id as text. A dropped text
// moves that candidate of this card's set onto this card, a moment later, through the edit state;
// ids of other sets or none move nothing. Own drags propose Move, drags from other programs Copy, so
// they keep their text. While a push runs (the edit state's arrangement is locked) the card neither
// drags nor takes drops, and its box and App Store Connect delete are disabled, saying why.
//
// Thread-safety: GUI thread only.
#pragma once

#include <optional>
#include <string>

#include <QImage>
#include <QPoint>
#include <QWidget>

#include "Vantrel/Screenshots/GroupKey.hpp"
#include "Vantrel/Screenshots/ScreenshotCandidate.hpp"
#include "Vantrel/Screenshots/ScreenshotGroupState.hpp"

class QAbstractButton;
class QCheckBox;
class QMimeData;

namespace vantrel::app {

class ScreenshotEditState;
class ScreenshotThumbnails;
class SymbolButton;

class ScreenshotCard : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize dragPreviewSize{80, 173};
    static constexpr int captionHeight = 24;

    ScreenshotCard(ScreenshotEditState& state, ScreenshotThumbnails& thumbnails, QWidget* parent = nullptr);

    // Shows `candidate` of `group`; `canDeleteASC` when the selected context is editable.
    void present(const ScreenshotGroupState& group, const ScreenshotCandidate& candidate, bool canDeleteASC);

    const ScreenshotCandidate& candidate() const { return candidate_; }
    const GroupKey& key() const { return key_; }
    bool isSelected() const { return selected_; }
    int position() const { return position_; }
    QSize thumbnailSize() const { return size_; }
    bool hasImage() const { return !image_.isNull(); }
    QString sourceBadge() const;
    QCheckBox* selectionBox() const { return box_; }
    QAbstractButton* deleteButton() const;
    QPixmap dragPixmap() const;

    // What a drop of `mime` proposes (none when it carries no text) and does.
    Qt::DropAction proposedAction(const QMimeData& mime, bool fromThisProgram) const;
    void acceptDroppedText(const QString& text);

    QSize sizeHint() const override;

signals:
    void deleteRequested();
    void lightboxRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QRect thumbnailRect() const { return {QPoint(0, 0), size_}; }
    void paintThumbnail(QPainter& painter, const QRect& box) const;
    void startDrag();
    void propose(QDragMoveEvent* event);

    ScreenshotEditState& state_;
    ScreenshotThumbnails& thumbnails_;
    GroupKey key_;
    ScreenshotCandidate candidate_;
    QSize size_;
    QImage image_;
    std::string imageFor_;
    bool selected_ = false;
    int position_ = 0;
    QCheckBox* box_;
    SymbolButton* delete_;
    std::optional<QPoint> pressAt_;
    bool dragged_ = false;
};

}  // namespace vantrel::app
