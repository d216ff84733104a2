// Vantrel/Generator/Views/InspectorPanel.hpp
//
// The slide editor's right column: the selected layer's Layer, Transform and kind sections (or the
// hint "Select a layer to edit it"), a divider and the Background section, scrolling as one column.
// Every control reads the slide through its binding and writes straight back. The layer sections are
// built anew when the selected layer's id or kind changes and the background rows when its kind
// changes; otherwise every control is brought up to date in place with its signals blocked, and a
// control being edited (a focused field, a held slider) is left as the user has it. Showing a layer
// writes nothing. While the canvas shown is read-only (a locale variant during a render) the sections
// are disabled under a line that says why.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QScrollArea>

#include "Vantrel/Foundation/FilePicker.hpp"
#include "Vantrel/Generator/GeneratorViewModel.hpp"

class QLabel;
class QVBoxLayout;

namespace vantrel::app {

class InspectorSection;

class InspectorPanel : public QScrollArea {
    Q_OBJECT
public:
    InspectorPanel(GeneratorViewModel& model, FilePicker& picker, QWidget* parent = nullptr);

private:
    using Refresh = std::function<void()>;
    using LayerKey = std::pair<LayerId, std::size_t>;

    void sync();
    void syncReadOnly();
    void rebuildLayerSections(const std::optional<CanvasLayer>& layer);
    void rebuildBackground();
    void clear(QVBoxLayout& host);

    InspectorSection* layerSection(const CanvasLayer& layer);
    InspectorSection* transformSection(const CanvasLayer& layer);
    InspectorSection* kindSection(const CanvasLayer& layer);
    InspectorSection* textSection(const TextSpec& drawn);
    InspectorSection* imageSection(const ImageSpec& drawn, const LayerId& layer);
    InspectorSection* phoneSection(const PhoneFrameSpec& drawn, const LayerId& layer);
    InspectorSection* iPadSection(const IPadFrameSpec& drawn, const LayerId& layer);
    QWidget* fileRow(const QString& symbol, std::function<QString()> name, std::function<void()> choose,
                     std::vector<Refresh>& refreshes);
    QWidget* labelledRow(const QString& label, QWidget* control);

    SlideEditing& model_;
    FilePicker& picker_;
    QLabel* readOnlyNotice_;
    QVBoxLayout* layerHost_;
    QVBoxLayout* backgroundHost_;
    std::vector<Refresh> layerRefreshes_;
    std::vector<Refresh> backgroundRefreshes_;
    std::optional<LayerKey> shownLayer_;
    bool layerShown_ = false;
    std::string shownBackground_;
};

}  // namespace vantrel::app
