// Vantrel/ASO/Views/RankAlertRow.hpp
//
// One rank alert: its symbol, the quoted term with the summary in the alert's tone, and the detail
// wrapping below, on a tinted rounded panel outlined in the same tone.
//
// Thread-safety: GUI thread only.
#pragma once

#include "Core/Tracking/RankVelocityDetector.hpp"
#include "Vantrel/Design/RoundedPanel.hpp"

namespace vantrel::app {

class TokenLabel;

class RankAlertRow : public RoundedPanel {
    Q_OBJECT
public:
    explicit RankAlertRow(const RankVelocityDetector::Alert& alert, QWidget* parent = nullptr);

    TokenLabel* summary() const { return summary_; }
    TokenLabel* detail() const { return detail_; }

private:
    TokenLabel* summary_;
    TokenLabel* detail_;
};

}  // namespace vantrel::app
