// Vantrel/Metadata/Views/EnglishExpansionSheet.hpp
//
// The window-modal sheet of the English locale expansion: the base keywords field with its counter,
// the wait while the AI works, the review of the four locales' keywords fields (each editable, with its
// counter), the totals, the apply to App Store Connect with its results, and the failure with its
// reason. Every rule is the EnglishExpansionModel's; the sheet only shows it and forwards input.
// Closing the sheet does not stop a generation or an apply.
//
// Thread-safety: GUI thread only.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <QDialog>

#include "Vantrel/Metadata/EnglishExpansionModel.hpp"

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vantrel::app {

class TintedBox;
class TokenLabel;
class TokenTextEdit;

class EnglishExpansionSheet : public QDialog {
    Q_OBJECT
public:
    // The Metadata tab's form: the real services for the app over the data store, working on `pool`.
    EnglishExpansionSheet(const ManagedApp& app, std::optional<std::string> prefilledBase,
                          std::shared_ptr<CoreStore> store, TaskPool& pool, QWidget* parent = nullptr);
    EnglishExpansionSheet(const ManagedApp& app, std::optional<std::string> prefilledBase,
                          EnglishExpansionModel::Services services, QWidget* parent = nullptr);

    EnglishExpansionModel& model() { return model_; }
    TokenTextEdit* baseField() const { return base_; }
    TokenTextEdit* localeField(const std::string& locale) const;
    QPushButton* generateButton() const { return generate_; }
    QPushButton* applyButton() const { return apply_; }
    QPushButton* backButton() const { return back_; }

private:
    void build();
    void refresh();
    void refreshApplyBlock();

    EnglishExpansionModel model_;
    QStackedWidget* content_ = nullptr;
    TokenTextEdit* base_ = nullptr;
    TokenLabel* baseCounter_ = nullptr;
    TokenLabel* rationale_ = nullptr;
    std::map<std::string, std::pair<TokenTextEdit*, TokenLabel*>> cards_;
    TokenLabel* totals_ = nullptr;
    TokenLabel* maximum_ = nullptr;
    TintedBox* applyBlock_ = nullptr;
    QVBoxLayout* applyLayout_ = nullptr;
    TokenLabel* failure_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* generate_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* done_ = nullptr;
};

}  // namespace vantrel::app
