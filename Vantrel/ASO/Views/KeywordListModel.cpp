/*
 * Presents the workspace's rows to Qt views without keeping a copy: counts, texts and entries are
 * read from the workspace on each call, and its two row signals become a model reset or a
 * dataChanged for each listed row.
 */
#include "Vantrel/ASO/Views/KeywordListModel.hpp"

#include "Vantrel/ASO/ASOWorkspaceModel.hpp"
#include "Vantrel/ASO/KeywordRowTexts.hpp"

namespace vantrel::app {

KeywordListModel::KeywordListModel(ASOWorkspaceModel& workspace, QObject* parent)
    : QAbstractListModel(parent), workspace_(workspace) {
    connect(&workspace_, &ASOWorkspaceModel::rowsReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&workspace_, &ASOWorkspaceModel::rowsUpdated, this, [this](const std::vector<int>& rows) {
        for (const int row : rows)
            Q_EMIT dataChanged(index(row), index(row));
    });
}

// A valid parent gives 0, as items in a flat list have no children.
int KeywordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(workspace_.rows().size());
}

QVariant KeywordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto& keyword = entry(index.row()).keyword;
    if (role == Qt::DisplayRole)
        return QString::fromStdString(keyword.term);
    if (role == Qt::UserRole)
        return QString::fromStdString(keyword.id);
    return {};
}

// Does no range check: row must be from 0 to rowCount() - 1.
const KeywordEntry& KeywordListModel::entry(int row) const {
    return workspace_.rows()[static_cast<std::size_t>(row)];
}

QString KeywordListModel::refreshedText(int row) const {
    return aso::lastRefreshedText(entry(row).latest, workspace_.now());
}

// The check keeps an empty list from announcing invalid indexes.
void KeywordListModel::clockMoved() {
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}

}  // namespace vantrel::app
