// Vantrel/Competitors/Views/AddCompetitorSheet.hpp
//
// The sheet that finds apps on the public App Store, by name or in a top chart, and tracks them as
// competitors: header with "Close", the two-way mode switch, the search pane or the chart pane with its
// pickers, and the error banner. No button is default, so Return in the search field searches and
// leaves the sheet open; Escape closes it. A category mismatch asks with a window-modal message box
// over the sheet, "Track anyway" or "Cancel" (Escape); a newer mismatch replaces the open question.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

#include "Vantrel/Competitors/AddCompetitorModel.hpp"

class QButtonGroup;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

namespace vantrel::app {

class AppIconSource;
class Spinner;
class TokenLabel;

class AddCompetitorSheet : public QDialog {
    Q_OBJECT
public:
    AddCompetitorSheet(CompetitorsController& controller, std::string defaultCountry, AppIconSource& icons,
                       QWidget* parent = nullptr);
    ~AddCompetitorSheet() override;

    AddCompetitorModel& model() { return model_; }
    QLineEdit* searchField() const { return searchField_; }
    QMessageBox* mismatchQuestion() const { return question_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeModeSwitch();
    struct Pane {
        QHBoxLayout* bar = nullptr;
        QStackedWidget* content = nullptr;
        QWidget* placeholder = nullptr;
        QVBoxLayout* rows = nullptr;
    };
    // A pane: its bar, a divider, and content pages for the placeholder, loading and the results.
    QWidget* makePane(Pane& parts, const QString& loadingText);
    QWidget* makeSearchPane();
    QWidget* makeChartPane();
    QWidget* makeErrorBanner();
    QComboBox* countryPicker(QWidget* parent);
    void showSearch();
    void showChart();
    void showError();
    void showMismatch();
    void refillRows(QVBoxLayout* list, bool search);

    AddCompetitorModel model_;
    AppIconSource& icons_;
    bool appeared_ = false;
    QButtonGroup* modes_ = nullptr;
    QStackedWidget* panes_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    Spinner* searchSpinner_ = nullptr;
    QComboBox* searchCountry_ = nullptr;
    QStackedWidget* searchContent_ = nullptr;
    QVBoxLayout* searchRows_ = nullptr;
    QWidget* searchPlaceholder_ = nullptr;
    QComboBox* kindPicker_ = nullptr;
    QComboBox* chartCountry_ = nullptr;
    QComboBox* genrePicker_ = nullptr;
    QStackedWidget* chartContent_ = nullptr;
    QVBoxLayout* chartRows_ = nullptr;
    QWidget* chartPlaceholder_ = nullptr;
    QWidget* errorArea_ = nullptr;
    TokenLabel* errorText_ = nullptr;
    QPointer<QMessageBox> question_;
};

}  // namespace vantrel::app
