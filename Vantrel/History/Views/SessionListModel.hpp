// Vantrel/History/Views/SessionListModel.hpp
//
// The rows of the session list: one per filtered session, in order, each with its id (sessionIdRole),
// its texts (textsRole, HistoryTabModel::RowTexts) and its outcome (outcomeRole), and whether it is
// the selected one (selectedRole). The list view and its painted delegate read these roles only.
//
// Thread-safety: GUI thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QAbstractListModel>

#include "Vantrel/History/HistoryTabModel.hpp"

namespace vantrel::app {

class SessionListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { sessionIdRole = Qt::UserRole + 1, outcomeRole, selectedRole };

    struct Row {
        std::string id;
        PushSession::Outcome outcome;
        HistoryTabModel::RowTexts texts;
    };

    using QAbstractListModel::QAbstractListModel;

    // The same sessions in the same order change in place (dataChanged); any other rows reset the list.
    void setRows(std::vector<Row> rows);
    void setSelectedId(std::optional<std::string> id);
    const Row& row(int index) const { return rows_[static_cast<std::size_t>(index)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<Row> rows_;
    std::optional<std::string> selected_;
};

}  // namespace vantrel::app
