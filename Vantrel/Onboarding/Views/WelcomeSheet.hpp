// Vantrel/Onboarding/Views/WelcomeSheet.hpp
//
// The first-run sheet (window-modal, 760 × 580, fixed): a welcome page, the App Store Connect key step
// and a closing page, with a step badge, a close button (Esc) and a footer of the page's buttons
// around a progress indicator. Return presses the primary button whenever it is enabled. The sheet
// owns its own key form model; only a key the model verified is kept, and closing the sheet mid-check
// stores nothing. It writes no setting: its presenter learns that it closed from finished(), and
// `onAddFirstApp` is called once, just before it closes, when the user chooses to import apps with a
// validated key. The key step checks a stored key when it is entered, or once the model's read of it
// arrived when the step was entered before.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>

#include <QDialog>

#include "Vantrel/Foundation/DesktopServices.hpp"
#include "Vantrel/Foundation/FilePicker.hpp"
#include "Vantrel/Onboarding/WelcomeFlow.hpp"
#include "Vantrel/Settings/ASCSettingsViewModel.hpp"

class QAbstractButton;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace vantrel::app {

class TokenLabel;
class SymbolView;
class KeyFileDropZone;

class WelcomeSheet : public QDialog {
    Q_OBJECT
public:
    WelcomeSheet(ASCSettingsViewModel::Dependencies model, FilePicker& files, DesktopServices& desktop,
                 std::function<void()> onAddFirstApp, QWidget* parent);

    ActivationStep currentStep() const { return step_; }
    ASCSettingsViewModel& model() { return *model_; }
    TokenLabel* statusText() const { return statusText_; }
    QPushButton* primaryButton() const { return primary_; }
    QAbstractButton* closeButton() const { return close_; }
    QLineEdit* keyIDField() const { return keyField_; }
    QLineEdit* issuerIDField() const { return issuerField_; }
    QPushButton* validateButton() const { return validate_; }
    KeyFileDropZone* dropZone() const { return dropZone_; }
    // The buttons on the footer's left, by their text.
    QPushButton* secondaryButton(const QString& text) const;

    void done(int result) override;

private:
    void go(ActivationStep step);
    void primaryPressed();
    void refresh();
    // The key step's check of a stored key, when the step was entered before the key was read.
    void checkOnEntryOnceRead();
    void chooseFile();
    QWidget* makeIntro();
    QWidget* makeKeyStep();
    QWidget* makeReady();

    ASCSettingsViewModel* model_;
    FilePicker& files_;
    DesktopServices& desktop_;
    std::function<void()> onAddFirstApp_;
    ActivationStep step_ = ActivationStep::intro;
    bool checkWhenRead_ = false;

    SymbolView* badgeSymbol_;
    TokenLabel* badgeText_;
    QAbstractButton* close_;
    QStackedWidget* pages_;
    QStackedWidget* secondary_;
    QWidget* progress_;
    QPushButton* primary_;

    QLineEdit* keyField_;
    QLineEdit* issuerField_;
    KeyFileDropZone* dropZone_;
    SymbolView* keySeal_;
    TokenLabel* keyName_;
    TokenLabel* dropHint_;
    QPushButton* fileButton_;
    QPushButton* validate_;
    QWidget* statusRow_;
    SymbolView* statusSymbol_;
    TokenLabel* statusText_;

    TokenLabel* readyTitle_;
    TokenLabel* readyBody_;
};

}  // namespace vantrel::app
