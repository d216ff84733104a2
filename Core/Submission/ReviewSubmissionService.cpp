/*
 * Prepares a version for App Review and then submits it, recording each outcome in one
 * ReviewSubmissionSteps value. prepare creates that value and submit continues it in place, so the
 * observer sees the record grow through both. Choosing, declaring and waiting for a build are left
 * to SubmissionSteps, which also holds the client and sleeper used here. A caller looks at the
 * outcomes of prepare before it calls submit, because submit itself doesn't check them.
 */
#include "Core/Submission/ReviewSubmissionService.hpp"

#include <algorithm>

#include "Core/Client/ASCError.hpp"
#include "Core/Records/ReviewRecords.hpp"

namespace vantrel {

namespace {

// The observer is optional, and calling an empty std::function would throw.
void tell(const ReviewSubmissionService::Observer& observer, ReviewSubmissionService::Stage stage,
          const ReviewSubmissionSteps& steps) {
    if (observer)
        observer(stage, steps);
}

// The item of the plan's version in a submission App Review answered, with that submission's id.
struct HeldItem {
    std::string submissionId;
    ReviewSubmissionItem item;
};

// Asks for the items of one submission at a time and stops at the first match, so later
// submissions cost no request.
std::optional<HeldItem> heldWithUnresolvedIssues(const ASCClientProtocol& client,
                                                 const ReviewSubmissionPlan& plan, std::stop_token stop) {
    const auto submissions = client.getReviewSubmissions(
        plan.appId, plan.platform, std::string(ReviewSubmissionState::unresolvedIssues), stop);
    for (const auto& submission : submissions) {
        for (auto& item : client.getReviewSubmissionItems(submission.id, stop)) {
            // An item marked REMOVED no longer holds the version, so the search goes on past it.
            if (item.appStoreVersionId == plan.versionId && item.attributes.state != "REMOVED")
                return HeldItem{submission.id, std::move(item)};
        }
    }
    return std::nullopt;
}

// A draft made for an item it could not take goes again; its own failure leaves the item's to report.
void withdraw(const ASCClientProtocol& client, const std::string& submissionId) {
    try {
        // The empty token replaces the caller's, so a stop that ended the adding of the item
        // doesn't end this cancellation too.
        client.cancelReviewSubmission(submissionId, {});
    } catch (...) {
    }
}

}  // namespace

ReviewSubmissionService::ReviewSubmissionService(const ASCClientProtocol& client, const Clock& clock,
                                                 const Sleeper& sleeper)
    : steps_(client, clock, sleeper) {}

ReviewSubmissionSteps ReviewSubmissionService::prepare(const ReviewSubmissionPlan& plan,
                                                       const Observer& observer, std::stop_token stop) const {
    ReviewSubmissionSteps steps;
    tell(observer, Stage::choosingBuild, steps);
    // The 20 is the query's listing limit: a build beyond the 20 listed isn't considered.
    steps.build = steps_.chooseBuild({plan.appId, plan.platform, plan.versionString, 20, plan.buildNumber},
                                     plan.wait, stop);
    // The later steps stay absent, and the choice's ending tells why there is no build.
    if (!steps.build.build)
        return steps;
    const auto& build = *steps.build.build;

    if (sendsComplianceDeclaration(build, plan.declareCompliance))
        tell(observer, Stage::declaringCompliance, steps);
    // Called even when nothing will be sent, so that the record says alreadyDeclared or
    // leftToUser. A failed declaration is only recorded, and the attachment still follows.
    steps.compliance = declareCompliance(steps_.client(), build, plan.declareCompliance, stop);

    tell(observer, Stage::attachingBuild, steps);
    steps.attach = attach(plan, build, stop);

    // Without polls propagated stays absent, which differs from false: polls ran and none showed
    // the answer.
    if (!plan.propagationPolls.empty()) {
        tell(observer, Stage::awaitingPropagation, steps);
        steps.propagated = awaitPropagation(plan, build, stop);
    }
    return steps;
}

// Because steps is the caller's object, a throw leaves in it the draft and item outcomes reached
// so far.
void ReviewSubmissionService::submit(const ReviewSubmissionPlan& plan, ReviewSubmissionSteps& steps,
                                     const Observer& observer, std::stop_token stop) const {
    const ASCClientProtocol& client = steps_.client();
    tell(observer, Stage::openingDraft, steps);
    // Looked for before any draft is opened, since the version already sits as an item in that
    // submission and needs no adding.
    if (auto held = heldWithUnresolvedIssues(client, plan, stop)) {
        steps.draft = DraftStep{held->submissionId, true, true};
        tell(observer, Stage::addingItem, steps);
        const auto& item = held->item.attributes;
        // An item already resolved gets no second request, so a run repeated after a failed
        // submission goes straight on to submitting.
        if (item.state == "REJECTED" && !item.resolved.value_or(false))
            client.resolveReviewSubmissionItem(held->item.id, stop);
        steps.itemAlreadyAdded = true;
    } else {
        if (const auto draft = client.getDraftReviewSubmission(plan.appId, plan.platform, stop))
            steps.draft = DraftStep{draft->id, true};
        else
            steps.draft = DraftStep{client.createReviewSubmission(plan.appId, plan.platform, stop).id, false};

        tell(observer, Stage::addingItem, steps);
        try {
            client.addReviewSubmissionItem(steps.draft->submissionId, plan.versionId, stop);
            steps.itemAlreadyAdded = false;
        } catch (...) {
            if (ASCError::isDuplicate(std::current_exception())) {
                steps.itemAlreadyAdded = true;
            } else {
                // Only a draft created by this call is cancelled; a reused one was there before
                // and may hold other items. withdraw swallows its own errors, so the throw below
                // still passes on the error of the added item.
                if (!steps.draft->reused)
                    withdraw(client, steps.draft->submissionId);
                throw;
            }
        }
    }

    tell(observer, Stage::submitting, steps);
    client.submitReviewSubmission(steps.draft->submissionId, stop);
    // Set only after the request returned, so it stays false when the submission throws.
    steps.submitted = true;
}

// Turns whatever the request throws into an outcome, a stop's exception included. The error is
// kept for alreadyAttached as well as for failed.
AttachStep ReviewSubmissionService::attach(const ReviewSubmissionPlan& plan,
                                           const ASCResource<BuildAttributes>& build,
                                           std::stop_token stop) const {
    try {
        steps_.client().attachBuildToAppStoreVersion(plan.versionId, build.id, stop);
        return {AttachStep::Kind::attached, nullptr};
    } catch (...) {
        const auto error = std::current_exception();
        return {ASCError::isDuplicate(error) ? AttachStep::Kind::alreadyAttached : AttachStep::Kind::failed,
                error};
    }
}

bool ReviewSubmissionService::awaitPropagation(const ReviewSubmissionPlan& plan,
                                               const ASCResource<BuildAttributes>& build,
                                               std::stop_token stop) const {
    // Each pause comes before its listing, so pauses of 3 and 5 s list about 3 and 8 s after the
    // start.
    for (const Seconds pause : plan.propagationPolls) {
        steps_.sleeper().sleep(pause, stop);
        try {
            const auto recent =
                steps_.client().getRecentBuilds(plan.appId, plan.platform, plan.versionString, 5, stop);
            const bool shows = std::any_of(recent.begin(), recent.end(), [&](const auto& candidate) {
                // The presence of an answer counts, not its value: a build that answers false has
                // its compliance showing just as well.
                return candidate.id == build.id && candidate.attributes.usesNonExemptEncryption.has_value();
            });
            if (shows)
                return true;
        } catch (...) {
            if (plan.onPollFailure)
                plan.onPollFailure(std::current_exception());
        }
    }
    return false;
}

}  // namespace vantrel
