/*
 * Turns numbers and moments into the pane's English text. statusLine measures the time since the
 * last check and has elapsedText word it, which in turn uses counted for the plural.
 */
#include "Vantrel/Settings/NotificationsSettings.hpp"

#include <algorithm>

namespace vantrel::app::NotificationsSettings {

namespace {

QString counted(qint64 count, const char* unit) {
    return QString::number(count) + u' ' + QString::fromLatin1(unit) +
           (count == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace

QString intervalLabel(int minutes) {
    if (minutes > 59)
        return QString::number(minutes / 60) + QStringLiteral(" hour") +
               (minutes == 60 ? QString() : QStringLiteral("s"));
    return QString::number(minutes) + QStringLiteral(" minutes");
}

QString elapsedText(qint64 seconds) {
    // Each division drops the remainder, so the text never overstates the time: 7199 seconds give
    // "1 hour".
    if (seconds < 60)
        return QStringLiteral("less than a minute");
    if (seconds < 3600)
        return counted(seconds / 60, "minute");
    if (seconds < 86400)
        return counted(seconds / 3600, "hour");
    return counted(seconds / 86400, "day");
}

QString statusLine(const std::optional<QDateTime>& lastCheckAt, const QDateTime& now) {
    if (!lastCheckAt)
        return QStringLiteral("Not checked yet");
    // A last check later than now, as after a clock change, counts as zero seconds.
    const qint64 seconds = std::max<qint64>(0, lastCheckAt->secsTo(now));
    return QStringLiteral("Last checked ") + elapsedText(seconds) + QStringLiteral(" ago");
}

}  // namespace vantrel::app::NotificationsSettings
