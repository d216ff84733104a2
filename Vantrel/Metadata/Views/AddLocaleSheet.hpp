// Vantrel/Metadata/Views/AddLocaleSheet.hpp
//
// The window-modal sheet in which the user picks one locale to add: a search field over the list of
// codes that may still be added (code and display name per row), or, when none is left, a notice that
// every locale is on disk. Up and Down in the search field move the highlight; "Add <code>" (Return)
// hands the highlighted code to onCreate and closes;
// Cancel (Escape) closes without it. The rules are the AddLocaleSheetModel's.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "Vantrel/Metadata/AddLocaleSheetModel.hpp"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace vantrel::app {

class AddLocaleSheet : public QDialog {
    Q_OBJECT
public:
    AddLocaleSheet(std::vector<std::string> availableLocales,
                   std::function<void(const std::string&)> onCreate, QWidget* parent = nullptr);

    AddLocaleSheetModel& model() { return model_; }
    QLineEdit* searchField() const { return search_; }
    QListWidget* list() const { return list_; }
    QPushButton* addButton() const { return addButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refill();
    void showSelection();

    AddLocaleSheetModel model_;
    QLineEdit* search_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* addButton_;
    QPushButton* cancelButton_;
};

}  // namespace vantrel::app
