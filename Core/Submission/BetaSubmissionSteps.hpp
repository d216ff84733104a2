// Core/Submission/BetaSubmissionSteps.hpp
//
// The TestFlight steps after a build is chosen, the same for the server's tool and the desktop's sheet:
// the "What to test" text of one locale, the build's attachment to beta groups, and the request for
// Beta App Review. Each step returns what it found and did; each surface writes its own report from
// it. Where the two surfaces differ, BetaGroupOptions says how.
//
// writeWhatToTest trims the text and sends nothing for an empty one (sendsWhatToTest is false for it).
// Else it lists the build's localizations (a failed listing counts as none) and updates the first whose
// locale equals `locale` exactly, or creates one. whatToTestLine is the report line both programs
// give for the step, absent when it was skipped.
//
// attachToBetaGroups goes through the groups in order, one request at a time. A group that already has
// the build (App Store Connect's duplicate answer) counts as attached. Any other failure ends the loop
// and is kept in the result beside the groups reached before it, whose testers already see the build.
//
// requestBetaAppReview submits the build; a review already under way (the duplicate answer) is an
// outcome.
//
// Errors: writeWhatToTest throws the client's errors of the update or the creation; requestBetaAppReview
// throws the client's errors but the duplicate; a stop ends a request with OperationCancelled. Nothing
// done before a failure is undone.
//
// Thread-safety: keeps no state; runs on the caller's thread.
#pragma once

#include <exception>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Core/Client/ASCClientProtocol.hpp"

namespace vantrel {

// A group as reports name it: its name, else its id.
std::string betaGroupName(const ASCResource<BetaGroupAttributes>& group);

enum class WhatToTestStep { skipped, updated, created };

bool sendsWhatToTest(const std::string& whatToTest);
WhatToTestStep writeWhatToTest(const ASCClientProtocol& client, const std::string& buildId,
                               const std::string& locale, const std::string& whatToTest,
                               std::stop_token stop = {});
std::optional<std::string> whatToTestLine(WhatToTestStep step, const std::string& locale);

struct BetaGroupOptions {
    // A group that sees every build gets no request and counts as seeing this one.
    bool skipFullAccessGroups = false;
    // A refusal as ENTITY_UNPROCESSABLE counts as the group seeing the build; else it ends the loop.
    bool unprocessableMeansVisible = false;
};

struct BetaGroupAttachment {
    enum class Kind { attached, alreadyAttached, visible };
    ASCResource<BetaGroupAttributes> group{};
    Kind kind = Kind::attached;
};

struct BetaGroupAttachments {
    std::vector<BetaGroupAttachment> reached{};  // in the groups' order
    std::exception_ptr failure{};                // what ended the loop; null when every group was reached
};

BetaGroupAttachments attachToBetaGroups(const ASCClientProtocol& client, const std::string& buildId,
                                        const std::vector<ASCResource<BetaGroupAttributes>>& groups,
                                        const BetaGroupOptions& options, std::stop_token stop = {});

struct BetaReviewStep {
    bool alreadyInProgress = false;
    // The submission's state, WAITING_FOR_REVIEW when it gives none; empty when already in progress.
    std::string state{};
};

BetaReviewStep requestBetaAppReview(const ASCClientProtocol& client, const std::string& buildId,
                                    std::stop_token stop = {});

}  // namespace vantrel
