// Vantrel/Generator/LayerListModel.hpp
//
// The layers panel's list over a slide: the layers of the active canvas front-most first (the last
// layer drawn is the first row), each with its name, kind symbol ("textformat", "photo", "iphone",
// "ipad"), kind label ("Text", "Image", "Device"), visibility and whether it is the selected one.
// A change of the canvas that keeps the same layers in the same order signals only the rows that
// changed (a drag step signals one row); another order or set of layers resets the list. A new
// selection signals the rows that gained and lost it.
//
// Thread-safety: GUI thread only.
#pragma once

#include <vector>

#include <QAbstractListModel>

#include "Vantrel/Generator/SlideEditing.hpp"

namespace vantrel::app {

class LayerListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        layerIdRole = Qt::UserRole + 1,
        kindSymbolRole,
        kindLabelRole,
        visibleRole,
        selectedRole,
    };

    explicit LayerListModel(SlideEditing& slide, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The layer shown in a row, front-most first.
    const CanvasLayer* layerAt(int row) const;
    // The row of a layer id, or -1.
    int rowOf(const LayerId& id) const;

    static const char* kindSymbol(const CanvasLayerKind& kind);
    static const char* kindLabel(const CanvasLayerKind& kind);

private:
    void refreshLayers();
    void refreshSelection();
    static std::vector<CanvasLayer> frontFirst(const CanvasState& canvas);

    SlideEditing& slide_;
    std::vector<CanvasLayer> rows_;
    std::optional<LayerId> selected_;
};

}  // namespace vantrel::app
