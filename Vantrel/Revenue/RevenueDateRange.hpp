// Vantrel/Revenue/RevenueDateRange.hpp
//
// The length of a revenue window: 7, 30 or 90 days, each pulled with the equally long window before
// it. The names are the stored forms ("last7Days", ...).
//
// Thread-safety: constants and pure functions.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::app {

enum class RevenueDateRange { last7Days, last30Days, last90Days };

inline constexpr std::array<RevenueDateRange, 3> allRevenueDateRanges = {
    RevenueDateRange::last7Days, RevenueDateRange::last30Days, RevenueDateRange::last90Days};

inline int dayCount(RevenueDateRange range) {
    switch (range) {
        case RevenueDateRange::last7Days:
            return 7;
        case RevenueDateRange::last30Days:
            return 30;
        case RevenueDateRange::last90Days:
            return 90;
    }
    return 30;
}

inline std::string rangeName(RevenueDateRange range) {
    return "last" + std::to_string(dayCount(range)) + "Days";
}

inline std::optional<RevenueDateRange> rangeNamed(std::string_view name) {
    for (const auto range : allRevenueDateRanges)
        if (rangeName(range) == name)
            return range;
    return std::nullopt;
}

// "7 days", as the analysis names the window.
inline std::string rangeLabel(RevenueDateRange range) {
    return std::to_string(dayCount(range)) + " days";
}

}  // namespace vantrel::app
