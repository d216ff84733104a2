// Vantrel/Metadata/Views/MetadataTab.hpp
//
// The Metadata page of an app's screen: the status banner and the note on skipped folders over the
// locale-by-field matrix, all following the app's metadata controller through its signals (nothing
// polls). A click on a cell opens the field editor for that locale and field, translated from the app's
// source locale; the matrix's Pull goes to the host as pullRequested, so that it asks, like every other Pull,
// before replacing unpushed edits. The host's requests (review the pending changes, add a locale, expand
// English) are slots that open their sheets; a sheet the host makes itself (the submission for review) joins
// the same line through presentSheet.
//
// Sheets are window-modal dialogs on the tab's window, one at a time: a request made while one is open waits
// and opens when it closes; a request for a sheet already open or waiting changes nothing. Closing a sheet
// runs nothing; what it changed reaches the tab through the controller.
//
// Thread-safety: GUI thread only.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>

#include <QPointer>
#include <QWidget>

#include "Core/AI/TranslationPipeline.hpp"
#include "Core/Metadata/FieldType.hpp"

class QDialog;

namespace vantrel::app {

class MetadataController;
class MetadataMatrix;
class MetadataMatrixModel;
class MetadataSheetFactory;
class MetadataStatusBanner;
class TokenLabel;

class MetadataTab : public QWidget {
    Q_OBJECT
public:
    MetadataTab(MetadataController& controller, MetadataSheetFactory& sheets, QWidget* parent = nullptr);
    // Closes a sheet still open: it works on the controller, which may go before the sheet would.
    ~MetadataTab() override;

    MetadataStatusBanner* banner() const { return banner_; }
    // The one line naming the folders that were skipped as no locales; hidden without any.
    TokenLabel* strayFoldersNote() const { return strayNote_; }
    MetadataMatrix* matrix() const { return matrix_; }
    MetadataMatrixModel* matrixModel() const { return model_; }
    // The sheet on screen, if any, and how many wait behind it.
    QDialog* openSheet() const { return open_; }
    std::size_t waitingSheets() const { return waiting_.size(); }

    // The item a click on this cell edits.
    TranslationPipeline::Item editingItem(const std::string& locale, FieldType field) const;
    // Opens the sheet `make` returns (parented to the tab's window) when no other is open, else when the
    // ones before it closed; a `kind` already open or waiting changes nothing.
    void presentSheet(const std::string& kind, std::function<QDialog*()> make);

public slots:
    void openEditor(const std::string& locale, FieldType field);
    void requestPush();
    void requestAddLocale();
    void requestExpandEnglish();

signals:
    // The empty matrix's "Pull metadata" was pressed.
    void pullRequested();

private:
    void followState();
    void followStatus();
    void showNext();

    MetadataController& controller_;
    MetadataSheetFactory& sheets_;
    MetadataMatrixModel* model_;
    MetadataStatusBanner* banner_;
    TokenLabel* strayNote_;
    MetadataMatrix* matrix_;
    QPointer<QDialog> open_;
    std::string openKind_;
    std::deque<std::pair<std::string, std::function<QDialog*()>>> waiting_;
};

}  // namespace vantrel::app
