// Vantrel/ASO/Views/AddKeywordSheet.hpp
//
// "Track a new keyword": a term, the storefronts to track it in (the common ones, then all others, as
// chips; the default storefront ticked), and optional notes. "Add" (Return in the term, Ctrl+Return in
// the notes) tracks the term in every ticked storefront that lacks it and closes; a failed write
// keeps the sheet open with its error. Under the term the sheet says in which ticked storefronts the
// term is tracked already (any letter case) and what Add then does. "Cancel" and Escape close without
// storing.
//
// Thread-safety: GUI thread only.
#pragma once

#include <set>
#include <string>
#include <vector>

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vantrel::app {

class ASOWorkspaceModel;
class CountryChip;
class TokenLabel;

class AddKeywordSheet : public QDialog {
    Q_OBJECT
public:
    AddKeywordSheet(ASOWorkspaceModel& model, const std::string& defaultCountry, QWidget* parent = nullptr);

    QLineEdit* term() const { return term_; }
    QPlainTextEdit* notes() const { return notes_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* cancelButton() const { return cancel_; }
    TokenLabel* countLine() const { return count_; }
    TokenLabel* trackedLine() const { return tracked_; }
    TokenLabel* error() const { return error_; }
    CountryChip* chip(const std::string& code) const;
    const std::vector<CountryChip*>& commonChips() const { return common_; }
    const std::vector<CountryChip*>& otherChips() const { return others_; }
    std::set<std::string> selectedCountries() const;

    void submit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    ASOWorkspaceModel& model_;
    QLineEdit* term_;
    QPlainTextEdit* notes_;
    QPushButton* add_;
    QPushButton* cancel_;
    TokenLabel* count_;
    TokenLabel* tracked_;
    TokenLabel* error_;
    std::vector<CountryChip*> common_;
    std::vector<CountryChip*> others_;
};

}  // namespace vantrel::app
