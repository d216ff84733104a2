// Vantrel/Revenue/Views/RevenueEventsCard.hpp
//
// The events of the revenue window and what changed around the latest: the list of pushes, rank
// moves and versions (pointing at a row marks its event on the chart; a click shows the day that holds
// it), the proceeds before and after the latest event, and its funnel's conversion before and after.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <optional>

#include "Vantrel/Revenue/RevenueEvent.hpp"
#include "Vantrel/Revenue/RevenueImpact.hpp"

class QWidget;

namespace vantrel::app {

class RevenueController;

struct RevenueEventsCard {
    struct Hooks {
        std::function<void(const std::optional<RevenueEvent>&)> hover;
        std::function<void(const RevenueEvent&)> select;
    };
    static QWidget* eventsCard(const RevenueController& controller, const Hooks& hooks, QWidget* parent);
    static QWidget* eventImpactCard(const RevenueImpact::EventImpact& impact,
                                    const std::optional<std::string>& currency, QWidget* parent);
    static QWidget* funnelImpactCard(const RevenueImpact::FunnelImpact& impact, QWidget* parent);
};

}  // namespace vantrel::app
