// Vantrel/History/Views/HistoryTab.hpp
//
// The History tab of one app. Without push history, one placeholder ("No pushes yet"); otherwise the
// list pane (header with the count line, the coach-mark target of the history step; the Filter field
// with its clear button; the Status and Locale menus; the session list, a list view with a painted
// row per session) beside the selected session's detail, or "Select a push session". The tab reads
// the history when first shown and follows the store's changes through its model, off the GUI thread:
// until the first read is in, the list pane says it is reading; after that, the last sessions stay
// shown while a new read runs. Only the rows on screen make their texts, and while shown their
// relative dates are read anew each minute.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <memory>

#include <QWidget>

#include "Vantrel/History/HistoryTabModel.hpp"

class QComboBox;
class QLineEdit;
class QListView;
class QAction;
class QSplitter;
class QStackedLayout;
class QStackedWidget;

namespace vantrel::app {

class HistorySessionDetail;
class SessionListModel;
class TokenLabel;
class UnavailableView;

class HistoryTab : public QWidget {
    Q_OBJECT
public:
    using Now = std::function<TimePoint()>;

    // `pool` reads the history; it outlives the tab.
    HistoryTab(std::shared_ptr<CoreStore> store, StoreChanges* changes, std::string appID, TaskPool& pool,
               QWidget* parent = nullptr, Now now = {}, Scheduler* scheduler = nullptr);

    HistoryTabModel& model() { return *model_; }
    QWidget* header() const { return header_; }
    TokenLabel* countLabel() const { return count_; }
    QLineEdit* searchField() const { return search_; }
    QAction* clearAction() const { return clear_; }
    QComboBox* statusMenu() const { return status_; }
    QComboBox* localeMenu() const { return locale_; }
    QListView* sessionList() const { return list_; }
    // The shown detail, or null while the pane shows its placeholder.
    HistorySessionDetail* detail() const { return detail_; }
    bool showsEmptyHistory() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* listPane();
    void historyChanged();
    void filterChanged();
    void showRows();
    void showSelection(bool rowsChanged);

    HistoryTabModel* model_;
    Now now_;
    QStackedLayout* pages_;
    UnavailableView* empty_;
    QWidget* header_;
    TokenLabel* count_;
    QLineEdit* search_;
    QAction* clear_;
    QComboBox* status_;
    QComboBox* locale_;
    QListView* list_;
    SessionListModel* rows_;
    QStackedWidget* detailPane_;
    UnavailableView* noSelection_;
    HistorySessionDetail* detail_ = nullptr;
    std::string detailSessionId_;
};

}  // namespace vantrel::app
