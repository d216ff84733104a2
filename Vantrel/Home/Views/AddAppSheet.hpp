// Vantrel/Home/Views/AddAppSheet.hpp
//
// The add-app sheet: a segmented choice between importing the team's apps (ImportAppsView, made anew
// each time the mode is shown) and adding one app by hand with a form over AddAppSheetModel
// (identity with the App Store ID lookup, an optional key of the app's own with its .p8 file, the
// metadata folder, pull after create), an error section, and Cancel / Create. The first mode is the
// import when an application-wide key is stored. The form's values survive mode switches.
//
// Return presses the shown mode's default button (Import or Create) when it is enabled, wherever the
// focus is in the sheet.
//
// Create: the duplicate notice (with "Open … instead") or the failure stays in the sheet, under the
// form and above the footer, where it shows without scrolling; a success
// reports the new app's id with the pull choice and closes the sheet. While the own key, the record
// and the folder are set up, the footer shows the step and Create is off; closing the sheet stops
// that work.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QDialog>

#include "Vantrel/Foundation/FilePicker.hpp"
#include "Vantrel/Home/AddAppSheetModel.hpp"
#include "Vantrel/Home/ImportAppsModel.hpp"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace vantrel::app {

class ActivityIndicator;
class SymbolView;
class TokenLabel;
class ImportAppsView;

class AddAppSheet : public QDialog {
    Q_OBJECT
public:
    enum class Mode { importFromASC, manual };
    using OnCreate = std::function<void(const std::string& appID, bool pull)>;

    struct Dependencies {
        std::shared_ptr<CoreStore> store;
        AppsQuery& apps;
        KeychainStore keychain;
        AddAppSheetModel::ClientFactory lookupClients;
        ImportAppsModel::ClientLoader importClient;
        TaskPool& pool;
        FilePicker& picker;
        bool hasGlobalKey = false;
    };

    AddAppSheet(Dependencies dependencies, OnCreate onCreate, QWidget* parent = nullptr);

    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    AddAppSheetModel& model() { return *model_; }
    ImportAppsView* importView() const { return importView_; }
    const std::optional<QString>& creationError() const { return creationError_; }

    void create();
    void chooseFolder();
    void choosePrivateKeyFile();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* defaultButton() const;
    // Clicks the shown mode's default button when it is enabled.
    void pressDefault();
    QWidget* makeForm();
    void showFields();
    void showLookup();
    void showState();
    std::unique_ptr<AddAppSheetModel> makeModel() const;

    Dependencies deps_;
    OnCreate onCreate_;
    std::unique_ptr<AddAppSheetModel> model_;
    Mode mode_ = Mode::manual;
    std::optional<QString> creationError_;
    std::optional<AddAppSheetModel::DuplicateAppError> duplicate_;

    QButtonGroup* modes_;
    QStackedLayout* content_;
    QWidget* importHolder_;
    ImportAppsView* importView_ = nullptr;
    QWidget* manual_;
    QLineEdit* displayName_;
    QLineEdit* bundleId_;
    QLineEdit* appStoreId_;
    QPushButton* lookUp_;
    SymbolView* lookupIcon_;
    ActivityIndicator* lookupBusy_;
    TokenLabel* lookupText_;
    QCheckBox* ownKey_;
    QWidget* ownKeyRows_;
    QLineEdit* keyID_;
    QLineEdit* issuerID_;
    SymbolView* keySeal_;
    QLabel* keyFile_;
    TokenLabel* keyProblem_;  // why the last file chosen is no usable key
    QPushButton* chooseKey_;
    QLineEdit* vendor_;
    QLabel* folderPath_;
    QPushButton* useDefault_;
    QCheckBox* pull_;
    QWidget* errorSection_;
    QLabel* errorText_;
    QPushButton* openDuplicate_;
    ActivityIndicator* creatingBusy_;
    QLabel* creatingStep_;
    QPushButton* createButton_;
};

}  // namespace vantrel::app
