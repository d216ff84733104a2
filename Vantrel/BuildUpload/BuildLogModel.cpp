/*
 * Keeps the newest log lines as rows of a flat list and tells attached views about each change
 * through the begin and end calls, which must enclose the change to lines_. append() removes old
 * rows before it adds new ones, so the row count never passes the cap.
 */
#include "Vantrel/BuildUpload/BuildLogModel.hpp"

#include <algorithm>

#include <QStringList>

namespace vantrel::app {

BuildLogModel::BuildLogModel(int capacity, QObject* parent)
    : QAbstractListModel(parent), capacity_(capacity) {}

int BuildLogModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and rows in a flat list have no children.
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant BuildLogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto& line = lines_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole)
        return QString::fromStdString(line.text);
    if (role == errorRole)
        return line.isError;
    return {};
}

void BuildLogModel::append(std::vector<BuildLogLine> lines) {
    if (lines.empty())
        return;
    const auto cap = static_cast<std::size_t>(capacity_);
    // A batch larger than the cap would lose its oldest lines anyway, so they are dropped before
    // any row is touched.
    if (lines.size() > cap)
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(cap));
    // With a cap of 4000, 3990 rows and 30 new lines, the overflow is 20: rows 0 to 19 go, and the
    // new ones become 3970 to 3999.
    const std::size_t overflow = lines_.size() + lines.size() > cap ? lines_.size() + lines.size() - cap : 0;
    if (overflow > 0) {
        beginRemoveRows({}, 0, static_cast<int>(overflow) - 1);
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(overflow));
        endRemoveRows();
    }
    const int first = static_cast<int>(lines_.size());
    beginInsertRows({}, first, first + static_cast<int>(lines.size()) - 1);
    lines_.insert(lines_.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    endInsertRows();
}

void BuildLogModel::clear() {
    if (lines_.empty())
        return;
    beginResetModel();
    lines_.clear();
    endResetModel();
}

QString BuildLogModel::text() const {
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(lines_.size()));
    for (const auto& line : lines_)
        texts << QString::fromStdString(line.text);
    return texts.join(QLatin1Char('\n'));
}

QString BuildLogModel::text(const QModelIndexList& rows) const {
    std::vector<int> ordered;
    for (const auto& index : rows)
        if (index.isValid() && index.row() < rowCount())
            ordered.push_back(index.row());
    // A selection can list rows in any order and more than once; sorting first lets unique() find
    // the repeats.
    std::sort(ordered.begin(), ordered.end());
    ordered.erase(std::unique(ordered.begin(), ordered.end()), ordered.end());
    QStringList texts;
    for (const int row : ordered)
        texts << QString::fromStdString(lines_[static_cast<std::size_t>(row)].text);
    return texts.join(QLatin1Char('\n'));
}

}  // namespace vantrel::app
