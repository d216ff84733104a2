// Vantrel/ASO/Views/ASOAuditSheet.hpp
//
// The AI audit sheet over its model: a header with Close (Escape), the phase's page (a spinner with
// its stage, the failure with "Try again", or the report: the score card, then the findings grouped by
// severity), and a footer with the findings count and Done (the default button). Its own run starts
// when it is first shown; closing the sheet stops that run.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>

#include "Vantrel/ASO/ASOAuditModel.hpp"
#include "Vantrel/ASO/Views/AdvisorSheetFrame.hpp"

class QPushButton;

namespace vantrel::app {

class TokenLabel;

class ASOAuditSheet : public QDialog {
    Q_OBJECT
public:
    ASOAuditSheet(ManagedApp app, ASOAuditModel::Services services, QWidget* parent = nullptr);

    ASOAuditModel& model() { return *model_; }
    QPushButton* closeButton() const { return frame_.closeButton(); }
    QPushButton* doneButton() const { return done_; }
    QPushButton* retryButton() const { return frame_.retryButton(); }
    TokenLabel* footerText() const { return frame_.footerText(); }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    QWidget* reportView(const AuditReport& report);
    QWidget* scoreCard(const AuditReport& report, QWidget* parent);
    QWidget* findingCard(const AuditFinding& finding, QWidget* parent);

    ASOAuditModel* model_;
    AdvisorSheetFrame frame_;
    QWidget* report_ = nullptr;
    QPushButton* done_;
};

}  // namespace vantrel::app
