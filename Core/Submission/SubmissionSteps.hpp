// Core/Submission/SubmissionSteps.hpp
//
// The steps every submission of a build starts with, the App Review one and the TestFlight one alike:
// choosing a processed build (or waiting for one) and declaring its export compliance, which the
// desktop's watch after an upload declares the same way. Each step returns what it found and did; each
// surface (the server's tools, the desktop's controllers) writes its own report texts from it.
//
// chooseBuild lists the recent builds of the query and takes the first VALID one that counts (every
// build, or only the one with the query's build number). Without one it looks at the watched build
// (the newest, or the numbered one) and ends: `terminal` when that is FAILED or INVALID, `notWaiting`
// when the policy does not wait, `timedOut` once the wait has lasted maxWait in whole seconds; else it
// tells `onPause`, pauses pollInterval and lists again. The watched state carries over a listing that
// shows none.
//
// declareCompliance declares the build exempt when nobody has declared its compliance yet (and the
// caller's switch allows it); a failed declaration is an outcome, never an error. A stop is no failed
// declaration: its OperationCancelled is rethrown.
//
// Errors: chooseBuild throws ASCError::cancelled when the stop is requested before a listing, and the
// client's errors unchanged; a stopped pause is noticed at the next listing. declareCompliance throws
// only OperationCancelled.
//
// Thread-safety: keeps no state; the client, clock and sleeper decide, and must outlive the steps.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Foundation/Time.hpp"

namespace vantrel {

// An id as report lines name it: its first eight characters, never a cut inside one.
std::string shortId(const std::string& id);
// A build as report lines name it: its build number, else its short id.
std::string buildLabel(const ASCResource<BuildAttributes>& build);

struct BuildQuery {
    std::string appId{};
    std::string platform{};  // "IOS", "MAC_OS", ...
    std::optional<std::string> marketingVersion{};
    std::int64_t limit = 20;
    // When set, only the build with this number counts: its state is the one watched, and it is the
    // one chosen once VALID.
    std::optional<std::string> buildNumber{};
};

struct BuildWaitPolicy {
    bool waitForProcessing = false;
    Seconds maxWait{1800};
    Seconds pollInterval{30};
    // Told before each pause, with the watched build's state as last seen (absent: none seen yet).
    std::function<void(const std::optional<BuildProcessingState>& watched)> onPause{};
};

struct BuildChoice {
    enum class Ending { chosen, terminal, notWaiting, timedOut };
    Ending ending = Ending::chosen;
    std::optional<ASCResource<BuildAttributes>> build{};  // Ending::chosen only
    std::optional<BuildProcessingState> watched{};        // the watched build's state as last seen
    std::vector<ASCResource<BuildAttributes>> listing{};  // the last listing, newest first
};

struct ComplianceStep {
    enum class Kind { alreadyDeclared, declared, leftToUser, failed };
    Kind kind = Kind::alreadyDeclared;
    std::exception_ptr error{};  // Kind::failed only
};

// Whether declareCompliance sends a request for the build: nobody answered yet and `declare` is on.
bool sendsComplianceDeclaration(const ASCResource<BuildAttributes>& build, bool declare);
// `declare` false: nothing is sent and the choice is left to the user.
ComplianceStep declareCompliance(const ASCClientProtocol& client, const ASCResource<BuildAttributes>& build,
                                 bool declare, std::stop_token stop = {});

class SubmissionSteps {
public:
    SubmissionSteps(const ASCClientProtocol& client, const Clock& clock, const Sleeper& sleeper);

    BuildChoice chooseBuild(const BuildQuery& query, const BuildWaitPolicy& policy,
                            std::stop_token stop = {}) const;

    const ASCClientProtocol& client() const noexcept { return client_; }
    const Sleeper& sleeper() const noexcept { return sleeper_; }

private:
    const ASCClientProtocol& client_;
    const Clock& clock_;
    const Sleeper& sleeper_;
};

}  // namespace vantrel
