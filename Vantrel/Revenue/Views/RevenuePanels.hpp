// Vantrel/Revenue/Views/RevenuePanels.hpp
//
// The panels the revenue tab shows in place of the dashboard: the vendor set-up, no data (or a failed
// first pull), no sales, the rows of the vendor's other apps, and the per-day diagnosis of a pull in
// which no day came back. Their buttons pull again or open the settings.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace vantrel::app {

class RevenueController;

struct RevenuePanels {
    struct Actions {
        std::function<void()> refresh;
        std::function<void()> openSettings;
    };
    static QWidget* vendorSetup(const Actions& actions, QWidget* parent);
    static QWidget* noData(const std::optional<std::string>& failure, const Actions& actions,
                           QWidget* parent);
    static QWidget* noSales(const RevenueController& controller, QWidget* parent);
    static QWidget* unmatchedRows(const RevenueController& controller, QWidget* parent);
    static QWidget* pullDiagnostics(const RevenueController& controller, const Actions& actions,
                                    QWidget* parent);
};

}  // namespace vantrel::app
