// Vantrel/Revenue/Views/RevenueAICard.hpp
//
// The AI reading of the revenue window, as the controller's analysis stands: an invitation to run it,
// the run in progress, a failure with Retry, or the summary with its confidence, the findings and
// Re-analyze.
//
// Thread-safety: GUI thread only.
#pragma once

class QWidget;

namespace vantrel::app {

class RevenueController;

struct RevenueAICard {
    static QWidget* make(RevenueController& controller, QWidget* parent);
};

}  // namespace vantrel::app
