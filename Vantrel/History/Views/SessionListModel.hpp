// Vantrel/History/Views/SessionListModel.hpp
//
// The rows of the session list: one per filtered session, in order, each with its id (sessionIdRole),
// its texts (HistoryTabModel::RowTexts, read through texts()) and its outcome (outcomeRole), and whether
// it is the selected one (selectedRole). The list view and its painted delegate read these only.
//
// A row's texts are made when it is first read, so only the rows a view shows cost their dates and
// summaries; a refresh of the relative dates drops them, and the shown rows make theirs anew.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>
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

    using QAbstractListModel::QAbstractListModel;

    // The sessions at `shown` (positions in `sessions`), their relative dates read against `now`. The
    // same sessions in the same order change in place (dataChanged); any others reset the list.
    void setRows(std::shared_ptr<const std::vector<PushSession>> sessions, std::vector<std::size_t> shown,
                 TimePoint now);
    // The relative dates read anew against `now`, in place.
    void refreshDates(TimePoint now);
    void setSelectedId(std::optional<std::string> id);

    const PushSession& session(int row) const;
    const HistoryTabModel::RowTexts& texts(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::shared_ptr<const std::vector<PushSession>> sessions_ =
        std::make_shared<const std::vector<PushSession>>();
    std::vector<std::size_t> shown_;
    TimePoint now_{};
    mutable std::vector<std::optional<HistoryTabModel::RowTexts>> texts_;
    std::optional<std::string> selected_;
};

}  // namespace vantrel::app
