// Vantrel/Home/Views/ImportAppsView.hpp
//
// The import mode of the add-app sheet over its ImportAppsModel: a header, then by the load state a
// spinner ("Asking App Store Connect for your apps…"), the failure with "Try again", the empty team,
// or one row per app (a tick box, name and bundle ID, "Already added" greyed for apps the workspace
// has), and a footer with "Select all"/"Deselect all", the import error, the step of an import
// running, Cancel and the import button. It starts loading when shown; the model (and its load or
// import) ends with the view.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QWidget>

#include "Vantrel/Home/ImportAppsModel.hpp"

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace vantrel::app {

class TokenLabel;

class ImportAppsView : public QWidget {
    Q_OBJECT
public:
    ImportAppsView(std::unique_ptr<ImportAppsModel> model,
                   std::function<void(const std::string&, bool)> onCreate, std::function<void()> dismiss,
                   QWidget* parent = nullptr);

    ImportAppsModel& model() { return *model_; }
    // The import button: the sheet's default action in this mode.
    QPushButton* importButton() const { return import_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void fillRows();

    std::unique_ptr<ImportAppsModel> model_;
    std::function<void(const std::string&, bool)> onCreate_;
    std::function<void()> dismiss_;
    bool loadStarted_ = false;
    ImportAppsModel::LoadState shownState_ = ImportAppsModel::LoadState::idle;
    QStackedLayout* content_;
    QWidget* loadingPage_;
    QWidget* failedPage_;
    QLabel* failureText_;
    QWidget* emptyPage_;
    QWidget* listPage_;
    QVBoxLayout* rows_;
    std::map<std::string, QCheckBox*> ticks_;
    std::size_t rowsSelectable_ = 0;
    QPushButton* toggleAll_;
    QWidget* errorBox_;
    TokenLabel* error_;
    TokenLabel* progress_;
    QPushButton* import_;
};

}  // namespace vantrel::app
