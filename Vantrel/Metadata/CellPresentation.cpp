// Vantrel/Metadata/CellPresentation.cpp
#include "Vantrel/Metadata/CellPresentation.hpp"

#include <algorithm>
#include <cstdlib>

#include "Core/Foundation/Text.hpp"

namespace vantrel::app::CellPresentation {

namespace {

using Status = MetadataSnapshot::CellStatus;

// True for the two statuses that get a counter in the footer and may get a bar; the other statuses
// get neither.
bool holdsText(const MetadataSnapshot::Cell& cell) {
    return cell.status == Status::ok || cell.status == Status::overLimit;
}

}  // namespace

QString formattedCount(long long count) {
    // The sign is taken off here and put back at the end, so the grouping below counts digits
    // only.
    QString digits = QString::number(std::llabs(count));
    // Commas go in from the right, so an insertion does not shift the positions still to come:
    // 1234567 gets one at 4, then at 1, giving 1,234,567. Stopping at 0 keeps 123 from starting
    // with a comma.
    for (auto at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return count < 0 ? QStringLiteral("-") + digits : digits;
}

double fillRatio(const MetadataSnapshot::Cell& cell) {
    // A limit of 0 means there is none, and it must not reach the division.
    if (cell.maxLength == 0)
        return 0;
    return std::min(1.0, static_cast<double>(cell.charCount) / static_cast<double>(cell.maxLength));
}

bool isNearLimit(const MetadataSnapshot::Cell& cell) {
    // 80 of 100 is near the limit, 79 is not. Text over its limit passes as well, since its ratio
    // is capped at 1, so callers test for overLimit first.
    return cell.maxLength > 0 && fillRatio(cell) >= 0.8;
}

StatusLine statusLine(const MetadataSnapshot::Cell& cell, bool isSource) {
    switch (cell.status) {
        case Status::notPulled:
            return {QStringLiteral("Not pulled"), LineStyle::italicTertiary};
        case Status::empty:
            return {isSource ? QStringLiteral("Empty · nothing on App Store Connect yet")
                             : QStringLiteral("Missing · translate from source"),
                    LineStyle::warningMedium};
        case Status::unreadable:
            return {QStringLiteral("Unreadable · ") + QString::fromStdString(cell.problem),
                    LineStyle::danger};
        // Text over its limit is still shown as an ordinary preview; the counter, the bar and the
        // background carry the alarm.
        case Status::ok:
        case Status::overLimit:
            break;
    }
    return {QString::fromStdString(cell.preview), LineStyle::primary};
}

int previewLines(int rowHeight) {
    return rowHeight >= 130 ? 6 : 2;
}

Footer footer(const MetadataSnapshot::Cell& cell) {
    if (cell.status == Status::notPulled)
        return Footer::dash;
    // Empty and unreadable cells get no footer, as their status line already says what there is to
    // say.
    return holdsText(cell) ? Footer::counter : Footer::none;
}

Counter counter(const MetadataSnapshot::Cell& cell) {
    const auto count = static_cast<long long>(cell.charCount);
    const auto limit = static_cast<long long>(cell.maxLength);
    // Here the numbers are not grouped and the excess is spelled out: 4100 against 4000 gives
    // "4100/4000 · trim 100".
    if (cell.status == Status::overLimit)
        return {QStringLiteral("%1/%2 · trim %3").arg(count).arg(limit).arg(count - limit), Role::danger,
                true};
    // 3500 against 4000 gives "3,500/4,000" in the warning colour, as 0.875 is past the 0.8 mark.
    const QString text = formattedCount(count) + QLatin1Char('/') + formattedCount(limit);
    return {text, isNearLimit(cell) ? Role::warning : Role::textFaint, false};
}

std::optional<Bar> bar(const MetadataSnapshot::Cell& cell) {
    if (!holdsText(cell))
        return std::nullopt;
    // Tested before the near-limit case, which would also match and paint the bar as a mere
    // warning.
    if (cell.status == Status::overLimit)
        return Bar{fillRatio(cell), Role::danger};
    if (isNearLimit(cell))
        return Bar{fillRatio(cell), Role::warning};
    return std::nullopt;
}

// The first match wins. Hover covers every tint, and a problem with the cell covers a pending
// change, so an empty cell with a change shows the warning tint rather than the info one.
Tone background(const MetadataSnapshot::Cell& cell, bool hasPendingChange, bool isSource, bool isHovered) {
    if (isHovered)
        return {Role::chip, 1};
    if (cell.status == Status::empty)
        return {Role::warningSoft, 0.6};
    if (cell.status == Status::overLimit || cell.status == Status::unreadable)
        return {Role::dangerSoft, 0.6};
    if (hasPendingChange)
        return {Role::infoSoft, 0.6};
    if (isSource)
        return {Role::infoSoft, 0.3};
    return {};
}

bool showsEditHint(const MetadataSnapshot::Cell& cell, bool isHovered) {
    // Empty and unreadable cells show the hint too; only a cell that was never pulled does not.
    return isHovered && cell.status != Status::notPulled;
}

QString pendingHelpText(const std::optional<PendingChange>& change) {
    if (!change)
        return {};
    switch (change->changeKind()) {
        case ChangeKind::added:
            return change->isNewLocale()
                       ? QStringLiteral(
                             "Only on this computer — not on App Store Connect. Push creates the locale.")
                       : QStringLiteral("Newly filled — not yet pushed to App Store Connect.");
        case ChangeKind::cleared:
            return QStringLiteral("Cleared locally — Push will remove the field from ASC.");
        // Only a modified value goes on to the length comparison below; the other kinds are told
        // in words.
        case ChangeKind::modified:
            break;
    }
    // Both counts are made signed before subtracting, so a shortened text gives a negative result:
    // 25 characters now against 30 before is -5.
    const auto delta = static_cast<long long>(text::graphemeCount(change->local())) -
                       static_cast<long long>(text::graphemeCount(change->remote()));
    // The sign is chosen apart from the number, which is why llabs is used below. A delta of -5
    // reads "−5" with a true minus sign, and an edit that keeps the length reads "±0".
    const QString sign = delta > 0   ? QStringLiteral("+")
                         : delta < 0 ? QStringLiteral("\u2212")
                                     : QStringLiteral("±");
    return QStringLiteral("Edited locally (Δ %1%2 chars). Push to update ASC.")
        .arg(sign)
        .arg(std::llabs(delta));
}

QString helpText(const MetadataSnapshot::Cell& cell, const std::optional<PendingChange>& change) {
    QString status;
    switch (cell.status) {
        case Status::notPulled:
            status = QStringLiteral("Not pulled yet");
            break;
        case Status::empty:
            status = QStringLiteral("Empty");
            break;
        case Status::unreadable:
            status = QStringLiteral("Could not read the file: ") + QString::fromStdString(cell.problem);
            break;
        case Status::ok:
        case Status::overLimit: {
            const auto trimmed = text::trimmedWhiteSpace(cell.preview);
            // A preview of white space alone would leave the tooltip looking blank, so the
            // character count stands in for it.
            status = trimmed.empty() ? QStringLiteral("(%1 chars)").arg(cell.charCount)
                                     : QString::fromStdString(trimmed);
            break;
        }
    }
    if (!change)
        return status;
    // The pending change comes first, then a blank line and the cell's own status.
    return pendingHelpText(change) + QStringLiteral("\n\n") + status;
}

}  // namespace vantrel::app::CellPresentation
