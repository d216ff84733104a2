// Vantrel/ASO/Views/DiscoverKeywordsSheet.hpp
//
// "Discover popular terms": prefixes (proposed from the app's name) swept through the store's search
// hints in a chosen storefront (Sweep, or Ctrl+Return in the prefixes), then every term found with the
// prefixes that surfaced it and its best rank; ticked terms are tracked in that storefront ("Add N to
// tracker", Return). Terms already tracked there are marked and cannot be ticked; a ticked term that
// becomes tracked there (another storefront chosen, or tracked meanwhile) is unticked. The panel shows
// tips, the sweep's progress, the results (DiscoverResultList: only the rows on screen are built, and
// a tick or "Select all" updates them in place), or the failure. A failed write keeps the sheet open
// with its error; Cancel, Close and Escape close it at any time, also during a sweep, which then runs
// out unseen.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>
#include <string>

#include <QDialog>

class QComboBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace vantrel {
class Sleeper;
}

namespace vantrel::app {

class ASOWorkspaceModel;
class DiscoverResultList;
class DiscoverSweepModel;
class TokenLabel;

class DiscoverKeywordsSheet : public QDialog {
    Q_OBJECT
public:
    DiscoverKeywordsSheet(ASOWorkspaceModel& workspace, const std::string& defaultCountry,
                          std::shared_ptr<const Sleeper> sleeper = {}, QWidget* parent = nullptr);

    DiscoverSweepModel& sweep() const { return *sweep_; }
    QPlainTextEdit* prefixes() const { return prefixes_; }
    QComboBox* country() const { return country_; }
    QPushButton* sweepButton() const { return sweepButton_; }
    TokenLabel* prefixLine() const { return prefixLine_; }
    QStackedWidget* panels() const { return panels_; }
    TokenLabel* foundLine() const { return found_; }
    TokenLabel* progressLine() const { return progressText_; }
    TokenLabel* failureText() const { return failure_; }
    TokenLabel* error() const { return error_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* selectAllButton() const { return selectAll_; }
    DiscoverResultList* resultList() const { return results_; }
    std::string currentCountry() const;

    void startSweep();
    void addSelected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    // The results were replaced: the count, which are tracked, the list from its top.
    void showResults();
    // Which results are tracked in the chosen storefront, for the list and "Select all".
    void markTracked();

    ASOWorkspaceModel& workspace_;
    DiscoverSweepModel* sweep_;
    QPlainTextEdit* prefixes_;
    QComboBox* country_;
    QPushButton* sweepButton_;
    TokenLabel* prefixLine_;
    QStackedWidget* panels_;
    QProgressBar* progress_;
    TokenLabel* progressText_;
    TokenLabel* found_;
    QPushButton* selectAll_;
    QPushButton* selectNone_;
    DiscoverResultList* results_;
    TokenLabel* failure_;
    TokenLabel* selectedLine_;
    TokenLabel* error_;
    QPushButton* cancel_;
    QPushButton* add_;
};

}  // namespace vantrel::app
