// Vantrel/Revenue/Views/RevenueDashboard.hpp
//
// The revenue dashboard: one scrolling column of the filter bar, the note naming report rows left out
// of the totals (their figures would carry them out of range), the KPI strip, the analytics section,
// the discovery sources, the funnel impact, the daily proceeds chart, the events and their impact, the
// AI reading, the country and SKU breakdowns and the closing note. It is built again from the
// controller whenever what it shows changes (once per turn of the event loop); the day under the
// pointer and the event pointed at in the list are its own.
//
// Thread-safety: GUI thread only.
#pragma once

#include <optional>

#include <QScrollArea>

#include "Core/Foundation/Time.hpp"
#include "Vantrel/Revenue/RevenueEvent.hpp"

namespace vantrel::app {

class RevenueController;

class RevenueDashboard : public QScrollArea {
    Q_OBJECT
public:
    explicit RevenueDashboard(RevenueController& controller, QWidget* parent = nullptr);

    // Builds the column now, whatever is pending.
    void rebuild();
    QWidget* sections() const { return sections_; }

    const std::optional<TimePoint>& hoverDate() const { return hoverDate_; }
    const std::optional<RevenueEvent>& hoveredEvent() const { return hoveredEvent_; }
    void setHoverDate(std::optional<TimePoint> date);
    void setHoveredEvent(std::optional<RevenueEvent> event);

signals:
    void hoverChanged();

private:
    void scheduleRebuild();
    QWidget* filterBar(QWidget* parent);
    QWidget* leftOutNote(const std::string& leftOut, QWidget* parent);
    QWidget* asoContextNote(QWidget* parent);
    QWidget* dailyProceedsCard(QWidget* parent);

    RevenueController& controller_;
    QWidget* column_;
    QWidget* sections_ = nullptr;
    bool pending_ = false;
    std::optional<TimePoint> hoverDate_;
    std::optional<RevenueEvent> hoveredEvent_;
};

}  // namespace vantrel::app
