// Vantrel/Metadata/Views/GlossaryEditor.hpp
//
// The glossary table of the per-app settings: an add row (target locale, source and target phrase,
// Add; Return in the target phrase adds), then either "No glossary entries yet." or a header and one
// editable row per pair with a remove button. Typing in a row writes the glossary back at once and
// keeps the field's focus; finishing the edit settles the rows (GlossaryEditorModel). A row whose
// phrase clashes with another of its locale says so under it while it is typed. With a binding, a
// failed save shows its message under the table.
//
// Thread-safety: GUI thread only.
#pragma once

#include <string>
#include <vector>

#include <QWidget>

#include "Vantrel/Metadata/GlossaryBinding.hpp"
#include "Vantrel/Metadata/GlossaryEditorModel.hpp"

class QComboBox;
class QLineEdit;
class QAbstractButton;
class QPushButton;
class QVBoxLayout;

namespace vantrel::app {

class SheetNotice;
class TokenLabel;

class GlossaryEditor : public QWidget {
    Q_OBJECT
public:
    explicit GlossaryEditor(GlossaryEditorModel& model, const GlossaryBinding* binding = nullptr,
                            QWidget* parent = nullptr);

    QComboBox* localePicker() const { return locale_; }
    QLineEdit* sourceField() const { return source_; }
    QLineEdit* targetField() const { return target_; }
    QPushButton* addButton() const { return add_; }
    TokenLabel* emptyText() const { return empty_; }
    SheetNotice* errorNotice() const { return error_; }

    struct RowWidgets {
        std::string id;
        QLineEdit* source;
        QLineEdit* target;
        QAbstractButton* remove;
        TokenLabel* clash;  // shown while the row clashes
    };
    const std::vector<RowWidgets>& rows() const { return rows_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildRows();
    void refreshDraft();
    void refreshError();
    void refreshClashes();

    GlossaryEditorModel& model_;
    const GlossaryBinding* binding_;
    QComboBox* locale_;
    QLineEdit* source_;
    QLineEdit* target_;
    QPushButton* add_;
    TokenLabel* empty_;
    QWidget* table_;
    QVBoxLayout* tableLayout_;
    SheetNotice* error_;
    std::vector<RowWidgets> rows_;
};

}  // namespace vantrel::app
