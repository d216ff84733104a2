// Server/Release/BetaSubmissionCore.hpp
//
// Sends one build to TestFlight: the named build (from the platform's 50 newest) or the newest valid
// build of the platform after waiting, export compliance, the What to Test text for one locale,
// attachment to the chosen beta groups (by id, then by name ignoring case; none named: every internal
// group) and, when an external group is among them and the caller allows it, Beta App Review.
// A named build is used whatever its state; when it is not VALID the first report line says which
// state it is in rather than calling it valid.
//
// Returns the result document ("groupsAttached", "betaReviewState", "report", "summary", ...).
// Errors: ToolError::badArgument for an unknown build id, a terminal newest build, no valid build
// without waiting, a spent wait, an unknown group and no internal group to default to;
// ASCError::cancelled for a stop before a poll; other App Store Connect errors unchanged.
//
// Thread-safety: keeps no state; runs in the caller's thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Server/Release/SubmissionSteps.hpp"

namespace vantrel::mcp {

struct BetaSubmissionRequest {
    std::string platform = "IOS";
    std::optional<std::string> buildId{};  // absent or empty: the newest valid build
    bool waitForProcessing = true;
    std::int64_t maxWaitSec = 1800;
    std::int64_t pollIntervalSec = 30;
    std::vector<std::string> groups{};  // names or ids; none: every internal group
    std::string whatToTest{};
    std::string locale = "en-US";
    bool submitForExternalReview = true;
    // False when the app's Build & Ship settings leave export compliance to the user.
    bool declareCompliance = true;
};

JSON submitForBetaReviewCore(const ASCClientProtocol& client, const ASCResource<ASCAppAttributes>& app,
                             const BetaSubmissionRequest& request, const PollPacing& pacing = {});

}  // namespace vantrel::mcp
