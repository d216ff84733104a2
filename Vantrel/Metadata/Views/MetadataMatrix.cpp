// Vantrel/Metadata/Views/MetadataMatrix.cpp
#include "Vantrel/Metadata/Views/MetadataMatrix.hpp"

#include "Vantrel/Metadata/MetadataMatrixModel.hpp"
#include "Vantrel/Metadata/Views/MatrixEmptyState.hpp"
#include "Vantrel/Metadata/Views/MatrixLoadingPlaceholder.hpp"
#include "Vantrel/Metadata/Views/MetadataMatrixView.hpp"

namespace vantrel::app {

// Stacks three faces over one model and passes their signals on to the owner. Only refresh changes
// the face: nothing here listens to the model, so the owner has to call it when the snapshot or
// the pull's state changes. The model is read during construction already, so it must not be null,
// and it has to outlive this widget.
MetadataMatrix::MetadataMatrix(MetadataMatrixModel* model, QWidget* parent)
    : QStackedWidget(parent),
      model_(model),
      grid_(new MetadataMatrixView(this)),
      loading_(new MatrixLoadingPlaceholder(this)),
      empty_(new MatrixEmptyState(this)) {
    grid_->setMatrixModel(model);
    addWidget(grid_);
    addWidget(loading_);
    addWidget(empty_);
    connect(grid_, &MetadataMatrixView::cellActivated, this, &MetadataMatrix::cellActivated);
    connect(empty_, &MatrixEmptyState::pullRequested, this, &MetadataMatrix::pullRequested);
    refresh(false, QString(), std::nullopt);
}

// The message and the reason are handed over whichever face is chosen, before the switch, so a
// face never appears with text from an earlier call.
void MetadataMatrix::refresh(bool pulling, const QString& pullMessage,
                             const std::optional<QString>& pullDisabledReason) {
    face_ = MatrixGeometry::chooseFace(model_->snapshot(), pulling);
    loading_->setMessage(pullMessage);
    empty_->setReason(pullDisabledReason);
    switch (face_) {
        case MatrixGeometry::Face::grid:
            setCurrentWidget(grid_);
            break;
        case MatrixGeometry::Face::loading:
            setCurrentWidget(loading_);
            break;
        case MatrixGeometry::Face::empty:
            setCurrentWidget(empty_);
            break;
    }
}

}  // namespace vantrel::app
