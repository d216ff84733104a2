// Server/Release/ReviewSubmissionCore.hpp
//
// Takes an app from an uploaded build to a version submitted to App Review: the editable version on
// the platform, the wait for a processed build of its marketing version, export compliance, the
// build attached to the version, a draft review submission (reused or created) holding the version,
// or the submission App Review answered with unresolved issues that holds it (a rejected version sent
// again), and the submission itself. Work already done (an attached build, an added item, a draft) is picked
// up again, so a repeated call finishes what a failed one left.
//
// Returns the result document (identifiers, "report" lines, "summary"). Errors: ToolError::badArgument
// for no editable version, a newest build in a terminal state, no valid build without waiting and a
// spent wait; ASCError::cancelled for a stop before a poll; other App Store Connect errors unchanged.
// Nothing done before a failure is undone, but a draft made for an item it could not take.
//
// Thread-safety: keeps no state; runs in the caller's thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Server/Release/SubmissionSteps.hpp"

namespace vantrel::mcp {

struct ReviewSubmissionOptions {
    // False when the app's Build & Ship settings leave export compliance to the user.
    bool declareCompliance = true;
    // The build number of the caller's own upload; absent: the newest valid build of the version.
    std::optional<std::string> buildNumber;
};

JSON submitForReviewCore(const ASCClientProtocol& client, const ASCResource<ASCAppAttributes>& app,
                         const std::string& platform, bool waitForProcessing, std::int64_t maxWaitSec,
                         std::int64_t pollIntervalSec, const ReviewSubmissionOptions& options = {},
                         const PollPacing& pacing = {});

}  // namespace vantrel::mcp
