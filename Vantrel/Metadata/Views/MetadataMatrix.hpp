// Vantrel/Metadata/Views/MetadataMatrix.hpp
//
// The middle of the Metadata tab: one of three faces in a stack, chosen by MatrixGeometry::chooseFace
// from the snapshot and whether a pull runs: the grid (MetadataMatrixView over the model), the loading
// skeleton under the pull's message, or the empty state with its Pull button. The grid stays built
// while another face shows, so its scroll position survives a pull.
//
// Thread-safety: GUI thread only.
#pragma once

#include <optional>
#include <string>

#include <QStackedWidget>

#include "Core/Metadata/FieldType.hpp"
#include "Vantrel/Metadata/MatrixGeometry.hpp"

namespace vantrel::app {

class MatrixEmptyState;
class MatrixLoadingPlaceholder;
class MetadataMatrixModel;
class MetadataMatrixView;

class MetadataMatrix : public QStackedWidget {
    Q_OBJECT
public:
    explicit MetadataMatrix(MetadataMatrixModel* model, QWidget* parent = nullptr);

    // The face for the model's snapshot; `pullMessage` is the running pull's, `pullDisabledReason`
    // what the empty state explains.
    void refresh(bool pulling, const QString& pullMessage, const std::optional<QString>& pullDisabledReason);
    MatrixGeometry::Face face() const { return face_; }

    MetadataMatrixView* grid() const { return grid_; }
    MatrixLoadingPlaceholder* loading() const { return loading_; }
    MatrixEmptyState* emptyState() const { return empty_; }

signals:
    void cellActivated(const std::string& locale, FieldType field);
    void pullRequested();

private:
    MetadataMatrixModel* model_;
    MetadataMatrixView* grid_;
    MatrixLoadingPlaceholder* loading_;
    MatrixEmptyState* empty_;
    MatrixGeometry::Face face_ = MatrixGeometry::Face::empty;
};

}  // namespace vantrel::app
