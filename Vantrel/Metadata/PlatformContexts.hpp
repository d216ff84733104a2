// Vantrel/Metadata/PlatformContexts.hpp
//
// Turns an app's App Store versions into its platform contexts: per platform at most one editable
// and one live context, the first version of each platform and class in the given order winning.
// Versions without a known platform (raw value, exact case), a classified state or a version string
// are skipped. The result is sorted by platform (iOS, macOS, tvOS, visionOS), editable before live;
// the metadata pull, the context switcher and the review-state monitor all take the first context
// from this order, so they agree on which version a context stands for.
//
// Thread-safety: a pure function.
#pragma once

#include <vector>

#include "Core/Records/AppRecords.hpp"
#include "Core/Records/JSONAPIDocuments.hpp"
#include "Core/Stores/PlatformContext.hpp"

namespace vantrel::app {

std::vector<PlatformContext> makeContexts(
    const std::vector<ASCResource<AppStoreVersionAttributes>>& versions);

}  // namespace vantrel::app
