// Vantrel/History/Views/HistorySessionDetail.hpp
//
// The detail pane of one push session: the push's date with the version pill, the platform pill and
// the outcome badge, the statistics, then one card per entry in display order, each with its locale,
// field, status, the recorded error of a failed entry and the line diff. Read-only. Cards are made as
// they scroll into view, so the diffs of cards never scrolled to are never computed.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

#include "Vantrel/History/SessionDetailTexts.hpp"

class QScrollArea;
class QVBoxLayout;

namespace vantrel::app {

class HistorySessionDetail : public QWidget {
    Q_OBJECT
public:
    explicit HistorySessionDetail(const PushSession& session, QWidget* parent = nullptr);

    const SessionDetailTexts& texts() const { return texts_; }
    int builtCards() const { return built_; }
    QScrollArea* scrollArea() const { return scroll_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* header();
    QWidget* card(const SessionDetailTexts::Card& card);
    void buildVisibleCards();

    SessionDetailTexts texts_;
    QScrollArea* scroll_;
    QWidget* cards_;
    QVBoxLayout* cardsLayout_;
    int built_ = 0;
    int builtHeight_ = 20;  // the top padding, then each built card and its spacing
};

}  // namespace vantrel::app
