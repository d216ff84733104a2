// Server/Release/SubmissionSteps.hpp
//
// What the tools make of the submission steps both submissions share (Core's SubmissionSteps): how an
// app is named in report lines, the report line of the export-compliance step, and the wait for a
// processed build with the caller's texts for each way it can end.
//
// Errors: the wait throws ToolError::badArgument with the caller's texts and ASCError::cancelled when
// the stop is requested before a poll; App Store Connect errors pass through unchanged.
//
// Thread-safety: free functions; the pacing's clock and sleeper decide.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Submission/SubmissionSteps.hpp"

namespace vantrel::mcp {

// How a wait keeps time and pauses; the tools use the real ones, the tests a manual clock.
struct PollPacing {
    std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
    std::shared_ptr<const Sleeper> sleeper = std::make_shared<RealSleeper>();
    std::stop_token stop;
};

// The app's name, else its bundle id, else its id.
std::string appLabel(const ASCResource<ASCAppAttributes>& app);
JSON appNameAndBundle(const ASCResource<ASCAppAttributes>& app);

// The report line of the export-compliance step. With `declare` false nothing was sent and the line
// says the choice is left to the user (the app's Build & Ship settings turned the automatic declaration
// off).
std::string complianceLine(const ASCResource<BuildAttributes>& build, const ComplianceStep& step);

// The wait of the tools: polls every `pollIntervalSec` for at most `maxWaitSec`, logging each pause as
// "<logPrefix>: newest=PROCESSING, sleeping 30s".
BuildWaitPolicy pollingPolicy(bool waitForProcessing, std::int64_t maxWaitSec, std::int64_t pollIntervalSec,
                              std::string logPrefix);

// The texts of the ways a wait ends without a build; `state` is the watched build's state word
// ("PROCESSING", ...), or the caller's word when none was seen.
struct WaitTexts {
    std::function<std::string(const std::string& state)> terminal;
    std::function<std::string(const std::string& state)> noWait;    // none seen: "no build"
    std::function<std::string(const std::string& state)> timedOut;  // none seen: "no build indexed yet"
};

// The chosen build; a wait that ended without one throws ToolError::badArgument with its text.
const ASCResource<BuildAttributes>& chosenBuild(const BuildChoice& choice, const WaitTexts& texts);

}  // namespace vantrel::mcp
