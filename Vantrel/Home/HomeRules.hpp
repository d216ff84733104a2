// Vantrel/Home/HomeRules.hpp
//
// The home page's rules as pure functions: the bucket lists and the header's texts, and per app's
// headline context the pill's label, the card's and row's subtitles, the one-sentence explanation, the
// next action's title and the six colours of the progress strip. State texts compare exactly.
//
// Thread-safety: free functions without shared state.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Home/WorkspaceIndex.hpp"
#include "Stores/ManagedModels.hpp"
#include "Stores/PlatformContext.hpp"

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
// The state the pill's tone is taken from; none (neutral) without a headline or while preparing.
std::optional<std::string> toneState(const Headline& headline);
std::string cardSubtitle(const Headline& headline);                              // "iOS · v2.4.1"
std::string rowSubtitle(const Headline& headline, const std::string& bundleId);  // "iOS · 2.4.1"
std::string stateExplanation(const Headline& headline);
std::string nextActionTitle(const Headline& headline);

enum class ProgressColor { border, success, warning, danger };
std::array<ProgressColor, 6> progressColors(const Headline& headline);

}  // namespace vantrel::app::home
