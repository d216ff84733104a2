// Vantrel/ASO/Views/DiscoverResultList.hpp
//
// The discover sheet's list of the terms a sweep found, in the sweep's order, over its model: each row
// a check box (disabled while the term is tracked in the sheet's storefront), the term with a
// "tracked" badge, the prefixes that surfaced it, its best rank ("rank #1") and, from two prefixes on,
// "2× match"; a ticked row is tinted, and a divider follows every row.
//
// Only the rows on screen exist: a few row widgets, enough to fill the viewport, are bound to the terms
// under it and bound again as it scrolls or resizes. So a list of ten thousand terms is built in the
// time a screenful takes, and a tick or "Select all" binds those rows again in place. No row is ever
// deleted before the list is: a check box whose click is being delivered stays alive.
//
// A click on a row's check box asks for its term to be ticked or unticked (ticked()); the ticks shown
// are the model's, after refreshRows().
//
// Thread-safety: GUI thread only.
#pragma once

#include <string>
#include <vector>

#include <QAbstractScrollArea>

#include "Vantrel/ASO/DiscoverSweepModel.hpp"

class QCheckBox;

namespace vantrel::app {

class DiscoverResultList : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int rowHeight = 52;

    explicit DiscoverResultList(const DiscoverSweepModel& sweep, QWidget* parent = nullptr);

    int rowCount() const;
    // Whether each result is tracked in the sheet's storefront, in the sweep's order; missing ones
    // count as not tracked.
    void setTracked(std::vector<bool> tracked);
    bool isTracked(int index) const;
    // The sweep's results were replaced: the list starts again at its top.
    void resultsChanged();
    // The ticks changed: the rows on screen show them.
    void refreshRows();
    // The check box of result `index` while its row is on screen; none otherwise.
    QCheckBox* checkBox(int index) const;
    void scrollToRow(int index);

signals:
    void ticked(const std::string& term, bool on);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    class Row;

    void updateScrollRange();
    void layoutRows();

    const DiscoverSweepModel& sweep_;
    std::vector<bool> tracked_;
    std::vector<Row*> rows_;  // the pool, children of the viewport; grown, never shrunk
};

}  // namespace vantrel::app
