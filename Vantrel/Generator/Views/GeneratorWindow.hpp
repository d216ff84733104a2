// Vantrel/Generator/Views/GeneratorWindow.hpp
//
// The generator's window over one workspace: the slide tabs with "New slide", the selected slide's
// editor, and the footer (the export status with Reveal; "Close", "Export PNG…", "Add to
// screenshots"). Window-modal, 1340 × 820 or the screen's available size when smaller, resizable.
// Return in the window presses "Add to screenshots" while it is enabled; Return in a field only
// finishes that field. Close or Escape while a slide holds changes not yet written to a PNG asks
// first ("Close the generator?"), since closing drops every slide and its locale copies.
//
// Thread-safety: GUI thread only.
#pragma once

#include <map>
#include <utility>

#include <QDialog>
#include <QUuid>

#include "Vantrel/Generator/GeneratorWorkspace.hpp"
#include "Vantrel/Generator/Views/GeneratorViewServices.hpp"

class QLabel;
class QPushButton;
class QTabBar;
class QVBoxLayout;

namespace vantrel::app {

class SlideEditor;

class GeneratorWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize preferredSize{1340, 820};

    GeneratorWindow(GeneratorWorkspace& workspace, GeneratorViewServices services, QWidget* parent = nullptr);

    QTabBar* tabs() const { return tabs_; }
    SlideEditor* editor() const { return editor_; }
    QPushButton* addToScreenshotsButton() const { return addButton_; }
    QPushButton* exportButton() const { return exportButton_; }
    QPushButton* revealButton() const { return revealButton_; }
    QLabel* statusIcon() const { return statusIcon_; }
    // True while some slide differs from what it last wrote (or from how it started).
    bool hasUnexportedWork() const;
    // The size the window opens at on a screen of `available` size.
    static QSize openingSize(QSize available);

public slots:
    void reject() override;

private:
    using Snapshot = std::pair<CanvasState, SlideEditing::Variants>;

    void rebuildTabs();
    void showSelectedSlide();
    void showFooter();
    void watch(GeneratorViewModel& slide);
    void markWritten(const GeneratorViewModel& slide);

    GeneratorWorkspace& workspace_;
    GeneratorViewServices services_;
    QTabBar* tabs_;
    QVBoxLayout* editorHost_;
    SlideEditor* editor_ = nullptr;
    GeneratorViewModel* shownSlide_ = nullptr;
    QLabel* statusIcon_;
    QLabel* statusText_;
    QPushButton* revealButton_;
    QPushButton* exportButton_;
    QPushButton* addButton_;
    std::map<QUuid, Snapshot> written_;
    std::vector<QMetaObject::Connection> slideConnections_;
};

}  // namespace vantrel::app
