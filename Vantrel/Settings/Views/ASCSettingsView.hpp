// Vantrel/Settings/Views/ASCSettingsView.hpp
//
// The App Store Connect pane: the key in use (a summary with "Test connection" and "Use a different
// key…"), or the form for a first or replacement key (Issuer ID, Key ID, the ".p8" file by picker or
// drop) that App Store Connect verifies before anything is saved, the vendor number for sales reports
// (saved as it is typed) and where the credentials are kept. Every rule is the form model's; the pane
// owns one model for its lifetime and opens the key guide.
//
// Each time the pane comes on screen it reads the stored key anew (unless a key is being entered or
// checked), since the key may have been saved elsewhere meanwhile. While a read is pending the key's
// buttons wait for it; a key typed or picked before the first read arrived stays in the form. The summary's
// heading follows the last check: "Connected" with the seal, or the failure's warning after a failed "Test
// connection". The key form gives the focus to its first field.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

#include "Vantrel/Foundation/DesktopServices.hpp"
#include "Vantrel/Foundation/FilePicker.hpp"
#include "Vantrel/Settings/ASCSettingsViewModel.hpp"

class QLineEdit;
class QPushButton;

namespace vantrel::app {

class TokenLabel;
class SymbolView;
class KeyStatusLine;

class ASCSettingsView : public QWidget {
    Q_OBJECT
public:
    ASCSettingsView(ASCSettingsViewModel::Dependencies dependencies, FilePicker& files,
                    DesktopServices& desktop, QWidget* parent = nullptr);

    ASCSettingsViewModel& model() { return *model_; }
    bool isEditing() const { return editing_; }

    // For tests: the pieces a user would reach.
    QWidget* summary() const { return summary_; }
    QWidget* form() const { return form_; }
    QLineEdit* issuerField() const { return issuerField_; }
    QLineEdit* keyField() const { return keyField_; }
    QLineEdit* vendorField() const { return vendorField_; }
    QPushButton* verifyButton() const { return verify_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* testButton() const { return test_; }
    QPushButton* differentKeyButton() const { return differentKey_; }
    TokenLabel* summaryHeading() const { return summaryHeading_; }
    void dropFiles(const QList<QUrl>& urls);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void chooseFile();
    void enteringDuringRead();
    void statusChanged();

    ASCSettingsViewModel* model_;
    FilePicker& files_;
    DesktopServices& desktop_;
    bool editing_ = false;
    bool awaitingVerify_ = false;

    QWidget* summary_;
    SymbolView* summarySeal_;
    TokenLabel* summaryHeading_;
    TokenLabel* summaryLine_;
    TokenLabel* summaryFile_;
    QPushButton* test_;
    QPushButton* differentKey_;
    KeyStatusLine* summaryStatus_;

    QWidget* form_;
    TokenLabel* formHeader_;
    TokenLabel* formTitle_;
    QLineEdit* issuerField_;
    QLineEdit* keyField_;
    QWidget* issuerHint_;
    TokenLabel* issuerHelp_;
    TokenLabel* issuerHintText_;
    QWidget* keyHint_;
    TokenLabel* keyHelp_;
    TokenLabel* keyHintText_;
    SymbolView* fileSeal_;
    TokenLabel* fileName_;
    QPushButton* fileButton_;
    QPushButton* verify_;
    QPushButton* cancel_;
    KeyStatusLine* rowStatus_;
    KeyStatusLine* formStatus_;

    QLineEdit* vendorField_;
    QWidget* vendorNotice_;
};

}  // namespace vantrel::app
