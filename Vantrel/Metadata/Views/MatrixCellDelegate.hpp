// Vantrel/Metadata/Views/MatrixCellDelegate.hpp
//
// Paints every cell of the metadata matrix from the model's cell state: the background tone, the
// separator before every column but the first, the flag, locale code and SOURCE badge, the status line
// or preview (6 lines in tall rows, 2 in short), the footer (dash, or near-limit bar and counter), the
// EDITED badge and, on hover, the pencil. Hover comes from the view's State_MouseOver. The cell's
// tooltip is the model's; over the EDITED badge it is the pending change's own text.
//
// A cell occupies the row's section minus the gap at its bottom (MatrixGeometry::rowSpacing). Each
// paragraph of a text takes its direction from its own first strong character, so Hebrew and Arabic
// run from the right edge whatever the locale or the desktop's direction.
//
// Thread-safety: GUI thread only.
#pragma once

#include <vector>

#include <QStyledItemDelegate>

namespace vantrel::app {

class MatrixCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit MatrixCellDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The card part of a section: the section without the gap below it.
    static QRect cardRect(const QRect& section);
    // Where the EDITED badge sits in a cell's card.
    static QRect editedBadgeRect(const QRect& card);

    // The lines `text` takes wrapped at `width` in `font`: at most `lines`, the last one elided when more
    // would follow, each with its paragraph's direction.
    struct WrappedLine {
        QString text;
        Qt::LayoutDirection direction = Qt::LeftToRight;
    };
    static std::vector<WrappedLine> wrappedLines(const QString& text, const QFont& font, double width,
                                                 int lines);
};

}  // namespace vantrel::app
