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

JSON submitForBetaReviewCore(const ASCClientProtocol& client, const ASCResource<ASCAppAttributes>& app,
                             const std::string& platform, const std::optional<std::string>& buildIdArg,
                             bool waitForProcessing, std::int64_t maxWaitSec,
                             const std::vector<std::string>& groupNamesOrIds, const std::string& whatToTest,
                             const std::string& locale, bool submitForExternalReview,
                             std::int64_t pollIntervalSec, bool declareCompliance = true,
                             const PollPacing& pacing = {});

}  // namespace vantrel::mcp
