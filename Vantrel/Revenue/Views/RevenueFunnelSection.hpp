// Vantrel/Revenue/Views/RevenueFunnelSection.hpp
//
// The analytics section of the revenue dashboard: the conversion funnel from impressions to paid
// units with the rate between each step, or the note that says why Apple's analytics cannot show.
//
// Thread-safety: GUI thread only.
#pragma once

class QWidget;

namespace vantrel::app {

class RevenueController;

struct RevenueFunnelSection {
    static QWidget* make(const RevenueController& controller, QWidget* parent);
};

}  // namespace vantrel::app
