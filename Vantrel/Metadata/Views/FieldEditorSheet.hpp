// Vantrel/Metadata/Views/FieldEditorSheet.hpp
//
// The sheet that edits one field of one locale over its FieldEditorModel (which the sheet owns): the source
// text beside the editable text (one pane when the locale is the source), a live counter against the field's
// limit with a red border past it, the coverage of the app's tracked keywords of that storefront, and
// Re-translate, Reset to App Store Connect, Cancel and Save.
//
// Keys: Ctrl+Return saves and Escape cancels. Return types a line break in the long texts; in the
// fields App Store Connect takes on one line (name, subtitle, keywords) it saves like Ctrl+Return and
// types nothing, and a line break pasted there is shown and counted, with a notice that keeps Save off.
// Cancelling or closing with unsaved text asks "Discard your changes?" (Discard, Keep Editing); Re-translate
// over unsaved text asks first, and the text is read-only while the translation runs, since it replaces the
// text. A failed save keeps the sheet open with the model's message in the header.
//
// Thread-safety: GUI thread only.
#pragma once

#include <vector>

#include <QDialog>

#include "Core/Tracking/TrackedKeyword.hpp"

class QPlainTextEdit;
class QPushButton;

namespace vantrel::app {

class Alerts;
class FieldEditorModel;
class FlowLayout;
class SheetHeader;
class Spinner;
class SymbolView;
class TokenLabel;

class FieldEditorSheet : public QDialog {
    Q_OBJECT
public:
    // Takes ownership of `model`; `alerts` asks the two questions.
    FieldEditorSheet(FieldEditorModel* model, const QString& appName,
                     std::vector<TrackedKeyword> trackedKeywords, Alerts& alerts, QWidget* parent = nullptr);

    FieldEditorModel& model() const { return *model_; }
    bool isSourceLocale() const;

    SheetHeader* header() const { return header_; }
    QPlainTextEdit* sourceText() const { return source_; }
    QPlainTextEdit* editor() const { return editor_; }
    TokenLabel* counterLabel() const { return counter_; }
    SymbolView* counterSymbol() const { return counterSymbol_; }
    QWidget* coverageSection() const { return coverage_; }
    TokenLabel* coverageSummary() const { return coverageSummary_; }
    QWidget* chipsHolder() const { return chips_; }
    TokenLabel* errorLabel() const { return error_; }
    TokenLabel* lineBreakNotice() const { return lineBreakNotice_; }
    QWidget* progressRow() const { return progress_; }
    QPushButton* retranslateButton() const { return retranslate_; }
    QPushButton* resetButton() const { return reset_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* saveButton() const { return save_; }
    bool editorShowsOverLimit() const { return overLimitShown_; }

    void pressSave();
    void pressRetranslate();
    void pressReset();

    // Cancel, Escape and closing the window all come here.
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mayDiscard();
    void refresh();
    void refreshCoverage();
    void applyEditorLook();

    FieldEditorModel* model_;
    std::vector<TrackedKeyword> keywords_;
    Alerts& alerts_;
    bool closing_ = false;
    bool overLimitShown_ = false;

    SheetHeader* header_;
    QWidget* progress_;
    Spinner* spinner_;
    SymbolView* errorSymbol_;
    TokenLabel* error_;
    QPlainTextEdit* source_ = nullptr;
    QPlainTextEdit* editor_;
    TokenLabel* lineBreakNotice_;
    SymbolView* counterSymbol_;
    TokenLabel* counter_;
    QWidget* coverage_;
    TokenLabel* coverageSummary_;
    QWidget* chips_;
    FlowLayout* chipsLayout_;
    QPushButton* retranslate_;
    QPushButton* reset_;
    QPushButton* cancel_;
    QPushButton* save_;
};

}  // namespace vantrel::app
