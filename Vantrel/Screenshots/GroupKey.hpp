// Vantrel/Screenshots/GroupKey.hpp
//
// One screenshot set of the editor: a locale code ("en-US") and a display type ("APP_IPHONE_67").
//
// Thread-safety: a plain value.
#pragma once

#include <compare>
#include <string>

namespace vantrel::app {

struct GroupKey {
    std::string locale;
    std::string displayType;
    friend auto operator<=>(const GroupKey&, const GroupKey&) = default;
    friend bool operator==(const GroupKey&, const GroupKey&) = default;
};

}  // namespace vantrel::app
