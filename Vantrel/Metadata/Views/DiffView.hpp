// Vantrel/Metadata/Views/DiffView.hpp
//
// The window-modal sheet in which the user reviews every pending change before a push: one card per
// change with its kind, field, locale and the values before and after (a change a push held back as
// changed on App Store Connect with the live value and the buttons to pull or overwrite it), a tick to choose
// it, the status of the controller's operation, and the footer with "Select all/none", Cancel and Push (which
// asks first). Every rule is the DiffViewModel's; while the controller's status is busy Escape and the
// window's close button do nothing, as the footer buttons; while the session is busy otherwise (a
// screenshot transfer) Push is disabled with the reason as its tooltip.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>

#include <QDialog>

#include "Vantrel/Foundation/Alerts.hpp"
#include "Vantrel/Metadata/DiffViewModel.hpp"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace vantrel::app {

class SheetHeader;
class SheetNotice;
class TokenLabel;

class DiffView : public QDialog {
    Q_OBJECT
public:
    // `alerts` asks the confirmation; without one, a message box over this sheet does.
    explicit DiffView(PushReviewController& controller, Alerts* alerts = nullptr, QWidget* parent = nullptr);
    ~DiffView() override;

    DiffViewModel& model() { return model_; }
    QPushButton* selectionButton() const { return selectionButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* pushButton() const { return pushButton_; }
    // The tick of the change with this id, when a card shows it.
    QCheckBox* checkBox(const std::string& id) const;
    // "Pull this field" and "Overwrite" of the held-back change with this id, when a card shows them.
    QPushButton* rowAction(const std::string& id, const QString& title) const;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildRows();
    QWidget* changedOnASCRow(const PendingChange& change, QWidget* parent);
    void refresh();
    void confirmPush();

    DiffViewModel model_;
    std::unique_ptr<Alerts> ownAlerts_;
    Alerts* alerts_;
    SheetHeader* header_;
    TokenLabel* counter_;
    SheetNotice* notice_;
    QWidget* progressRow_;
    QProgressBar* progress_;
    TokenLabel* progressText_;
    TokenLabel* sentence_;
    QStackedWidget* body_;
    QWidget* rowsHolder_;
    QVBoxLayout* rowsLayout_;
    QPushButton* selectionButton_;
    QPushButton* cancelButton_;
    QPushButton* pushButton_;
    std::vector<std::pair<std::string, QCheckBox*>> checks_;
    std::vector<std::pair<std::string, QPushButton*>> rowActions_;
};

}  // namespace vantrel::app
