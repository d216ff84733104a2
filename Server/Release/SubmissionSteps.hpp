// Server/Release/SubmissionSteps.hpp
//
// The steps the App Review and TestFlight submissions share: how a build is named in report lines,
// the duplicate answer App Store Connect gives for work already done, the export-compliance step, and
// the wait for a processed build (poll, check for a terminal state, give up, pause, repeat).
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

namespace vantrel::mcp {

// How a wait keeps time and pauses; the tools use the real ones, the tests a manual clock.
struct PollPacing {
    std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
    std::shared_ptr<const Sleeper> sleeper = std::make_shared<RealSleeper>();
    std::stop_token stop;
};

// The first 8 characters of the id, never a cut inside one.
std::string shortId(const std::string& id);
// The build number, else the short id.
std::string buildLabel(const ASCResource<BuildAttributes>& build);
// The app's name, else its bundle id, else its id.
std::string appLabel(const ASCResource<ASCAppAttributes>& app);
JSON appNameAndBundle(const ASCResource<ASCAppAttributes>& app);

// An apiErrors failure one of whose codes contains "INVALID.DUPLICATE".
bool isDuplicateFailure(std::exception_ptr failure);

// Declares the build exempt when nobody has declared its compliance yet; a failed declaration is a
// report line, never a failure. With `declare` false nothing is sent and the line says the choice is
// left to the user (the app's Build & Ship settings turned the automatic declaration off).
void declareComplianceStep(const ASCClientProtocol& client, const ASCResource<BuildAttributes>& build,
                           bool declare, std::vector<std::string>& report);

// The texts of one wait; `state` is the state word ("PROCESSING", ... or the caller's empty word).
struct WaitTexts {
    std::function<std::string(const std::string& state)> terminal;
    std::function<std::string(const std::string& state)> noWait;    // empty state: "no build"
    std::function<std::string(const std::string& state)> timedOut;  // empty state: "no build indexed yet"
    std::string logPrefix;                                          // "submit-for-review poll"
};

struct BuildWait {
    std::string appId;
    std::string platform;
    std::optional<std::string> marketingVersion;
    std::int64_t limit = 20;
    bool waitForProcessing = true;
    std::int64_t maxWaitSec = 1800;
    std::int64_t pollIntervalSec = 30;
    // When set, only the build with this number counts: its state is the current one and it is the
    // one chosen once VALID.
    std::optional<std::string> buildNumber;
};

ASCResource<BuildAttributes> waitForValidBuild(const ASCClientProtocol& client, const BuildWait& wait,
                                               const WaitTexts& texts, const PollPacing& pacing);

}  // namespace vantrel::mcp
