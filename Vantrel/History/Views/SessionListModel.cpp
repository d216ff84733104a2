#include "Vantrel/History/Views/SessionListModel.hpp"

#include <algorithm>

namespace vantrel::app {

void SessionListModel::setRows(std::vector<Row> rows) {
    const bool sameSessions = std::equal(rows.begin(), rows.end(), rows_.begin(), rows_.end(),
                                         [](const Row& a, const Row& b) { return a.id == b.id; });
    if (!sameSessions) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
        return;
    }
    // The same sessions with new texts: the list keeps its scroll position and current row.
    rows_ = std::move(rows);
    if (!rows_.empty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}

void SessionListModel::setSelectedId(std::optional<std::string> id) {
    selected_ = std::move(id);
    if (!rows_.empty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {selectedRole});
}

int SessionListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SessionListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& r = row(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return r.texts.relativeDate + QStringLiteral(", ") + r.texts.localeSummary +
                   QStringLiteral(", ") + r.texts.fieldSummary;
        case Qt::ToolTipRole:
            return r.texts.versionPill ? QVariant()
                                       : QVariant(QStringLiteral("Version not recorded for this entry"));
        case sessionIdRole:
            return QString::fromStdString(r.id);
        case outcomeRole:
            return static_cast<int>(r.outcome);
        case selectedRole:
            return selected_ && *selected_ == r.id;
        default:
            return {};
    }
}

}  // namespace vantrel::app
