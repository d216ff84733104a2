/*
 * Keeps a search text and one selected code over a fixed list of locales, and hands the selected
 * code to a callback once. Display names are looked up at construction into a list parallel to the
 * codes, and the rows shown are computed afresh from both on each call. Searching, arrow moves and
 * adding go through those rows, so a code the search hides cannot be added.
 */
#include "Vantrel/Metadata/AddLocaleSheetModel.hpp"

#include <algorithm>

#include "Core/Foundation/Text.hpp"
#include "Core/Metadata/AppleLocales.hpp"

namespace vantrel::app {

namespace {

bool shows(const std::vector<AddLocaleSheetModel::Row>& rows, const std::string& code) {
    return std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row.code == code; });
}

}  // namespace

AddLocaleSheetModel::AddLocaleSheetModel(std::vector<std::string> availableLocales,
                                         std::function<void(const std::string&)> onCreate, QObject* parent)
    : QObject(parent), available_(std::move(availableLocales)), onCreate_(std::move(onCreate)) {
    // With no locales to offer the selection is still set, to de-DE, but canAdd() stays false
    // because no row shows it.
    selection_ = available_.empty() ? std::string("de-DE") : available_.front();
    names_.reserve(available_.size());
    for (const auto& code : available_)
        names_.push_back(AppleLocales::displayName(code));
}

void AddLocaleSheetModel::setSelection(const std::string& code) {
    if (code == selection_)
        return;
    selection_ = code;
    Q_EMIT selectionChanged();
}

void AddLocaleSheetModel::setSearch(const std::string& text) {
    if (text == search_)
        return;
    search_ = text;
    // search_ is stored first because filteredLocales() reads it. The selection is repaired before
    // searchChanged goes out, so its listeners find text and selection in step.
    const auto rows = filteredLocales();
    if (!rows.empty() && !shows(rows, selection_)) {
        selection_ = rows.front().code;
        Q_EMIT selectionChanged();
    }
    Q_EMIT searchChanged();
}

std::vector<AddLocaleSheetModel::Row> AddLocaleSheetModel::filteredLocales() const {
    const std::string query = text::lowercased(text::trimmedHorizontal(search_));
    std::vector<Row> rows;
    for (std::size_t i = 0; i < available_.size(); ++i) {
        // Lower case is used for the comparison only; the rows keep the case of code and name.
        if (query.empty() || text::lowercased(available_[i]).find(query) != std::string::npos ||
            text::lowercased(names_[i]).find(query) != std::string::npos)
            rows.push_back({available_[i], names_[i]});
    }
    return rows;
}

void AddLocaleSheetModel::moveSelection(int step) {
    const auto rows = filteredLocales();
    if (rows.empty())
        return;
    const auto current =
        std::find_if(rows.begin(), rows.end(), [this](const Row& row) { return row.code == selection_; });
    if (current == rows.end()) {
        setSelection(rows.front().code);
        return;
    }
    // Signed arithmetic lets a step up from row 0 give -1, which is clamped to 0. With three rows
    // and the last selected, 2 + 1 is clamped to 2, and setSelection() then emits nothing.
    const auto index = std::clamp<std::ptrdiff_t>((current - rows.begin()) + step, 0,
                                                  static_cast<std::ptrdiff_t>(rows.size()) - 1);
    setSelection(rows[static_cast<std::size_t>(index)].code);
}

bool AddLocaleSheetModel::canAdd() const {
    return shows(filteredLocales(), selection_);
}

std::string AddLocaleSheetModel::addTitle() const {
    return canAdd() ? "Add " + selection_ : "Add locale";
}

bool AddLocaleSheetModel::add() {
    if (created_ || !canAdd())
        return false;
    // Set before the callback, so an add() made from inside it returns false.
    created_ = true;
    if (onCreate_)
        onCreate_(selection_);
    return true;
}

}  // namespace vantrel::app
