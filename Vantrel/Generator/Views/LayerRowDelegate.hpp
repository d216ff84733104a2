// Vantrel/Generator/Views/LayerRowDelegate.hpp
//
// Draws one row of the layers list: the eye ("eye" or "eye.slash"), the kind symbol, the name over
// the kind label and, on the selected row only, the "ellipsis.circle" menu; the selected row sits on
// the accent colour at 15 % with a 50 % outline. A click on the eye toggles the layer, a click on the
// menu of the selected row opens it, a click anywhere else selects the row.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>

#include <QStyledItemDelegate>

namespace vantrel::app {

class LayerRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(int row)> toggleVisibility;
        std::function<void(int row)> select;
        std::function<void(int row, QPoint globalPosition)> openMenu;
    };

    static constexpr int rowHeight = 44;

    explicit LayerRowDelegate(Actions actions, QObject* parent = nullptr);

    static QRect eyeRect(const QRect& row);
    static QRect menuRect(const QRect& row);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    Actions actions_;
};

}  // namespace vantrel::app
