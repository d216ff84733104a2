// Vantrel/Screenshots/Views/ScreenshotLightbox.hpp
//
// One screenshot at the largest size the window allows, letterboxed on a dark backdrop, with its
// caption and a close button ("Close (Esc)"). A frameless window-modal dialog of 1200 × 900 (within
// the screen, at least 720 × 540). Local files decode on the task pool and show "Couldn't load image"
// at once when missing; remote addresses load through the icon cache behind a white spinner.
//
// The lightbox never closes itself: Esc, the close button and a click on the backdrop call
// `onDismiss` (clicks on the image, the failure text or the caption do nothing); the host closes it
// there. present() is that host for callers that keep nothing: the lightbox goes when dismissed.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>

#include <QDialog>
#include <QImage>

#include "Vantrel/Foundation/TaskPool.hpp"
#include "Vantrel/Screenshots/LightboxItem.hpp"

class QAbstractButton;
class QLabel;

namespace vantrel::app {

class AppIconCache;
class Spinner;

class ScreenshotLightbox : public QDialog {
    Q_OBJECT
public:
    enum class Phase { loading, shown, failed };

    ScreenshotLightbox(LightboxItem item, AppIconCache& remoteImages, std::function<void()> onDismiss,
                       QWidget* parent, TaskPool& pool);
    static ScreenshotLightbox* present(LightboxItem item, AppIconCache& remoteImages, TaskPool& pool,
                                       QWidget* parent);

    const LightboxItem& item() const { return item_; }
    Phase phase() const { return phase_; }
    const QImage& image() const { return image_; }
    QAbstractButton* closeButton() const;
    QLabel* captionLabel() const { return caption_; }
    // What a click does not dismiss: the drawn image or failure view, and the caption; in this
    // dialog's coordinates.
    QRect imageRect() const;
    bool isInsideContent(QPoint point) const;

    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class ImageArea;
    void load(AppIconCache& remoteImages, TaskPool& pool);
    void display(const QImage& image);
    void placeCloseButton();

    LightboxItem item_;
    std::function<void()> onDismiss_;
    Phase phase_ = Phase::loading;
    QImage image_;
    ImageArea* area_;
    Spinner* spinner_;
    QLabel* caption_;
    QAbstractButton* close_;
    bool pressedOnBackdrop_ = false;
};

}  // namespace vantrel::app
