// Vantrel/ASO/Views/SuggestKeywordsSheet.hpp
//
// The AI keyword suggestion sheet over its model: a header with the context line and Close (Escape),
// the phase's page (a spinner, the failure with "Try again", or the suggestion rows with their
// checkboxes, "already tracked" badges, rationales and relevance bars), a danger notice when the save
// failed, and a footer with the selection count, Cancel and "Add selected" (the default button, which
// closes the sheet once the keywords are saved). Its own run starts when it is first shown; closing the
// sheet stops that run.
//
// Thread-safety: GUI thread only.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "Vantrel/ASO/SuggestKeywordsModel.hpp"
#include "Vantrel/ASO/Views/AdvisorSheetFrame.hpp"

class QCheckBox;
class QPushButton;
class QVBoxLayout;

namespace vantrel::app {

class RoundedPanel;
class SheetNotice;
class TokenLabel;

class SuggestKeywordsSheet : public QDialog {
    Q_OBJECT
public:
    SuggestKeywordsSheet(ManagedApp app, std::string country, SuggestKeywordsModel::Services services,
                         QWidget* parent = nullptr);

    SuggestKeywordsModel& model() { return *model_; }
    QPushButton* closeButton() const { return frame_.closeButton(); }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* retryButton() const { return frame_.retryButton(); }
    TokenLabel* footerText() const { return frame_.footerText(); }
    SheetNotice* saveNotice() const { return notice_; }
    // The rows' checkboxes, in display order.
    std::vector<QCheckBox*> checkBoxes() const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Row {
        std::string term;
        QCheckBox* box;
        RoundedPanel* panel;
    };

    void refresh();
    void rebuildRows();
    void addSelected();

    SuggestKeywordsModel* model_;
    AdvisorSheetFrame frame_;
    QVBoxLayout* rowsLayout_;
    std::vector<Row> rows_;
    std::vector<std::pair<std::string, bool>> shownRows_;  // term and whether it is tracked
    SheetNotice* notice_;
    QPushButton* cancel_;
    QPushButton* add_;
};

}  // namespace vantrel::app
