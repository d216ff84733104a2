// Vantrel/Metadata/StatusBannerContent.cpp
#include "Vantrel/Metadata/StatusBannerContent.hpp"

#include <algorithm>

namespace vantrel::app {

QString StatusBannerContent::progressText(int completed, int total, const QString& message) {
    // The message goes in last, so a %1 inside it stays plain text instead of taking one of the
    // numbers.
    return QStringLiteral("%1/%2 · %3").arg(completed).arg(total).arg(message);
}

double StatusBannerContent::progressFraction(int completed, int total) {
    // 0 / 0 in doubles is NaN, which std::clamp would pass on, hence the early return.
    if (total == 0)
        return 0;
    // The casts keep the fraction: 3 of 12 gives 0.25 where integer division gives 0. A count past
    // the total, such as 5 of 4, is held at 1.
    return std::clamp(static_cast<double>(completed) / static_cast<double>(total), 0.0, 1.0);
}

// Starts from the struct's defaults (spinner, info tint, no bar); each case sets what differs from
// them.
std::optional<StatusBannerContent> StatusBannerContent::from(const OperationStatus& status) {
    using Kind = OperationStatus::Kind;
    StatusBannerContent content;
    const QString message = QString::fromStdString(status.message);
    switch (status.kind) {
        case Kind::idle:
            return std::nullopt;
        case Kind::pulling:
            content.elideMiddle = true;
            // Without a total there is no bar and no count, just the message beside the spinner.
            if (status.total > 0) {
                content.fraction = progressFraction(status.completed, status.total);
                content.text = progressText(status.completed, status.total, message);
            } else {
                content.text = message;
            }
            return content;
        case Kind::translating:
        case Kind::pushing:
            content.leading = Leading::symbol;
            content.symbol = status.kind == Kind::translating ? QStringLiteral("globe")
                                                              : QStringLiteral("arrow.up.to.line");
            // Unlike a pull, these keep the bar with a total of 0: fraction 0, and 0/0 before the
            // message.
            content.fraction = progressFraction(status.completed, status.total);
            content.text = progressText(status.completed, status.total, message);
            content.secondaryText = true;
            content.elideMiddle = true;
            return content;
        case Kind::completed:
            content.leading = Leading::symbol;
            content.symbol = status.notice ? QStringLiteral("exclamationmark.circle.fill")
                                           : QStringLiteral("checkmark.circle.fill");
            content.text = message;
            content.tint = status.notice ? Tint::notice : Tint::success;
            return content;
        case Kind::failed:
            content.leading = Leading::symbol;
            content.symbol = QStringLiteral("exclamationmark.triangle.fill");
            content.text = message;
            content.tint = Tint::danger;
            content.selectable = true;
            content.copyButton = true;
            return content;
    }
    return std::nullopt;
}

}  // namespace vantrel::app
