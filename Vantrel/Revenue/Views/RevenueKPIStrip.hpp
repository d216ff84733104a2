// Vantrel/Revenue/Views/RevenueKPIStrip.hpp
//
// The three tiles at the top of the revenue dashboard: proceeds and units with their change against
// the window before, and the active countries.
//
// Thread-safety: GUI thread only.
#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "Vantrel/Revenue/RevenueTabRules.hpp"

class QWidget;

namespace vantrel::app {

class RevenueController;

struct KPICard {
    QString title;
    QString value;
    QString subtitle;
    QString systemImage;
    RevenueTint tint;
    std::optional<double> delta;
    std::optional<std::vector<double>> sparkline;

    QWidget* make(QWidget* parent) const;
};

struct RevenueKPIStrip {
    static std::vector<KPICard> cards(const RevenueController& controller);
    static QWidget* make(const RevenueController& controller, QWidget* parent);
    // The badge of a change: its arrow and its size, in the direction's colour.
    static QWidget* deltaBadge(double change, double points, QWidget* parent);
};

}  // namespace vantrel::app
