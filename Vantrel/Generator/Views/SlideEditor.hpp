// Vantrel/Generator/Views/SlideEditor.hpp
//
// The working surface of one slide: the header (name field, "Render all locales" and the status of
// the last run, with "Cancel" while one runs), the variants row while the slide has locale copies
// (the source chip, one chip per locale in code order, scrolling sideways when they overflow;
// "Export All (N)"), and the body: layers panel (300 wide), the preview with its caption, and the
// inspector (360 wide). It owns nothing but widgets; all state is the slide's.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

#include "Vantrel/Generator/GeneratorViewModel.hpp"
#include "Vantrel/Generator/Views/GeneratorViewServices.hpp"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;

namespace vantrel::app {

class CanvasPreview;
class RoundedPanel;

class SlideEditor : public QWidget {
    Q_OBJECT
public:
    static constexpr int layersWidth = 300;
    static constexpr int inspectorWidth = 360;

    SlideEditor(GeneratorViewModel& model, GeneratorViewServices services, QWidget* parent = nullptr);

    CanvasPreview* preview() const { return preview_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* header();
    void showStatus();
    void rebuildVariants();
    void fitChipRow(QPushButton* active);
    void showCaption();

    GeneratorViewModel& model_;
    GeneratorViewServices services_;
    QLineEdit* name_;
    QPushButton* renderAll_;
    RoundedPanel* status_;
    QLabel* statusIcon_;
    QProgressBar* progress_;
    QLabel* statusText_;
    QPushButton* revealOutput_;
    QPushButton* cancelRun_;
    QWidget* variants_;
    QScrollArea* chipScroll_;
    QHBoxLayout* chips_;
    QPushButton* exportAll_;
    QLabel* caption_;
    CanvasPreview* preview_;
};

}  // namespace vantrel::app
