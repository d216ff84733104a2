/*
 * Serves the list's rows from a shared session vector and a list of positions into it, and caches
 * each row's texts. New rows or a new reference time empty the cache but keep one slot per row,
 * and texts() fills a slot when data() or the delegate first asks for it. The selection is held by
 * id, apart from the rows, so it outlives a change of rows. texts_ must stay as long as shown_,
 * because one row number indexes both.
 */
#include "Vantrel/History/Views/SessionListModel.hpp"

#include <algorithm>

namespace vantrel::app {

void SessionListModel::setRows(std::shared_ptr<const std::vector<PushSession>> sessions,
                               std::vector<std::size_t> shown, TimePoint now) {
    const auto idAt = [](const std::vector<PushSession>& list, std::size_t index) -> const std::string& {
        return list[index].id;
    };
    // Ids are compared, not positions: {0, 2} in the old vector and {1, 3} in the new one match
    // when the ids agree pair by pair. Different lengths never match. This has to run before the
    // members below are replaced.
    const bool sameSessions =
        std::equal(shown.begin(), shown.end(), shown_.begin(), shown_.end(),
                   [&](std::size_t a, std::size_t b) { return idAt(*sessions, a) == idAt(*sessions_, b); });
    if (!sameSessions)
        beginResetModel();
    sessions_ = std::move(sessions);
    shown_ = std::move(shown);
    now_ = now;
    texts_.assign(shown_.size(), std::nullopt);
    if (!sameSessions) {
        endResetModel();
        return;
    }
    // The same sessions with new texts: the list keeps its scroll position and current row.
    if (!shown_.empty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}

void SessionListModel::refreshDates(TimePoint now) {
    now_ = now;
    texts_.assign(shown_.size(), std::nullopt);
    if (!shown_.empty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}

void SessionListModel::setSelectedId(std::optional<std::string> id) {
    selected_ = std::move(id);
    if (!shown_.empty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {selectedRole});
}

// The row must lie between 0 and rowCount() - 1; neither index is checked here.
const PushSession& SessionListModel::session(int row) const {
    return (*sessions_)[shown_[static_cast<std::size_t>(row)]];
}

const HistoryTabModel::RowTexts& SessionListModel::texts(int row) const {
    auto& texts = texts_[static_cast<std::size_t>(row)];
    if (!texts)
        texts = HistoryTabModel::rowTexts(session(row), now_);
    return *texts;
}

// A flat list: a valid parent is a row, and rows have no children.
int SessionListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QVariant SessionListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: {
            const auto& t = texts(index.row());
            return t.relativeDate + QStringLiteral(", ") + t.localeSummary + QStringLiteral(", ") +
                   t.fieldSummary;
        }
        case Qt::ToolTipRole:
            return texts(index.row()).versionPill
                       ? QVariant()
                       : QVariant(QStringLiteral("Version not recorded for this entry"));
        case sessionIdRole:
            return QString::fromStdString(session(index.row()).id);
        case outcomeRole:
            return static_cast<int>(session(index.row()).outcome());
        case selectedRole:
            return selected_ && *selected_ == session(index.row()).id;
        default:
            return {};
    }
}

}  // namespace vantrel::app
