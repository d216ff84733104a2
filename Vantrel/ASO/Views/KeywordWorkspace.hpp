// Vantrel/ASO/Views/KeywordWorkspace.hpp
//
// The Keywords sub-tab: the header (title, count line, "Add keyword", the AI and Export menus,
// "Refresh all"), the status strip, and a scrolling body of the current-state card, the health card,
// the rank alerts and the keyword rows (or the empty state). A row's click opens the keyword's
// history in place of the table; Back (or Alt+Left) returns. While the rows show, their "last
// refreshed" is read anew each minute.
//
// The auto-refresh runs while this page is on screen: showing it starts one, hiding it (another
// sub-tab, tab or app) stops it, and closing the add or discover sheet starts one again.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

#include "Vantrel/ASO/Views/ASOTabSlots.hpp"
#include "Vantrel/Design/RoundedPanel.hpp"

class QLabel;
class QListView;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vantrel::app {

class ASOHealthHeader;
class ASOWorkspaceModel;
class KeywordDetailView;
class KeywordListModel;
class Spinner;
class TokenLabel;
class ToneSymbol;

class KeywordWorkspace : public QWidget {
    Q_OBJECT
public:
    KeywordWorkspace(ASOWorkspaceModel& model, ASOTabContext context, QWidget* parent = nullptr);
    ~KeywordWorkspace() override;

    ASOWorkspaceModel& model() const { return model_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* aiButton() const { return ai_; }
    QPushButton* exportButton() const { return export_; }
    QPushButton* refreshAllButton() const { return refreshAll_; }
    TokenLabel* countLine() const { return countLine_; }
    QWidget* strip() const { return strip_; }
    TokenLabel* stripText() const { return stripText_; }
    QPushButton* stripClose() const { return stripClose_; }
    QListView* rows() const { return rows_; }
    QWidget* emptyState() const { return empty_; }
    QWidget* healthCard() const { return healthCard_; }
    QWidget* alerts() const { return alerts_; }
    KeywordDetailView* detail() const { return detail_; }
    QAction* action(const QString& text) const;

    void openAddSheet();
    void openDiscoverSheet();
    void openSuggestSheet();
    void openAuditSheet();
    void openRewriteSheet();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeStrip();
    QWidget* makeBody();
    QWidget* makeEmptyState(QWidget* parent);
    void refresh();
    void refreshStrip();
    void refreshAlerts();
    void resizeRows();
    void showDetail();
    void present(QDialog* sheet, bool refreshAfter);
    // The tab's context with the app as the store holds it now.
    ASOTabContext sheetContext() const;

    ASOWorkspaceModel& model_;
    ASOTabContext context_;
    QStackedWidget* stack_;
    QWidget* table_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* ai_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* refreshAll_ = nullptr;
    TokenLabel* countLine_ = nullptr;
    RoundedPanel* strip_ = nullptr;
    QProgressBar* stripBar_ = nullptr;
    Spinner* stripSpinner_ = nullptr;
    ToneSymbol* stripSymbol_ = nullptr;
    TokenLabel* stripText_ = nullptr;
    QPushButton* stripClose_ = nullptr;
    RoundedPanel* healthCard_ = nullptr;
    ASOHealthHeader* health_ = nullptr;
    QWidget* alerts_ = nullptr;
    QVBoxLayout* alertsLayout_ = nullptr;
    RoundedPanel* tablePanel_ = nullptr;
    QListView* rows_ = nullptr;
    KeywordListModel* listModel_ = nullptr;
    QWidget* empty_ = nullptr;
    KeywordDetailView* detail_ = nullptr;
    QAction* rewrite_ = nullptr;
    bool onScreen_ = false;
};

}  // namespace vantrel::app
