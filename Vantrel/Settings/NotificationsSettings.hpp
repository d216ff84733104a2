// Vantrel/Settings/NotificationsSettings.hpp
//
// The rules of the notifications pane without its widgets: the choices of "Check every", their
// labels, the defaults of its three settings, and the status line of the review-state monitor.
//
// Thread-safety: pure functions.
#pragma once

#include <array>
#include <optional>

#include <QDateTime>
#include <QString>

namespace vantrel::app::NotificationsSettings {

inline constexpr const char* menuBarEnabledKey = "MenuBar.enabled";
inline constexpr bool defaultWatchEnabled = true;
inline constexpr int defaultIntervalMinutes = 30;
inline constexpr bool defaultMenuBarEnabled = true;

inline constexpr std::array<int, 4> intervalChoices{15, 30, 60, 180};

// Above 59: whole hours, " hour", and "s" unless exactly 60; otherwise the minutes and " minutes".
QString intervalLabel(int minutes);
// "Not checked yet", or "Last checked " + the time since the last check + " ago".
QString statusLine(const std::optional<QDateTime>& lastCheckAt, const QDateTime& now);
// "5 minutes", "1 hour", "less than a minute": the time between two moments in words.
QString elapsedText(qint64 seconds);

}  // namespace vantrel::app::NotificationsSettings
