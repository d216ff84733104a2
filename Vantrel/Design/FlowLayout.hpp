// Vantrel/Design/FlowLayout.hpp
//
// A layout that places its items left to right at their ideal sizes and starts a new row when the next
// item would cross the right edge, like words in a paragraph. The first item of a row never moves on,
// even when it is wider than the row: it overflows the right edge and is not shrunk. Rows align to the
// left, items to the top of their row. The layout keeps no state between passes.
//
// flowSizeThatFits and flowPlacements are the whole of the geometry, as plain functions; FlowLayout
// feeds them its items' size hints (hidden widgets take no place).
//
// In a Qt window the layout has a height for every width, and its minimum height is the height of
// every row at the width it was last given (before that, at the width of its size hint), so a window
// never cuts rows off: when a new width needs more rows the layout asks its parents to grow. Its size
// hint is one row up to preferredWidth, wrapped beyond.
//
// Thread-safety: the functions are pure; the layout belongs to the main thread.
#pragma once

#include <optional>
#include <vector>

#include <QLayout>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace vantrel::app {

// The size the items need in a proposed width (none: one unbroken row) and height.
QSizeF flowSizeThatFits(std::optional<double> proposedWidth, std::optional<double> proposedHeight,
                        const std::vector<QSizeF>& sizes, double spacing, double rowSpacing);
// The top-left corner of every item, in order, inside `bounds`.
std::vector<QPointF> flowPlacements(const QRectF& bounds, const std::vector<QSizeF>& sizes, double spacing,
                                    double rowSpacing);

class FlowLayout : public QLayout {
    Q_OBJECT
public:
    FlowLayout(double spacing, double rowSpacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    // The widest row the size hint proposes.
    static constexpr int preferredWidth = 420;

    double horizontalSpacing() const { return spacing_; }
    double rowSpacing() const { return rowSpacing_; }

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QSizeF> itemSizes() const;
    std::vector<QLayoutItem*> visibleItems() const;
    int hintWidth() const;

    int lastWidth_ = -1;

    double spacing_;
    double rowSpacing_;
    QList<QLayoutItem*> items_;
};

}  // namespace vantrel::app
