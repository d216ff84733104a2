// Vantrel/Foundation/SettingsTabID.hpp
//
// The panes of the settings window, in tab order. Below the settings area so that a request to open
// one (ScreenRequests) can name it; their texts are in Vantrel/Settings/SettingsTab.
//
// Thread-safety: values only.
#pragma once

#include <array>

namespace vantrel::app {

enum class SettingsTabID { asc, ai, notifications, appearance };

inline constexpr std::array<SettingsTabID, 4> settingsTabs{
    SettingsTabID::asc, SettingsTabID::ai, SettingsTabID::notifications, SettingsTabID::appearance};

}  // namespace vantrel::app
