// Vantrel/BuildUpload/BuildLogModel.hpp
//
// The build log the sheet shows: a list model of at most `capacity` lines, each a row whose display text
// is the line and whose errorRole says whether it is an error line. Appending past the cap drops the
// oldest rows. The lines come from BuildLogBuffer, which bounds each row's bytes, so the model's
// memory is bounded by bytes as well. text() joins every line with a line feed, for copying.
//
// Thread-safety: GUI thread only.
#pragma once

#include <vector>

#include <QAbstractListModel>

#include "Vantrel/BuildUpload/BuildLogBuffer.hpp"

namespace vantrel::app {

class BuildLogModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int errorRole = Qt::UserRole + 1;

    explicit BuildLogModel(int capacity = 4000, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void append(std::vector<BuildLogLine> lines);
    void clear();
    const std::vector<BuildLogLine>& lines() const { return lines_; }
    bool isEmpty() const { return lines_.empty(); }
    QString text() const;
    // The given rows' texts, in row order, joined by line feeds.
    QString text(const QModelIndexList& rows) const;

private:
    int capacity_;
    std::vector<BuildLogLine> lines_;
};

}  // namespace vantrel::app
