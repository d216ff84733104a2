// Vantrel/ASO/Views/KeywordRowDelegate.hpp
//
// Paints one keyword row of the workspace's list: the term with its storefront badge and notes, then
// the popularity, our rank, difficulty and opportunity (with bars), the last refresh and a trash
// button. A click on the trash button asks for the keyword's deletion; a click anywhere else opens it.
// Each column's tooltip is the row's help text for that column.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <string>

#include <QStyledItemDelegate>

namespace vantrel::app {

class KeywordListModel;

class KeywordRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int heightWithoutNotes = 54;
    static constexpr int heightWithNotes = 72;

    struct Actions {
        std::function<void(const std::string& keywordID)> open;
        std::function<void(const std::string& keywordID)> remove;
        std::function<bool(const std::string& keywordID)> isSelected;
    };

    KeywordRowDelegate(KeywordListModel& rows, Actions actions, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Where the row's parts sit inside its rectangle.
    struct Columns {
        QRect identity, popularity, rank, difficulty, opportunity, refreshed, trash;
    };
    static Columns columns(const QRect& row);

private:
    KeywordListModel& rows_;
    Actions actions_;
};

}  // namespace vantrel::app
