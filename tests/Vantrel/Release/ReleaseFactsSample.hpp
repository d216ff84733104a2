// tests/Vantrel/Release/ReleaseFactsSample.hpp
//
// The release facts the pipeline, hint and stepper tests start from: the app "Acme" with one clean
// locale, its selected iOS context v2.0 (or another version) in the given state and `pending` local
// edits; nothing known yet of screenshots, build or review information. Header-only.
#pragma once

#include <string>

#include "Vantrel/Release/ReleaseFacts.hpp"

namespace vantrel::app::testing {

inline ReleaseFacts factsIn(const std::string& state, int pending = 0, std::string version = "2.0") {
    ReleaseFacts facts;
    facts.appDisplayName = "Acme";
    facts.context = PlatformContext{ASCPlatform::iOS, AppStoreVersionStateClass::editable, std::move(version),
                                    state, "v1"};
    facts.localeCount = 1;
    facts.pendingCount = pending;
    return facts;
}

}  // namespace vantrel::app::testing
