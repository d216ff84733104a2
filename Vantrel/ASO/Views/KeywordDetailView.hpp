// Vantrel/ASO/Views/KeywordDetailView.hpp
//
// The history of one tracked keyword, shown in place of the workspace's table: Back (also Alt+Left),
// the term with its storefront, notes and tracking line, three stat cards (our rank, popularity,
// authority) with their last change, a chart per series over whole-day marks, and every snapshot
// newest first. It holds the keyword's id and reads the keyword anew whenever the workspace changes;
// the workspace closes it when the keyword leaves the store.
//
// Thread-safety: GUI thread only.
#pragma once

#include <string>
#include <vector>

#include <QWidget>

namespace vantrel::app {

class ASOWorkspaceModel;
class TokenLabel;
namespace charts {
class LineChart;
}

class KeywordDetailView : public QWidget {
    Q_OBJECT
public:
    KeywordDetailView(ASOWorkspaceModel& model, std::string keywordID, QWidget* parent = nullptr);

    const std::string& keywordID() const { return keywordID_; }
    QWidget* backButton() const { return back_; }
    TokenLabel* trackingLine() const { return tracking_; }
    // The three stat cards' values and trends, in card order.
    const std::vector<TokenLabel*>& cardValues() const { return cardValues_; }
    const std::vector<TokenLabel*>& cardTrends() const { return cardTrends_; }
    // The charts shown (a series without points shows its placeholder instead).
    const std::vector<charts::LineChart*>& charts() const { return charts_; }
    QWidget* emptyState() const { return empty_; }
    int historyRows() const { return historyRows_; }

private:
    void rebuild();

    ASOWorkspaceModel& model_;
    std::string keywordID_;
    QWidget* back_;
    QWidget* content_ = nullptr;
    TokenLabel* tracking_ = nullptr;
    std::vector<TokenLabel*> cardValues_;
    std::vector<TokenLabel*> cardTrends_;
    std::vector<charts::LineChart*> charts_;
    QWidget* empty_ = nullptr;
    int historyRows_ = 0;
    std::string shownSnapshot_;
    std::size_t shownCount_ = static_cast<std::size_t>(-1);
};

}  // namespace vantrel::app
