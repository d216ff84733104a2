// Vantrel/Generator/LayerListModel.cpp
#include "Vantrel/Generator/LayerListModel.hpp"

#include <algorithm>

#include <QString>

namespace vantrel::app {

// The rows and the selection are copies taken before any signal is connected; from then on only
// the two refresh methods replace them.
LayerListModel::LayerListModel(SlideEditing& slide, QObject* parent)
    : QAbstractListModel(parent),
      slide_(slide),
      rows_(frontFirst(slide.activeCanvas())),
      selected_(slide.selectedLayerId()) {
    // Each of these signals can mean that activeCanvas now gives a different canvas, so all lead
    // to the same comparison with the stored rows.
    for (auto signal : {&SlideEditing::sourceCanvasChanged, &SlideEditing::localeVariantsChanged,
                        &SlideEditing::editorModeChanged})
        connect(&slide_, signal, this, &LayerListModel::refreshLayers);
    connect(&slide_, &SlideEditing::selectedLayerIdChanged, this, &LayerListModel::refreshSelection);
}

int LayerListModel::rowCount(const QModelIndex& parent) const {
    // A list has no children, so a valid parent reports no rows, as Qt expects of a flat model.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant LayerListModel::data(const QModelIndex& index, int role) const {
    const auto* layer = layerAt(index.row());
    if (!index.isValid() || !layer)
        return {};
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(layer->name);
        case layerIdRole:
            return layer->id;
        case kindSymbolRole:
            return QString::fromLatin1(kindSymbol(layer->kind));
        case kindLabelRole:
            return QString::fromLatin1(kindLabel(layer->kind));
        case visibleRole:
            return layer->visible;
        case selectedRole:
            // With nothing selected the optional is empty and equals no id, so every row answers
            // false.
            return selected_ == layer->id;
        default:
            return {};
    }
}

const CanvasLayer* LayerListModel::layerAt(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return nullptr;
    // The pointer leads into rows_, so it must not be kept across a refresh, which may replace the
    // vector or the layer in it.
    return &rows_[static_cast<std::size_t>(row)];
}

int LayerListModel::rowOf(const LayerId& id) const {
    const auto found =
        std::find_if(rows_.begin(), rows_.end(), [&](const CanvasLayer& layer) { return layer.id == id; });
    return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

const char* LayerListModel::kindSymbol(const CanvasLayerKind& kind) {
    // Indexed by the variant's alternative, so this table and the one in kindLabel must keep the
    // order of CanvasLayerKind and gain an entry with each new kind.
    static constexpr const char* symbols[] = {"textformat", "photo", "iphone", "ipad"};
    return symbols[kind.index()];
}

const char* LayerListModel::kindLabel(const CanvasLayerKind& kind) {
    static constexpr const char* labels[] = {"Text", "Image", "Device", "Device"};
    return labels[kind.index()];
}

void LayerListModel::refreshLayers() {
    auto next = frontFirst(slide_.activeCanvas());
    // The form with both end iterators also compares lengths, so an added or removed layer counts
    // as a difference.
    const bool sameLayers =
        std::equal(rows_.begin(), rows_.end(), next.begin(), next.end(),
                   [](const CanvasLayer& a, const CanvasLayer& b) { return a.id == b.id; });
    if (!sameLayers) {
        // The rows may change only between these two calls, so that views drop their old indexes
        // first.
        beginResetModel();
        rows_ = std::move(next);
        endResetModel();
        return;
    }
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (rows_[row] == next[row])
            continue;
        rows_[row] = std::move(next[row]);
        const auto changed = index(static_cast<int>(row));
        Q_EMIT dataChanged(changed, changed);
    }
}

void LayerListModel::refreshSelection() {
    // The stored selection is switched before any signal goes out, because views answer
    // dataChanged by calling data, which reads selected_.
    const auto previous = std::exchange(selected_, slide_.selectedLayerId());
    for (const auto& id : {previous, selected_}) {
        if (!id)
            continue;
        // The layer that lost the selection may have been deleted; rowOf then gives -1 and there
        // is no row to signal.
        if (const int row = rowOf(*id); row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {selectedRole});
    }
}

std::vector<CanvasLayer> LayerListModel::frontFirst(const CanvasState& canvas) {
    return {canvas.layers.rbegin(), canvas.layers.rend()};
}

}  // namespace vantrel::app
