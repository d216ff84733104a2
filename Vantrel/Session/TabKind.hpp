// Vantrel/Session/TabKind.hpp
//
// The six tabs of an app's screen, shared by its session, its tab bar and the menu commands, in the
// order the bar shows them. A raw value names a tab exactly (case included); any other text names
// none.
//
// Thread-safety: pure functions.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include <QString>

namespace vantrel::app {

enum class TabKind { metadata, screenshots, aso, revenue, history, settings };

inline constexpr std::array<TabKind, 6> allTabKinds{TabKind::metadata, TabKind::screenshots,
                                                    TabKind::aso,      TabKind::revenue,
                                                    TabKind::history,  TabKind::settings};

std::string_view rawValue(TabKind tab);  // "metadata", "screenshots", ...
QString title(TabKind tab);              // "Metadata", "Screenshots", "ASO", ...
std::optional<TabKind> tabKindFromRawValue(std::string_view raw);

}  // namespace vantrel::app
