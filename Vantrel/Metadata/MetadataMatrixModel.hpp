// Vantrel/Metadata/MetadataMatrixModel.hpp
//
// The metadata matrix as a table: one row per field (declaration order), one column per locale of the
// snapshot (its order). A cell holds the snapshot's cell, the pending change of that locale and field,
// whether the locale is the source, and the texts derived from them (tooltip, counter).
//
// It follows a state (snapshot, pending changes, source locale) and tells views exactly what changed:
// with the same locales, dataChanged for each changed cell only; otherwise column removals and
// inserts, then dataChanged for the kept cells that changed. It never resets, so a view keeps its
// scroll position and selection across pulls. follow() feeds it the controller's state as its signals
// announce changes.
//
// Thread-safety: GUI thread only.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QMetaObject>

#include "Core/Metadata/FieldType.hpp"
#include "Core/Metadata/MetadataSnapshot.hpp"
#include "Core/Metadata/PendingChange.hpp"

namespace vantrel::app {

class MetadataMatrixModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        LocaleRole = Qt::UserRole + 1,  // QString
        FieldRole,                      // int, the FieldType
        StatusRole,                     // int, the MetadataSnapshot::CellStatus
        CharCountRole,                  // qlonglong
        MaxLengthRole,                  // qlonglong
        IsSourceRole,                   // bool
        HasPendingChangeRole,           // bool
        PendingHelpTextRole,            // QString, the EDITED badge's tooltip
        CounterTextRole,                // QString
    };

    explicit MetadataMatrixModel(QObject* parent = nullptr);

    void setState(const MetadataSnapshot& snapshot, const std::vector<PendingChange>& pending,
                  const std::string& sourceLocale);

    const MetadataSnapshot& snapshot() const { return snapshot_; }
    const std::string& sourceLocale() const { return sourceLocale_; }
    static FieldType fieldAt(int row);
    const std::string& localeAt(int column) const { return locales_.at(static_cast<std::size_t>(column)); }

    // The values behind one index, without QVariant boxing (the delegate paints from these).
    struct CellState {
        MetadataSnapshot::Cell cell;
        std::optional<PendingChange> pending;
        bool isSource = false;
        friend bool operator==(const CellState&, const CellState&) = default;
    };
    const CellState& cellState(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    using Column = std::vector<CellState>;  // one per field
    Column makeColumn(const std::string& locale, const MetadataSnapshot& snapshot,
                      const std::map<std::string, const PendingChange*>& pending,
                      const std::string& sourceLocale) const;

    MetadataSnapshot snapshot_{{}, {}};
    std::string sourceLocale_;
    std::vector<std::string> locales_;  // the columns, as views know them
    std::vector<Column> columns_;
};

}  // namespace vantrel::app
