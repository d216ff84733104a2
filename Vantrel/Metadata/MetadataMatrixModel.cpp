// Vantrel/Metadata/MetadataMatrixModel.cpp
#include "Vantrel/Metadata/MetadataMatrixModel.hpp"

#include <algorithm>
#include <set>

#include "Vantrel/Metadata/CellPresentation.hpp"
#include "Vantrel/Metadata/MatrixGeometry.hpp"

namespace vantrel::app {

// No columns exist until the first setState: the rows come from the fixed field list, the columns
// from the locales handed in.
MetadataMatrixModel::MetadataMatrixModel(QObject* parent) : QAbstractTableModel(parent) {}

// The lookup is bounds-checked: a negative row wraps to a huge index in the cast, so it throws
// std::out_of_range just as a row past the end does.
FieldType MetadataMatrixModel::fieldAt(int row) {
    return kAllFieldTypes.at(static_cast<std::size_t>(row));
}

// Builds one column from the arguments alone and not from snapshot_ or sourceLocale_, because
// setState calls it while those members still hold the previous state.
MetadataMatrixModel::Column MetadataMatrixModel::makeColumn(
    const std::string& locale, const MetadataSnapshot& snapshot,
    const std::map<std::string, const PendingChange*>& pending, const std::string& sourceLocale) const {
    Column column;
    column.reserve(kAllFieldTypes.size());
    for (FieldType field : kAllFieldTypes) {
        CellState state{snapshot.cell(locale, field), std::nullopt, locale == sourceLocale};
        // The key has to be spelled exactly like PendingChange::id(), which setState keys the map
        // by; with any difference the lookup misses and the cell shows no pending change.
        const auto found = pending.find(locale + "/" + std::string(rawValue(field)));
        // A found change is copied into the cell, so the cell does not depend on the caller's
        // vector after setState returns.
        if (found != pending.end())
            state.pending = *found->second;
        column.push_back(std::move(state));
    }
    return column;
}

void MetadataMatrixModel::setState(const MetadataSnapshot& snapshot,
                                   const std::vector<PendingChange>& pending,
                                   const std::string& sourceLocale) {
    // The pointers lead into the caller's vector and are used only during this call. If two
    // changes share an id, emplace keeps the first.
    std::map<std::string, const PendingChange*> byKey;
    for (const auto& change : pending)
        byKey.emplace(change.id(), &change);
    // A copy, because the removal loop below shrinks locales_ while it still walks the old
    // positions.
    const auto oldLocales = locales_;
    const auto& newLocales = snapshot.locales();

    if (oldLocales != newLocales) {
        // Columns whose locale left go first, right to left in runs; the kept ones keep their order.
        const std::set<std::string> incoming(newLocales.begin(), newLocales.end());
        std::vector<std::string> kept;
        // Going right to left keeps the positions still to be visited valid after each removal.
        // Example: old de, en, fr, it and new en. The run fr, it leaves as columns 2 to 3, en is
        // passed over, then de leaves as column 0.
        for (int column = static_cast<int>(oldLocales.size()) - 1; column >= 0;) {
            if (incoming.count(oldLocales[static_cast<std::size_t>(column)])) {
                --column;
                continue;
            }
            int first = column;
            while (first > 0 && !incoming.count(oldLocales[static_cast<std::size_t>(first - 1)]))
                --first;
            // Qt takes an inclusive last column, the erase calls an exclusive end, hence the + 1
            // there. Both vectors must change between the begin and end calls, since columnCount
            // reads columns_ and localeAt reads locales_.
            beginRemoveColumns({}, first, column);
            columns_.erase(columns_.begin() + first, columns_.begin() + column + 1);
            locales_.erase(locales_.begin() + first, locales_.begin() + column + 1);
            endRemoveColumns();
            column = first - 1;
        }
        // A kept order that differs from the new one (never from a sorted snapshot) leaves by removal too.
        std::vector<std::string> keptInNewOrder;
        // Lists the surviving locales in the snapshot's order. With de, fr left in the model and
        // fr, de, it in the snapshot this gives fr, de, which differs, so the columns are all
        // removed and inserted anew below.
        for (const auto& locale : newLocales) {
            if (std::find(locales_.begin(), locales_.end(), locale) != locales_.end())
                keptInNewOrder.push_back(locale);
        }
        if (keptInNewOrder != locales_ && !columns_.empty()) {
            beginRemoveColumns({}, 0, static_cast<int>(columns_.size()) - 1);
            columns_.clear();
            locales_.clear();
            endRemoveColumns();
        }
        // Then the new locales go in at their places, in runs.
        for (std::size_t at = 0; at < newLocales.size();) {
            // Everything left of at already matches the new order. Example: the model has de, fr
            // and the snapshot de, en, es, fr. de matches, en and es go in as columns 1 to 2, and
            // at moves to 3, where fr matches.
            if (at < locales_.size() && locales_[at] == newLocales[at]) {
                ++at;
                continue;
            }
            std::size_t end = at;
            const std::set<std::string> present(locales_.begin(), locales_.end());
            while (end < newLocales.size() && !present.count(newLocales[end]))
                ++end;
            const auto first = static_cast<std::ptrdiff_t>(at);
            const auto last = static_cast<std::ptrdiff_t>(end);
            // Inserted columns are built from the new state at once, so the comparison further
            // down finds them equal and sends no dataChanged for them.
            beginInsertColumns({}, static_cast<int>(at), static_cast<int>(end) - 1);
            locales_.insert(locales_.begin() + first, newLocales.begin() + first, newLocales.begin() + last);
            for (std::size_t i = at; i < end; ++i)
                columns_.insert(columns_.begin() + static_cast<std::ptrdiff_t>(i),
                                makeColumn(newLocales[i], snapshot, byKey, sourceLocale));
            endInsertColumns();
            at = end;
        }
    }

    // Every column now stands for the new locale at its place; signal the cells that changed.
    snapshot_ = snapshot;
    // Stored before the cell signals, so a slot on dataChanged reads the new snapshot and source
    // locale; slots on the column signals above still read the old ones.
    sourceLocale_ = sourceLocale;
    for (std::size_t column = 0; column < columns_.size(); ++column) {
        // Each column is rebuilt even when the locales are the same, since a pending change or
        // another source locale alters cells without touching the columns.
        Column fresh = makeColumn(newLocales[column], snapshot, byKey, sourceLocale);
        for (std::size_t row = 0; row < fresh.size(); ++row) {
            if (columns_[column][row] == fresh[row])
                continue;
            // The new value is stored before the signal, because views read the cell back through
            // data() or cellState().
            columns_[column][row] = std::move(fresh[row]);
            const auto changed = index(static_cast<int>(row), static_cast<int>(column));
            Q_EMIT dataChanged(changed, changed);
        }
    }
}

// Cells are stored column first, then row. Both lookups throw on an invalid index, so callers
// check the index before they come here, as data() does.
const MetadataMatrixModel::CellState& MetadataMatrixModel::cellState(const QModelIndex& index) const {
    return columns_.at(static_cast<std::size_t>(index.column())).at(static_cast<std::size_t>(index.row()));
}

// Cells have no children in a table, so a valid parent counts zero rows, and zero columns below.
int MetadataMatrixModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kAllFieldTypes.size());
}

int MetadataMatrixModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant MetadataMatrixModel::data(const QModelIndex& index, int role) const {
    // Rejects invalid and out-of-range indexes and those of another model, so the lookups in
    // cellState, localeAt and fieldAt cannot throw from here.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const auto& state = cellState(index);
    switch (role) {
        case Qt::DisplayRole:
            return CellPresentation::statusLine(state.cell, state.isSource).text;
        case Qt::ToolTipRole:
            return CellPresentation::helpText(state.cell, state.pending);
        case LocaleRole:
            return QString::fromStdString(localeAt(index.column()));
        case FieldRole:
            return static_cast<int>(fieldAt(index.row()));
        case StatusRole:
            return static_cast<int>(state.cell.status);
        case CharCountRole:
            return static_cast<qlonglong>(state.cell.charCount);
        case MaxLengthRole:
            return static_cast<qlonglong>(state.cell.maxLength);
        case IsSourceRole:
            return state.isSource;
        case HasPendingChangeRole:
            return state.pending.has_value();
        case PendingHelpTextRole:
            return CellPresentation::pendingHelpText(state.pending);
        case CounterTextRole:
            return CellPresentation::counter(state.cell).text;
        default:
            return {};
    }
}

QVariant MetadataMatrixModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        // A header section is a plain number that checkIndex does not cover; without this test
        // localeAt would throw on a stale or negative section.
        if (section < 0 || section >= columnCount())
            return {};
        return QString::fromStdString(localeAt(section));
    }
    if (section < 0 || section >= rowCount())
        return {};
    return MatrixGeometry::rowTitle(fieldAt(section));
}

QHash<int, QByteArray> MetadataMatrixModel::roleNames() const {
    // Starts from the base class's names so that the standard roles keep theirs beside the added
    // ones.
    auto names = QAbstractTableModel::roleNames();
    names.insert(LocaleRole, "locale");
    names.insert(FieldRole, "field");
    names.insert(StatusRole, "status");
    names.insert(CharCountRole, "charCount");
    names.insert(MaxLengthRole, "maxLength");
    names.insert(IsSourceRole, "isSource");
    names.insert(HasPendingChangeRole, "hasPendingChange");
    names.insert(PendingHelpTextRole, "pendingHelpText");
    names.insert(CounterTextRole, "counterText");
    return names;
}

}  // namespace vantrel::app
