// Vantrel/Home/HomeRules.hpp
//
// The home page's rules as pure functions: the bucket lists and the header's texts, and per app's
// headline context the pill's label, the card's and row's subtitles, the one-sentence explanation, the
// next action's title and the six colours of the progress strip. State texts compare exactly. Also the
// money text, an app's seven-day figures and the sparkline's points.
//
// Thread-safety: free functions without shared state.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Core/Foundation/LocaleFormat.hpp"
#include "Core/Revenue/FXRates.hpp"
#include "Core/Revenue/WorkspaceRevenueSummary.hpp"
#include "Core/Stores/ManagedModels.hpp"
#include "Core/Stores/PlatformContext.hpp"
#include "Vantrel/Foundation/WorkspaceIndex.hpp"

namespace vantrel::app::home {

using Headline = std::optional<PlatformContext>;

// Each a filter of the apps that keeps their order; every app lands in exactly one.
struct Buckets {
    std::vector<ManagedApp> attention;
    std::vector<ManagedApp> inReview;
    std::vector<ManagedApp> live;
    std::vector<ManagedApp> notPulled;
};
Buckets bucketsOf(const std::vector<ManagedApp>& apps, const WorkspaceIndex& index);

std::string appCountText(std::size_t count);  // "1 app", "0 apps", "7 apps"

std::string stateLabel(const Headline& headline);
// The state the pill's tone is taken from; none (neutral) without a headline, while preparing, or once
// the developer took the version out of review.
std::optional<std::string> toneState(const Headline& headline);
std::string cardSubtitle(const Headline& headline);                              // "iOS · v2.4.1"
std::string rowSubtitle(const Headline& headline, const std::string& bundleId);  // "iOS · 2.4.1"
// When the row's app was last checked: "checked 5 minutes ago".
std::string checkedText(TimePoint lastUpdated, TimePoint now, const LocaleFormat& format);
std::string stateExplanation(const Headline& headline);
std::string nextActionTitle(const Headline& headline);

enum class ProgressColor { border, success, warning, danger };
std::array<ProgressColor, 6> progressColors(const Headline& headline);

// The amount in the currency with 0 fraction digits from 1000 up and 2 below; "0" without a code.
std::string moneyText(double amount, const std::optional<std::string>& code, const LocaleFormat& format);

// Proceeds and first-time downloads of the last seven days ("$12.00 · 3 dl / 7d"); absent when the
// app has neither. The summary's per-app maps are keyed by the app's id in upper case. With a
// conversion into the display currency only its amount counts; without one, the summary's own.
std::optional<std::string> weekFigures(const std::string& appID,
                                       const std::optional<WorkspaceRevenueSummary>& summary,
                                       const std::optional<FXRates>& rates,
                                       const std::string& displayCurrency, const LocaleFormat& format);

// The sparkline's points in a w × h box: the largest value (at least 0.0001) 2 points below the top,
// 0 two points above the bottom, evenly spread from x = 0 to x = w (one value sits at x = 0).
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};
std::vector<Point> sparklinePoints(const std::vector<double>& values, double width, double height);

}  // namespace vantrel::app::home
