// Vantrel/Settings/SettingsTab.hpp
//
// The tabs of the settings window, in tab order, with their raw values ("asc", "ai", "notifications",
// "appearance"), labels and symbols, and the pending tab other parts leave under "settings.pendingTab"
// for the window to show the next time it comes on screen.
//
// Thread-safety: pure functions, except takePendingTab (GUI thread, as the settings).
#pragma once

#include <optional>

#include <QString>

#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Foundation/SettingsTabID.hpp"

namespace vantrel::app {

namespace SettingsKeys {
inline constexpr const char* pendingSettingsTab = "settings.pendingTab";
}  // namespace SettingsKeys

QString rawValue(SettingsTabID tab);
// Exact raw values only: no trimming, case-sensitive.
std::optional<SettingsTabID> settingsTabFrom(const QString& rawValue);
QString tabLabel(SettingsTabID tab);
QString tabSymbol(SettingsTabID tab);

// The pending tab when one is stored and names a tab; it is then removed. A value that names no tab
// stays stored and gives none.
std::optional<SettingsTabID> takePendingTab(AppSettings& settings);

}  // namespace vantrel::app
