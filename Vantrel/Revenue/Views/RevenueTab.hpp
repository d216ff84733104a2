// Vantrel/Revenue/Views/RevenueTab.hpp
//
// An app's Revenue tab: the header over a divider over one panel that the controller's state chooses
// (the vendor set-up, the first pull's spinner, no data, the empty-window panels, or the dashboard).
// Coming on screen it refreshes stale exchange rates and pulls when nothing is loaded; new rates
// recompute the controller's figures. The controller outlives the tab.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>

#include <QWidget>

#include "Vantrel/Foundation/Scheduler.hpp"
#include "Vantrel/Revenue/RevenueTabRules.hpp"

class QStackedWidget;

namespace vantrel::app {

class AppSettings;
class FXRatesModel;
class RevenueController;
class RevenueDashboard;
class RevenueHeader;

class RevenueTab : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        RevenueController& controller;
        FXRatesModel& rates;
        AppSettings* settings = nullptr;
        std::function<void()> openSettings;
        Scheduler* scheduler = nullptr;  // the header's minute; none: the application's timers
    };
    explicit RevenueTab(Dependencies dependencies, QWidget* parent = nullptr);

    RevenueTabRules::Panel panel() const { return panel_; }
    RevenueHeader* header() const { return header_; }
    RevenueDashboard* dashboard() const { return dashboard_; }
    // The panel on show.
    QWidget* content() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshContent();

    RevenueController& controller_;
    FXRatesModel& rates_;
    std::function<void()> openSettings_;
    RevenueHeader* header_;
    QStackedWidget* stack_;
    RevenueDashboard* dashboard_;
    QWidget* spinner_;
    QWidget* panelPage_ = nullptr;
    RevenueTabRules::Panel panel_ = RevenueTabRules::Panel::noData;
};

}  // namespace vantrel::app
