// Vantrel/Metadata/Views/MetadataMatrixView.hpp
//
// The locale-by-field grid: a table over MetadataMatrixModel with one painting delegate (no widget per
// cell). The label column is a fixed 200 px vertical header; each row's section is its height plus
// the 12 px gap, and each row's card (panel fill, border, shadow) is painted behind its cells. All
// locale columns share the width MatrixGeometry gives for the view's width. A click on a cell, or
// Enter on the current one, asks for its editor through cellActivated.
//
// One cell at most looks hovered: the one under the pointer, cleared when the pointer leaves, the view
// resizes or scrolls, a cell opens its editor or the window gives way to a sheet; or, while the
// keyboard moves through the grid, the current cell, so Enter has a visible target.
//
// Thread-safety: GUI thread only.
#pragma once

#include <string>

#include <QHeaderView>
#include <QTableView>

#include "Core/Metadata/FieldType.hpp"
#include "Vantrel/Design/DesignTokens.hpp"

namespace vantrel::app {

class MetadataMatrixModel;

// The shadow of a row card (radius 12), shared by the grid and its skeleton.
void paintCardShadow(QPainter& painter, const QRectF& card, const DesignTokens::ShadowSpec& shadow);

// The label column: title, kind line and limit line of each field on the chip colour.
class MatrixLabelHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit MatrixLabelHeader(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

class MetadataMatrixView : public QTableView {
    Q_OBJECT
public:
    explicit MetadataMatrixView(QWidget* parent = nullptr);

    void setMatrixModel(MetadataMatrixModel* model);
    MetadataMatrixModel* matrixModel() const { return model_; }
    double cellWidth() const;
    // The cell drawn hovered; invalid when none is.
    QModelIndex hoveredIndex() const;

signals:
    void cellActivated(const std::string& locale, FieldType field);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateColumnWidth();
    void activate(const QModelIndex& index);
    void setHovered(const QModelIndex& pointer, bool keyboard);

    MetadataMatrixModel* model_ = nullptr;
    QPersistentModelIndex pointerIndex_;
    bool keyboardDriven_ = false;
};

}  // namespace vantrel::app
