// Vantrel/Reviews/Views/ReviewsTab.hpp
//
// One app's customer reviews, the ASO tab's Reviews sub-tab: a header with the cached count, the pull's
// status and "Refresh"; an empty-state card while nothing is cached; else the rating distribution, the
// sentiment buckets with the top themes, and every cached review newest first with the response the
// reply log knows and its reply action. Everything shown is recomputed from the review cache and the
// reply log when either changes for this app; while the tab is shown, the rows' dates and the
// responses' "2 hours ago" are read anew each minute, in place. Texts from outside (reviews, replies, a
// failure) wrap inside a word longer than the line, so none widens the tab. A failed pull's description shows
// in the danger colour in the header; per-review classification errors are the status's tooltip. It keeps the
// app session's controller while it lives, so a pull it shows may outlive the session and the page alike.
//
// A reload keeps the rows whose review and response are unchanged and makes only the others, so a large
// cache stays quick to reload; the store's and the controller's news of one pull reach it as one reload.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "Core/Foundation/Time.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Core/Tracking/CachedReview.hpp"
#include "Vantrel/Foundation/Scheduler.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"
#include "Vantrel/Reviews/ReviewReplyLog.hpp"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantrel::app {

class BlockColumn;
class ReviewsController;
class TokenLabel;

class ReviewsTab : public QWidget {
    Q_OBJECT
public:
    // `scheduler` none: the application's timers.
    ReviewsTab(std::shared_ptr<CoreStore> store, StoreChanges& changes,
               std::shared_ptr<ReviewsController> controller, QWidget* parent = nullptr,
               Scheduler* scheduler = nullptr);

    // Opens the reply sheet of one cached review.
    void openReply(const std::string& reviewID);

    void reload();

private:
    // A label whose text says how long ago something was.
    struct TimedText {
        QPointer<TokenLabel> label;
        std::function<std::string(TimePoint now)> text;
    };

    // One review's card with what it was made from.
    struct Row {
        QWidget* widget = nullptr;
        CachedReview review;
        std::optional<ReviewReplyLog::Entry> entry;
        std::vector<TimedText> timed;
    };

    // Reloads once the news that arrived together has been taken in.
    void scheduleReload();
    void rebuildBody(const std::vector<CachedReview>& reviews);
    void syncRows(const std::vector<CachedReview>& reviews);
    void showTimes();
    void refreshStatus();
    QWidget* makeEmptyCard();
    QWidget* makeSummary(const std::vector<CachedReview>& reviews);
    Row makeRow(const CachedReview& review, const std::optional<ReviewReplyLog::Entry>& entry);

    std::shared_ptr<CoreStore> store_;
    std::shared_ptr<ReviewsController> kept_;
    ReviewsController& controller_;
    QLabel* subtitle_ = nullptr;
    TokenLabel* status_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    QWidget* empty_ = nullptr;
    QPushButton* emptyPull_ = nullptr;
    QWidget* summary_ = nullptr;
    QWidget* recent_ = nullptr;
    BlockColumn* rows_ = nullptr;
    std::map<std::string, Row> rowsByID_;
    bool reloadPending_ = false;
};

}  // namespace vantrel::app
