// Vantrel/Revenue/Views/RevenueBreakdowns.hpp
//
// The clickable lists of the revenue dashboard: the top countries and every SKU of the window, and the
// discovery sources. A row scopes the dashboard to itself through the controller's filters; the row of
// the active filter clears them all. The summed tail ("Other") only tells what it holds.
//
// Thread-safety: GUI thread only.
#pragma once

class QWidget;

namespace vantrel::app {

class RevenueController;

struct RevenueBreakdowns {
    static QWidget* countryList(RevenueController& controller, QWidget* parent);
    static QWidget* skuList(RevenueController& controller, QWidget* parent);
    static QWidget* sourceList(RevenueController& controller, QWidget* parent);
    // Clears the three filters, one after the other.
    static void clearFilters(RevenueController& controller);
};

}  // namespace vantrel::app
