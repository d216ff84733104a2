// Vantrel/Generator/Views/LayersPanel.hpp
//
// The slide editor's left column: the Template and Theme menus, the add row ("Text", "Image",
// "Library") and the layers of the active canvas front-most first. Rows select their layer, the eye
// hides or shows it, and the selected row's menu moves, duplicates or deletes it. A pick in the
// library adds an image layer named after the file ("rocket-launch_blue.png": Rocket Launch Blue).
// While a render runs the Template and Theme menus are disabled, saying why; while the canvas shown is
// read-only so are the add row and the row menu.
//
// Thread-safety: GUI thread only.
#pragma once

#include <filesystem>
#include <vector>

#include <QWidget>

#include "Vantrel/Generator/GeneratorViewModel.hpp"
#include "Vantrel/Generator/Views/GeneratorViewServices.hpp"

class QComboBox;
class QListView;
class QMenu;
class QPushButton;

namespace vantrel::app {

class LayerListModel;

class LayersPanel : public QWidget {
    Q_OBJECT
public:
    LayersPanel(GeneratorViewModel& model, GeneratorViewServices services, QWidget* parent = nullptr);

    QListView* list() const { return list_; }
    LayerListModel* layers() const { return layers_; }
    // The selected row's menu: "Bring forward", "Send backward", "Duplicate", "Delete".
    QMenu* makeLayerMenu(QWidget* parent);
    void addIllustration(const std::filesystem::path& url);
    void toggleVisibility(int row);
    void showLibrary();

private:
    void syncPickers();
    void syncLocks();

    SlideEditing& model_;
    GeneratorViewServices services_;
    QComboBox* templates_;
    QComboBox* themes_;
    std::vector<QPushButton*> addButtons_;
    QListView* list_;
    LayerListModel* layers_;
};

}  // namespace vantrel::app
