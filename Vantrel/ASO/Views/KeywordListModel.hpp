// Vantrel/ASO/Views/KeywordListModel.hpp
//
// The workspace's rows for a QListView: one item per tracked keyword in display order. It follows the
// workspace model, resetting when rows come, go or move and announcing only the changed rows
// otherwise. Items carry the keyword's id (Qt::UserRole).
//
// Thread-safety: GUI thread only.
#pragma once

#include <QAbstractListModel>

namespace vantrel::app {

class ASOWorkspaceModel;
struct KeywordEntry;

class KeywordListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit KeywordListModel(ASOWorkspaceModel& workspace, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const KeywordEntry& entry(int row) const;
    ASOWorkspaceModel& workspace() const { return workspace_; }

private:
    ASOWorkspaceModel& workspace_;
};

}  // namespace vantrel::app
