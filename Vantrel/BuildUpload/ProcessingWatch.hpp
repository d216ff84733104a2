// Vantrel/BuildUpload/ProcessingWatch.hpp
//
// One poll of App Store Connect after an upload: find this run's build among the platform's recent
// builds, declare it free of non-exempt encryption while it has no answer (when asked to, through the
// submissions' compliance step), and on VALID attach it to the platform's editable App Store version
// (when asked to). This run's build is the newest one the pre-upload snapshot did not list (the newest
// of all when the snapshot is empty) that carries the archived build number when that is known; while
// none does, the build is not listed yet and the watch waits. What the poll remembers for the next one
// (the builds declared, whether the build was seen) travels in Memory; the lines it adds to the build
// log come back in the outcome.
//
// Errors: a stop during the declaration ends the poll with OperationCancelled; nothing else is thrown:
// a failed listing is an outcome of its own, a failed declaration or attach a log line.
//
// Thread-safety: poll() blocks on a worker; no shared state.
#pragma once

#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "Core/Build/TargetPlatform.hpp"
#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Records/BuildRecords.hpp"

namespace vantrel::app {

class ProcessingWatch {
public:
    struct Inputs {
        std::string appStoreId;
        TargetPlatform platform = TargetPlatform::iOS;
        bool declareExempt = true;
        bool attach = true;
        std::optional<std::string> buildNumber;
        std::set<std::string> snapshot;
    };

    struct Memory {
        std::set<std::string> declared;
        bool seen = false;
    };

    struct Attached {
        std::string versionId;
        std::string platform;  // "IOS" or "MAC_OS"
    };

    struct Outcome {
        enum class Kind { pending, ready, failed, requestFailed };
        Kind kind = Kind::pending;
        std::optional<BuildProcessingState> state;  // of this run's build, once listed
        Memory memory;
        std::vector<std::string> lines;
        std::string version;  // ready: the build number, "?" when none
        std::string buildId;
        std::string reason;  // failed
        std::optional<Attached> attached;
    };

    static std::optional<ASCResource<BuildAttributes>> newBuildCandidate(
        const std::vector<ASCResource<BuildAttributes>>& builds, const std::set<std::string>& snapshot,
        const std::optional<std::string>& buildNumber);

    static Outcome poll(const ASCClientProtocol& client, const Inputs& inputs, Memory memory,
                        std::stop_token stop);

private:
    static void declareExempt(const ASCClientProtocol& client, const ASCResource<BuildAttributes>& build,
                              bool declare, Outcome& outcome, std::stop_token stop);
    static void attach(const ASCClientProtocol& client, const Inputs& inputs, const std::string& buildId,
                       const std::string& version, Outcome& outcome, std::stop_token stop);
};

}  // namespace vantrel::app
