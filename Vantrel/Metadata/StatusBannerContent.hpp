// Vantrel/Metadata/StatusBannerContent.hpp
//
// What the Metadata tab's status banner shows for one operation status: nothing while idle; else a
// leading mark (spinner or symbol), an optional progress bar, the text and how it is set, and the tint
// (info while busy, success when completed, notice (the warning colour) for a completion that is a
// notice, danger when failed). Busy states with counts ("1/3 · "
// before the message, and a bar) include a pull that knows how many contexts it fetches.
//
// Thread-safety: pure functions.
#pragma once

#include <optional>

#include <QString>

#include "Vantrel/Foundation/OperationStatus.hpp"

namespace vantrel::app {

struct StatusBannerContent {
    enum class Tint { info, success, notice, danger };
    enum class Leading { spinner, symbol };

    Leading leading = Leading::spinner;
    QString symbol;                  // for Leading::symbol
    std::optional<double> fraction;  // the bar, 0...1
    QString text;
    bool secondaryText = false;  // the progress texts; the rest in the primary colour
    bool elideMiddle = false;    // one line, losing characters in its middle; else wrapped
    bool selectable = false;
    bool copyButton = false;
    Tint tint = Tint::info;
    friend bool operator==(const StatusBannerContent&, const StatusBannerContent&) = default;

    // What the banner shows for the controller's status; none while idle.
    static std::optional<StatusBannerContent> from(const OperationStatus& status);
    // "3/12 · message"
    static QString progressText(int completed, int total, const QString& message);
    // 0 when total is 0, else completed / total within 0...1.
    static double progressFraction(int completed, int total);
};

}  // namespace vantrel::app
