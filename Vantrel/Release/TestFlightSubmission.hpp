// Vantrel/Release/TestFlightSubmission.hpp
//
// One TestFlight submission of a processed build, as blocking App Store Connect calls made strictly one
// after another: export compliance (only when the app's switch is on), the "What to test" text of one
// locale, the attachment to each selected beta group in order, and Beta App Review when an external
// group is selected and the user allows it. Every step names itself through `step` before its request
// and leaves one line in the report; the run ends in exactly one Outcome and never throws.
//
// A group that already has the build (INVALID.DUPLICATE) counts as attached, one that refuses it as
// unprocessable (ENTITY_UNPROCESSABLE) as seeing it already; any other error ends the run, and its
// report still names the groups reached before it, since their testers see the build.
//
// Thread-safety: run() on any thread; the plan is a value.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Records/BuildRecords.hpp"

namespace vantrel::app {

class TestFlightSubmission {
public:
    struct Outcome {
        bool success = false;
        std::string message;
        std::string buildLabel;
        std::string buildId;
        std::vector<std::string> groupsAttached;  // attached names, then the full-access ones
        bool queuedForBetaReview = false;
        std::optional<std::string> betaReviewState;
        std::string report;  // lines joined with "\n"
        bool suggestsBuildNewVersion = false;
        friend bool operator==(const Outcome&, const Outcome&) = default;
    };

    struct Plan {
        ASCBuildSummary summary;
        std::string whatToTest;  // trimmed by the run
        std::string locale;
        std::vector<ASCResource<BetaGroupAttributes>> groups;  // the selected ones, in list order
        bool includesExternalGroups = false;
        bool submitForExternalReview = true;
        bool declareCompliance = true;  // the app's switch
    };

    // The client of the run; may throw (no key, an unreadable one), which ends the run as a failure.
    using ClientSource = std::function<std::shared_ptr<const ASCClientProtocol>()>;
    using StepReporter = std::function<void(const std::string& message)>;

    static constexpr const char* preparingStep = "Preparing build…";

    // "v" + marketing version + " (" + build number + ")", "v" + build number without a marketing
    // version, the first 8 characters of the build id without a build number.
    static std::string buildLabel(const ASCBuildSummary& summary);

    static Outcome run(const Plan& plan, const ClientSource& clients, const StepReporter& step,
                       std::stop_token stop = {});
    static Outcome noBuildSelected();

    // The user's message for a failure and whether only a new build can cure it.
    static std::pair<std::string, bool> classify(const std::exception_ptr& error,
                                                 const std::string& buildLabel);
};

}  // namespace vantrel::app
