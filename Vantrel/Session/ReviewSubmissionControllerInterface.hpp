// Vantrel/Session/ReviewSubmissionControllerInterface.hpp
//
// What the app screen and the review sheet ask of an app's submission for review, and the session
// stops: the metadata session whose selected version it submits (the sheet reads its state), the
// submission, and the stop. The review-submission controller implements it.
//
// submitForReview returns at once and never throws; `done` gets the outcome on the GUI thread once the
// work ended, also when refused (false returned). stop() asks the running submission to end and refuses
// later ones; `ended` runs from the event loop once no work runs.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Vantrel/Metadata/MetadataControllerInterface.hpp"

namespace vantrel::app {

class ReviewSubmissionControllerInterface {
public:
    struct SubmitForReviewOutcome {
        bool success = false;
        std::optional<std::string> reviewSubmissionId;
        std::optional<std::string> stateAfter;
        std::string message;
        bool reusedExistingDraft = false;
        std::string selfHealReport;
        friend bool operator==(const SubmitForReviewOutcome&, const SubmitForReviewOutcome&) = default;
    };

    virtual ~ReviewSubmissionControllerInterface() = default;

    virtual MetadataControllerInterface& metadata() const = 0;
    virtual bool submitForReview(std::function<void(SubmitForReviewOutcome)> done) = 0;
    virtual void stop(std::function<void()> ended) = 0;
};

}  // namespace vantrel::app
