// Vantrel/Metadata/AddLocaleSheetModel.hpp
//
// Picking one locale that the app's metadata folder does not hold yet. The caller gives the codes that
// may be added, in the order to show them, and what to do with the chosen one; creating the locale is
// the caller's work.
//
// Search: spaces and tabs around the text and letter case do not matter; a code is found by its code
// or by its display name in the language of the process locale (the code itself when ICU has no
// name). "Add locale" adds only a row the user can see: a search that hides the selected row selects
// the first row it leaves (the selection stays when it leaves none, and nothing can be added until a
// row shows again). The arrow keys in the search field move the selection among the rows shown.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QObject>

namespace vantrel::app {

class AddLocaleSheetModel : public QObject {
    Q_OBJECT
public:
    struct Row {
        std::string code;
        std::string displayName;
        friend bool operator==(const Row&, const Row&) = default;
    };

    AddLocaleSheetModel(std::vector<std::string> availableLocales,
                        std::function<void(const std::string&)> onCreate, QObject* parent = nullptr);

    const std::vector<std::string>& availableLocales() const { return available_; }
    const std::string& selection() const { return selection_; }
    void setSelection(const std::string& code);
    const std::string& search() const { return search_; }
    void setSearch(const std::string& text);

    std::vector<Row> filteredLocales() const;
    // Up (-1) and Down (+1) from the search field: the selection moves among the rows shown, staying
    // at the first or last; from no shown row it goes to the first.
    void moveSelection(int step);

    // The selection is one of the rows shown.
    bool canAdd() const;
    // "Add fr-FR", naming what Return adds; "Add locale" while nothing shown is selected.
    std::string addTitle() const;
    // Calls onCreate with the selection when canAdd(), once per sheet; true when it did (the view then
    // closes).
    bool add();

signals:
    void selectionChanged();
    void searchChanged();

private:
    std::vector<std::string> available_;
    std::vector<std::string> names_;  // display names, lower case, in the order of available_
    std::function<void(const std::string&)> onCreate_;
    std::string selection_;
    std::string search_;
    bool created_ = false;
};

}  // namespace vantrel::app
