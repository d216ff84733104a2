// Vantrel/Release/Views/SubmitToTestFlightSheet.hpp
//
// The window-modal sheet "Send to TestFlight" over an app's TestFlightController: the build picker, the
// "What to test" text, the beta groups with their checkboxes (only the box toggles, never the name),
// the Beta App Review switch while an external group is ticked, and the blocker; then, once the
// controller holds an outcome, that outcome with its step report in place of the form. Everything it
// edits goes straight into the controller, so the choices survive closing and reopening; only the
// in-flight flag is its own.
//
// Opening it refreshes the controller; closing it stops that refresh but never a submission, whose
// outcome stays in the controller. A failed refresh shows as a danger notice in place of the empty-list
// notices and the blocker. Return is a line break in the text; Ctrl+Return (and Return elsewhere) sends.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QDialog>
#include <QString>

#include "Vantrel/Release/TestFlightController.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace vantrel::app {

class SheetHeader;
class SheetNotice;
class SheetSectionLabel;
class Spinner;
class TokenLabel;

class SubmitToTestFlightSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 600;
    static constexpr int minimumHeight = 540;

    SubmitToTestFlightSheet(TestFlightController& controller, std::function<void()> onRequestBuildNewVersion,
                            QWidget* parent = nullptr);
    ~SubmitToTestFlightSheet() override;

    bool inFlight() const { return inFlight_; }
    // The parts the tests read.
    QComboBox* buildPicker() const { return picker_; }
    QPlainTextEdit* whatToTestEditor() const { return editor_; }
    QCheckBox* reviewSwitch() const { return reviewSwitch_; }
    QPushButton* sendButton() const { return send_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* doneButton() const { return done_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* tryAgainButton() const { return tryAgain_; }
    // The checkbox of each group row, in the controller's order.
    const std::vector<QToolButton*>& groupBoxes() const { return groupBoxes_; }

    void send();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QWidget* buildForm();
    QWidget* buildFooter();
    void refresh();
    void refreshBuilds();
    void refreshGroups();
    void refreshOutcome();
    void refreshFooter();
    QWidget* outcomeView(const TestFlightController::SubmitOutcome& outcome);

    TestFlightController& controller_;
    std::function<void()> onRequestBuildNewVersion_;
    bool inFlight_ = false;
    bool appeared_ = false;

    SheetHeader* header_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* buildsLoading_ = nullptr;
    TokenLabel* buildsLoadingText_ = nullptr;
    SheetNotice* noBuilds_ = nullptr;
    QComboBox* picker_ = nullptr;
    std::vector<std::pair<QString, QString>> shownBuilds_;  // id and row label
    SheetSectionLabel* whatToTestLabel_ = nullptr;
    QPlainTextEdit* editor_ = nullptr;
    QWidget* groupsLoading_ = nullptr;
    SheetNotice* noGroups_ = nullptr;
    QWidget* groupList_ = nullptr;
    QVBoxLayout* groupRows_ = nullptr;
    TestFlightController::Groups shownGroups_;
    std::vector<QString> shownRows_;  // what each group row shows
    std::vector<QToolButton*> groupBoxes_;
    QWidget* reviewCard_ = nullptr;
    QCheckBox* reviewSwitch_ = nullptr;
    SheetNotice* loadError_ = nullptr;
    SheetNotice* blocker_ = nullptr;
    QWidget* outcomePage_ = nullptr;
    std::optional<TestFlightController::SubmitOutcome> shownOutcome_;
    Spinner* statusSpinner_ = nullptr;
    TokenLabel* statusText_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* done_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* tryAgain_ = nullptr;
};

}  // namespace vantrel::app
