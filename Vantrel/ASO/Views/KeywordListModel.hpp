// Vantrel/ASO/Views/KeywordListModel.hpp
//
// The workspace's rows for a QListView: one item per tracked keyword in display order. It follows the
// workspace model, resetting when rows come, go or move and announcing only the changed rows
// otherwise. Items carry the keyword's id (Qt::UserRole). When the clock has moved, every row is
// announced as changed, so the painted "last refreshed" reads anew without a reset.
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
    // How long ago the row's keyword was refreshed, by the workspace's clock.
    QString refreshedText(int row) const;
    void clockMoved();
    ASOWorkspaceModel& workspace() const { return workspace_; }

private:
    ASOWorkspaceModel& workspace_;
};

}  // namespace vantrel::app
