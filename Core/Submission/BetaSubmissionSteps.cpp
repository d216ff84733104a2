/*
 * Runs the TestFlight steps through the client and turns its answers, refusals included, into
 * small result values. The text, group and review steps don't call one another and share no state,
 * so a caller may run them separately. The group and review steps read a duplicate answer as work
 * already done, which lets a repeated run pass over it. The group step hands its failure back
 * inside the result, while the other two throw theirs.
 */
#include "Core/Submission/BetaSubmissionSteps.hpp"

#include <algorithm>

#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Cancellation.hpp"
#include "Core/Foundation/Text.hpp"

namespace vantrel {

namespace {

using Group = ASCResource<BetaGroupAttributes>;

// The text may stand anywhere in an entry's code, so a longer code that contains it matches too.
// One matching entry is enough, and an entry without a code doesn't match.
bool isUnprocessable(const ASCError& error) {
    if (error.kind() != ASCError::Kind::apiErrors)
        return false;
    return std::any_of(error.errors().begin(), error.errors().end(), [](const ASCError::APIError& entry) {
        return entry.code.value_or("").find("ENTITY_UNPROCESSABLE") != std::string::npos;
    });
}

// How a failed attach counts, or absent when it ends the loop.
std::optional<BetaGroupAttachment::Kind> refusalKind(const std::exception_ptr& error,
                                                     const BetaGroupOptions& options) {
    // Tested before the options are looked at, so a duplicate is alreadyAttached whatever they
    // say.
    if (ASCError::isDuplicate(error))
        return BetaGroupAttachment::Kind::alreadyAttached;
    try {
        // Rethrowing is how the type behind the pointer is found. What isn't an ASCError falls
        // into the empty handler and gives nullopt; the caller still holds the pointer, so the
        // error isn't lost.
        std::rethrow_exception(error);
    } catch (const ASCError& refusal) {
        if (options.unprocessableMeansVisible && isUnprocessable(refusal))
            return BetaGroupAttachment::Kind::visible;
    } catch (...) {
    }
    return std::nullopt;
}

}  // namespace

std::string betaGroupName(const Group& group) {
    return group.attributes.name.value_or(group.id);
}

bool sendsWhatToTest(const std::string& whatToTest) {
    return !text::trimmedWhiteSpace(whatToTest).empty();
}

WhatToTestStep writeWhatToTest(const ASCClientProtocol& client, const std::string& buildId,
                               const std::string& locale, const std::string& whatToTest,
                               std::stop_token stop) {
    if (!sendsWhatToTest(whatToTest))
        return WhatToTestStep::skipped;
    // The trimmed text is what gets sent: "  Fix login \n" goes out as "Fix login".
    const std::string text = text::trimmedWhiteSpace(whatToTest);
    std::vector<ASCResource<BetaBuildLocalizationAttributes>> existing;
    try {
        existing = client.getBetaBuildLocalizations(buildId, stop);
    } catch (const OperationCancelled&) {
        // Without this handler the next one would take a stop for a failed listing and go on to
        // the creation.
        throw;
    } catch (...) {
        // A failed listing is taken as none; creating one then still sets the text.
    }
    for (const auto& localization : existing) {
        // A localization without a locale compares as the empty string. The comparison is
        // case-sensitive, so "en-us" doesn't find "en-US" and a new one is created.
        if (localization.attributes.locale.value_or("") == locale) {
            client.updateBetaBuildLocalization(localization.id, text, stop);
            return WhatToTestStep::updated;
        }
    }
    client.createBetaBuildLocalization(buildId, locale, text, stop);
    return WhatToTestStep::created;
}

std::optional<std::string> whatToTestLine(WhatToTestStep step, const std::string& locale) {
    switch (step) {
        case WhatToTestStep::skipped:
            return std::nullopt;
        case WhatToTestStep::updated:
            return "✓ Updated 'What to test' (" + locale + ")";
        case WhatToTestStep::created:
            return "✓ Created 'What to test' (" + locale + ")";
    }
    return std::nullopt;
}

BetaGroupAttachments attachToBetaGroups(const ASCClientProtocol& client, const std::string& buildId,
                                        const std::vector<Group>& groups, const BetaGroupOptions& options,
                                        std::stop_token stop) {
    BetaGroupAttachments result;
    for (const auto& group : groups) {
        // A group that doesn't say whether it has full access counts as not having it and gets a
        // request.
        if (options.skipFullAccessGroups && group.attributes.hasAccessToAllBuilds.value_or(false)) {
            result.reached.push_back({group, BetaGroupAttachment::Kind::visible});
            continue;
        }
        try {
            client.attachBuildToBetaGroup(group.id, buildId, stop);
            result.reached.push_back({group, BetaGroupAttachment::Kind::attached});
        } catch (...) {
            // The pointer keeps the exception alive after the handler ends, so the result can
            // carry it out of this function. An exception from a stopped request takes this path
            // as well and isn't thrown to the caller.
            const auto error = std::current_exception();
            const auto kind = refusalKind(error, options);
            if (!kind) {
                // With groups A, B and C and such a failure at B, reached holds A alone and C gets
                // no request.
                result.failure = error;
                return result;
            }
            result.reached.push_back({group, *kind});
        }
    }
    return result;
}

BetaReviewStep requestBetaAppReview(const ASCClientProtocol& client, const std::string& buildId,
                                    std::stop_token stop) {
    try {
        const auto submission = client.submitBuildForBetaReview(buildId, stop);
        return {false, submission.attributes.betaReviewState.value_or(
                           std::string(BetaReviewState::waitingForReview))};
    } catch (...) {
        if (!ASCError::isDuplicate(std::current_exception()))
            throw;
        // The state stays empty here, so a caller has to look at alreadyInProgress before it
        // reports a state.
        return {true, {}};
    }
}

}  // namespace vantrel
