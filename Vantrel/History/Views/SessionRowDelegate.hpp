// Vantrel/History/Views/SessionRowDelegate.hpp
//
// Paints one row of the session list from SessionListModel's roles: the outcome symbol, the relative
// date and the version pill (or a dash), the locale and field summaries, and the date with the
// platform label; a tinted, outlined card when the row's session is the selected one. Rows have one
// fixed height.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QStyledItemDelegate>

namespace vantrel::app {

class SessionRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int rowHeight = 82;
    static constexpr int spacing = 6;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace vantrel::app
