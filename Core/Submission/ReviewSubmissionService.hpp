// Core/Submission/ReviewSubmissionService.hpp
//
// Takes an editable App Store version to App Review, step by step, and returns what each step found
// and did, so every surface (the server's tools, the desktop's controller and sheets) writes its own
// report texts and keeps its own rules on what a failure means.
//
// prepare(): the build (SubmissionSteps::chooseBuild of the version's marketing version, waiting when
// the plan says so), then, with a build chosen, its export compliance, its attachment to the version
// and, when the plan lists polls, the wait until App Store Connect shows the compliance: a pause of each
// listed length, then a listing of the 5 newest builds, until the chosen one carries a compliance
// answer (a failing listing is told to `onPollFailure` and the polls go on). Without a build prepare
// stops after the choice.
// submit(): a version App Review answered (rejected) sits in a submission with unresolved issues: that
// submission is sent back, its item of the version marked resolved first. Otherwise the draft review
// submission of the app on the platform, reused or created; the version as its item; the submission
// itself. Work done before (an attached build, an added item: App Store Connect's duplicate answer)
// counts as done, so a repeated run finishes what a failed one left. A draft submit() created that
// could not take the item is cancelled again (best effort), so no empty draft is left behind.
//
// The observer hears of each step before it starts, with the steps so far; the compliance step is
// heard of only when a declaration is to be sent.
//
// Errors: prepare throws what chooseBuild throws and the compliance step's stop (OperationCancelled);
// the attachment's failure other than a duplicate is an outcome (the caller decides whether to go on);
// submit throws the client's errors but the duplicate of an added item. Nothing done before a failure
// is undone but that draft.
//
// Thread-safety: keeps no state; runs on the caller's thread. The client, clock and sleeper must
// outlive it.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Submission/SubmissionSteps.hpp"

namespace vantrel {

struct ReviewSubmissionPlan {
    std::string appId{};
    std::string platform{};  // "IOS", "MAC_OS", ...
    std::string versionId{};
    std::string versionString{};
    // The build of the caller's own upload; absent: the newest valid build of the version.
    std::optional<std::string> buildNumber{};
    BuildWaitPolicy wait{};
    // False when the app's Build & Ship settings leave export compliance to the user.
    bool declareCompliance = true;
    // The pauses of the wait for the compliance to show (the desktop's 3, 5, 7, 10 and 15 s); none: no wait.
    std::vector<Seconds> propagationPolls{};
    std::function<void(std::exception_ptr)> onPollFailure{};
};

struct AttachStep {
    enum class Kind { attached, alreadyAttached, failed };
    Kind kind = Kind::attached;
    std::exception_ptr error{};  // the answer of alreadyAttached and failed
};

struct DraftStep {
    std::string submissionId{};
    bool reused = false;
    // The submission with unresolved issues that held the version, sent back to review.
    bool resubmitted = false;
};

// What the steps found and did; a step not reached stays absent.
struct ReviewSubmissionSteps {
    BuildChoice build{};
    std::optional<ComplianceStep> compliance{};
    std::optional<AttachStep> attach{};
    std::optional<bool> propagated{};
    std::optional<DraftStep> draft{};
    std::optional<bool> itemAlreadyAdded{};
    bool submitted = false;
};

class ReviewSubmissionService {
public:
    enum class Stage {
        choosingBuild,
        declaringCompliance,
        attachingBuild,
        awaitingPropagation,
        openingDraft,
        addingItem,
        submitting
    };
    using Observer = std::function<void(Stage stage, const ReviewSubmissionSteps& sofar)>;

    ReviewSubmissionService(const ASCClientProtocol& client, const Clock& clock, const Sleeper& sleeper);

    ReviewSubmissionSteps prepare(const ReviewSubmissionPlan& plan, const Observer& observer = {},
                                  std::stop_token stop = {}) const;
    // Continues `steps` (a prepare's, or empty ones when the caller goes on without a build).
    void submit(const ReviewSubmissionPlan& plan, ReviewSubmissionSteps& steps, const Observer& observer = {},
                std::stop_token stop = {}) const;

private:
    AttachStep attach(const ReviewSubmissionPlan& plan, const ASCResource<BuildAttributes>& build,
                      std::stop_token stop) const;
    bool awaitPropagation(const ReviewSubmissionPlan& plan, const ASCResource<BuildAttributes>& build,
                          std::stop_token stop) const;

    SubmissionSteps steps_;
};

}  // namespace vantrel
