/*
 * Sends the selected version to App Review on a background runner, after a pre-flight that tries
 * to repair what would block it. submitForReview() validates and copies its input first; the
 * worker then runs preflightSelfHeal() and the submission itself, both through
 * ReviewSubmissionService with a plan from submissionPlan(). Pre-flight findings are only lines of
 * text in the outcome's selfHealReport: the submission is tried even when they report problems,
 * and its result alone decides success. The handlers then adopt the new state, set the session
 * status and call done, in that order.
 */
#include "Vantrel/Release/ReviewSubmissionController.hpp"

#include <algorithm>

#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Core/Foundation/ErrorText.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Records/BuildRecords.hpp"
#include "Core/Submission/ReviewSubmissionService.hpp"

namespace vantrel::app {

using text::joined;
using text::trimmedHorizontal;
using text::trimmedWhiteSpace;

namespace {

// The submission of the context's version as the desktop makes it: no wait for a build; with
// `declareCompliance` the compliance declared and five polls for it to show, else neither.
ReviewSubmissionPlan submissionPlan(const PlatformContext& context, const std::string& appStoreId,
                                    bool declareCompliance, const Logger& logger) {
    // Without a declaration of ours there is no answer to wait for.
    std::vector<Seconds> polls;
    // The waits add up to 3 + 5 + 7 + 10 + 15 = 40 seconds, the figure quoted in the pre-flight's
    // "still nil after 40s" line; change both together.
    if (declareCompliance)
        polls = {Seconds(3), Seconds(5), Seconds(7), Seconds(10), Seconds(15)};
    // The callback holds its own copy of the logger, since the returned plan outlives this call.
    return ReviewSubmissionPlan{
        .appId = appStoreId,
        .platform = std::string(rawValue(context.platform)),
        .versionId = context.versionId,
        .versionString = context.versionString,
        .declareCompliance = declareCompliance,
        .propagationPolls = std::move(polls),
        .onPollFailure =
            [logger](std::exception_ptr error) {
                logger.notice("Verify-poll iteration failed: " + errorDescription(error, "") +
                              " — keeping poll loop alive.");
            },
    };
}

}  // namespace

ReviewSubmissionController::ReviewSubmissionController(std::shared_ptr<MetadataControllerInterface> metadata,
                                                       Services services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      part_(*this, std::move(metadata), services_.pool, "ReviewSubmissionController") {}

ReviewSubmissionController::~ReviewSubmissionController() = default;

void ReviewSubmissionController::stop(std::function<void()> ended) {
    part_.stop(std::move(ended));
}

void ReviewSubmissionController::adoptSubmittedState(const std::string& versionId, const std::string& state) {
    // Without this guard an empty id would match each context whose own versionId is empty and
    // mark it as submitted.
    if (versionId.empty())
        return;
    // Matches by version id, so the result lands on the right context whichever one is selected
    // when the answer arrives.
    metadata().reviseContexts([&](PlatformContext& context) {
        if (context.versionId == versionId)
            context.appStoreState = state;
    });
}

// Absent, empty and all-white-space values count alike as missing, so a locale whose URL is a
// single space is offered a copy too.
bool ReviewSubmissionController::hasNonBlankText(const std::optional<std::string>& text) {
    return text && !trimmedWhiteSpace(*text).empty();
}

// Picks one source localization and copies its URLs to the locales that lack them. A missing
// support URL leaves a line in the report whether or not it could be filled; for marketing URLs
// only a successful copy does, and a failed one goes to the log.
void ReviewSubmissionController::checkLocaleURLs(const ASCClientProtocol& client,
                                                 const std::string& versionId,
                                                 const std::string& sourceLocale,
                                                 std::vector<std::string>& report, const Logger& logger,
                                                 std::stop_token stop) {
    std::vector<ASCResource<AppStoreVersionLocalizationAttributes>> localizations;
    try {
        localizations = client.getAppStoreVersionLocalizations(versionId, stop);
    } catch (...) {
        // A failed listing ends only the URL check; the caller still returns its report with this
        // line added.
        report.push_back("⚠️ Could not list localizations to check URLs: " +
                         errorDescription(std::current_exception(), ""));
        return;
    }
    const ASCResource<AppStoreVersionLocalizationAttributes>* source = nullptr;
    // A localization in the source locale wins even when its URLs are blank. With a blank en-US as
    // source and a filled de-DE, nothing is copied from de-DE; the report asks for a support URL
    // in en-US instead. The search for a locale with a support URL runs only when the source
    // locale is not listed at all.
    for (const auto& localization : localizations)
        if (localization.attributes.locale == sourceLocale) {
            source = &localization;
            break;
        }
    if (!source)
        for (const auto& localization : localizations)
            if (hasNonBlankText(localization.attributes.supportUrl)) {
                source = &localization;
                break;
            }
    // Both URLs come from the same localization, so a fallback source chosen for its support URL
    // may still have no marketing URL. Without a source both stay unset.
    const std::optional<std::string> sourceSupport = source ? source->attributes.supportUrl : std::nullopt;
    const std::optional<std::string> sourceMarketing =
        source ? source->attributes.marketingUrl : std::nullopt;
    // These point into localizations, which must not be resized or reordered while the lists are
    // in use.
    std::vector<const ASCResource<AppStoreVersionLocalizationAttributes>*> missingSupport, missingMarketing;
    for (const auto& localization : localizations) {
        if (!hasNonBlankText(localization.attributes.supportUrl))
            missingSupport.push_back(&localization);
        if (!hasNonBlankText(localization.attributes.marketingUrl))
            missingMarketing.push_back(&localization);
    }
    if (!missingSupport.empty()) {
        if (!hasNonBlankText(sourceSupport)) {
            std::vector<std::string> codes;
            for (const auto* localization : missingSupport)
                codes.push_back(localization->attributes.locale);
            // Sorted so that the message does not depend on the order of the answer: fr-FR and
            // de-DE read as "de-DE, fr-FR".
            std::sort(codes.begin(), codes.end());
            report.push_back(
                "✗ Support URL missing in " + joined(codes, ", ") + " AND in source (" + sourceLocale +
                ") — add one on ASC web → App Information → URLs (this populates source so we can "
                "copy it next time).");
        } else {
            // A non-blank sourceSupport implies that source is set, and that the source is not
            // itself in missingSupport, so no locale is copied onto itself.
            for (const auto* localization : missingSupport) {
                // The try block sits inside the loop so that one refused locale does not keep the
                // others from being filled.
                try {
                    client.updateAppStoreVersionLocalization(localization->id, {.supportUrl = sourceSupport},
                                                             stop);
                    report.push_back("✓ Copied Support URL from " + source->attributes.locale + " to " +
                                     localization->attributes.locale + ".");
                } catch (...) {
                    report.push_back("✗ Could not set Support URL on " + localization->attributes.locale +
                                     ": " + errorDescription(std::current_exception(), ""));
                }
            }
        }
    }
    // Also covers the case of no source, where sourceMarketing is unset, so the loop below can
    // dereference source.
    if (!hasNonBlankText(sourceMarketing))
        return;
    for (const auto* localization : missingMarketing) {
        try {
            client.updateAppStoreVersionLocalization(localization->id, {.marketingUrl = sourceMarketing},
                                                     stop);
            report.push_back("✓ Copied Marketing URL from " + source->attributes.locale + " to " +
                             localization->attributes.locale + ".");
        } catch (...) {
            logger.notice("Could not set Marketing URL on " + localization->attributes.locale + ": " +
                          errorDescription(std::current_exception(), ""));
        }
    }
}

// Returns the findings as text, one entry per step in the order build, compliance, attachment,
// propagation, URLs. It ends early in two cases: an exception from prepare() gives a single line,
// and without a usable build the report stops at the explanation.
std::string ReviewSubmissionController::preflightSelfHeal(
    const ASCClientProtocol& client, const PlatformContext& context, const std::string& appStoreId,
    const std::string& sourceLocale, bool declareCompliance, const Sleeper& sleeper, const Logger& logger,
    const std::function<void(const std::string&)>& progress, std::stop_token stop) {
    using Stage = ReviewSubmissionService::Stage;
    // Calling an empty std::function throws, so progress is tested on each call.
    const auto say = [&](const std::string& text) {
        if (progress)
            progress(text);
    };
    const std::string platformName(displayName(context.platform));
    const std::string& version = context.versionString;
    // The chosen build is read only in the two stages that act on it; while the service is still
    // choosing there is none to name.
    const auto observe = [&](Stage stage, const ReviewSubmissionSteps& sofar) {
        if (stage == Stage::choosingBuild)
            say("Pre-flight: listing recent builds…");
        else if (stage == Stage::declaringCompliance)
            say("Pre-flight: setting compliance on build #" + buildLabel(*sofar.build.build) + "…");
        else if (stage == Stage::attachingBuild)
            say("Pre-flight: attaching build #" + buildLabel(*sofar.build.build) + " to v" + version + "…");
        else if (stage == Stage::awaitingPropagation)
            say("Pre-flight: waiting for ASC propagation…");
    };
    const SystemClock clock;
    ReviewSubmissionSteps steps;
    try {
        steps = ReviewSubmissionService(client, clock, sleeper)
                    .prepare(submissionPlan(context, appStoreId, declareCompliance, logger), observe, stop);
    } catch (...) {
        // Compliance and attachment failures come back inside steps with their own error and are
        // reported further down; only what prepare() throws ends up here.
        return "Self-heal: could not list builds: " + errorDescription(std::current_exception(), "");
    }

    std::vector<std::string> report;
    const auto& builds = steps.build.listing;
    // Takes the first entry of the listing as the newest. The build chosen may be an older one:
    // with #42 still processing and #41 valid, the report warns about #42 and then names #41 as
    // selected.
    if (!builds.empty() && builds.front().attributes.processingState == "PROCESSING") {
        const std::string number = builds.front().attributes.version.value_or("?");
        report.push_back(
            "⚠️ Newest " + platformName + " build (#" + number + " for v" + version +
            ") is still PROCESSING on Apple's side. Wait for it to finish, or proceed with the older "
            "VALID build below.");
        logger.notice("Self-heal: newest build #" + number + " is still PROCESSING.");
    }
    if (!steps.build.build) {
        // Searches the whole listing, not just its front, so a processing build behind a newer
        // failed one is still found. If the first match has no number, the report falls through to
        // the advice on uploading a build.
        const auto processing = std::find_if(builds.begin(), builds.end(), [](const auto& build) {
            return build.attributes.processingState == "PROCESSING";
        });
        if (processing != builds.end() && processing->attributes.version)
            report.push_back("✗ No VALID " + platformName + " build available yet for v" + version +
                             " — Apple is still processing #" + *processing->attributes.version +
                             ". Submit will fail.");
        else
            report.push_back(
                "✗ No " + platformName + " build with marketing version v" + version +
                " found.\n\nMost likely fix: in Xcode → Targets → General, set **Version** to " + version +
                ", increment **Build** number, then run **Ship → Build & Upload** again. The build's "
                "CFBundleShortVersionString must match v" +
                version + " for ASC to allow attach.");
        // Has to return here: everything below dereferences the chosen build and the compliance
        // and attachment steps. The locale URLs are not checked in this case either.
        return joined(report, "\n");
    }
    const auto& chosen = *steps.build.build;
    const std::string number = buildLabel(chosen);
    report.push_back("Selected build #" + number + " (" + shortId(chosen.id) + ") for submission.");
    // Relies on prepare() having filled compliance and attach whenever it chose a build. A failed
    // declaration does not cut the report short; the attachment result follows it all the same.
    switch (steps.compliance->kind) {
        case ComplianceStep::Kind::declared:
            report.push_back("✓ Set usesNonExemptEncryption=false on build #" + number + ".");
            break;
        case ComplianceStep::Kind::failed:
            report.push_back("✗ Could not PATCH compliance: " +
                             errorDescription(steps.compliance->error, ""));
            break;
        case ComplianceStep::Kind::alreadyDeclared:
            report.push_back("✓ Build #" + number + " already has compliance declared.");
            break;
        case ComplianceStep::Kind::leftToUser:
            report.push_back(ExportCompliance::notDeclaredLine);
            break;
    }
    // App Store Connect's duplicate answer is reported as it came.
    if (steps.attach->kind == AttachStep::Kind::attached)
        report.push_back("✓ Attached build #" + number + " to AppStoreVersion v" + version + ".");
    else
        report.push_back("✗ Could not attach build: " + errorDescription(steps.attach->error, ""));
    // Without a declaration of ours there was nothing to verify.
    if (steps.propagated == true)
        report.push_back("✓ Verify: compliance flag propagated.");
    else if (steps.propagated == false)
        report.push_back(
            "⚠️ Verify: compliance flag still nil after 40s of polling. ASC may eventually catch up; "
            "if Submit fails, retry in a minute.");
    // Needs only the version id, so it runs even when compliance or attachment failed.
    say("Pre-flight: checking per-locale URLs…");
    checkLocaleURLs(client, context.versionId, sourceLocale, report, logger, stop);
    return joined(report, "\n");
}

// Returns false only when the request is refused because the controller is stopped or the session
// is busy. A missing App Store ID or context returns true, with the failure in the status. In all
// of these cases done runs before this method returns, so a caller must be ready for that.
bool ReviewSubmissionController::submitForReview(std::function<void(SubmitForReviewOutcome)> done) {
    const auto fail = [&](const std::string& message) {
        part_.setStatus(OperationStatus::failedWith(message));
        if (done)
            done({false, std::nullopt, std::nullopt, message, false, ""});
    };
    // Answers through done alone and leaves the status untouched, because it belongs to the
    // operation already running.
    if (part_.stopped() || part_.sessionStatus().isBusy()) {
        if (done)
            done({false, std::nullopt, std::nullopt, anotherOperationIsRunning, false, ""});
        return false;
    }
    const ManagedApp& app = metadata().app();
    // An ID pasted as " 123 " is used as "123", and one made only of blanks is refused as empty.
    const std::string appStoreId = trimmedHorizontal(app.appStoreId);
    if (appStoreId.empty()) {
        fail("App Store ID is empty.");
        return true;
    }
    if (!metadata().selectedContext()) {
        fail("No context selected — click Pull first.");
        return true;
    }
    // A copy, so the worker and the handlers keep the version selected now, even if the contexts
    // are revised meanwhile.
    const PlatformContext context = *metadata().selectedContext();
    // Decided once, so that the pre-flight and the submission work with the same answer.
    const bool declare =
        ExportCompliance::declaresAutomatically(services_.complianceSwitch, app.bundleId, context.platform);
    part_.setStatus(OperationStatus::pushing(0, 4, "Pre-flight: checking build attachment…"));

    const auto clients = services_.ascClients;
    // Held by shared pointer, which the worker copies, so the sleeper lives as long as the work
    // that waits on it.
    const auto sleeper = services_.sleeper ? services_.sleeper : std::make_shared<const RealSleeper>();
    const std::string ns = ASCCredentialsLoader::appNameSpace(app.id);
    const std::string source = metadata().sourceLocale();
    const Logger logger = part_.logger();
    part_.runner().start<SubmitForReviewOutcome>(
        [=](std::stop_token stop, const ProgressFunction& progress) {
            // The whole pre-flight reports 0 of 4; adding the item reports 2 and then 3, and
            // submitting reports 4.
            const auto report = [&](int completed, const std::string& text) { progress(completed, 4, text); };
            SubmitForReviewOutcome outcome;
            bool preflightRan = false;
            // Failures become an outcome here rather than leaving the worker, because the error
            // handler below has no pre-flight report to pass on; this way a refused submission
            // still carries its report.
            try {
                const auto client = clients(ns);
                outcome.selfHealReport = preflightSelfHeal(
                    *client, context, appStoreId, source, declare, *sleeper, logger,
                    [&](const std::string& text) { report(0, text); }, stop);
                preflightRan = true;
                ReviewSubmissionSteps steps;
                const SystemClock clock;
                ReviewSubmissionService(*client, clock, *sleeper)
                    .submit(
                        submissionPlan(context, appStoreId, declare, logger), steps,
                        [&](ReviewSubmissionService::Stage stage, const ReviewSubmissionSteps& sofar) {
                            using Stage = ReviewSubmissionService::Stage;
                            if (stage == Stage::addingItem) {
                                // The draft must exist by the time this stage is announced, as it
                                // is dereferenced without a test.
                                const auto& draft = *sofar.draft;
                                report(2, (draft.reused ? "Reusing existing draft " : "Created submission ") +
                                              shortId(draft.submissionId));
                                report(3, "Attaching version v" + context.versionString + "…");
                            } else if (stage == Stage::submitting) {
                                // A version that is already an item of the submission is not a
                                // failure; it is logged and the submission carries on.
                                if (*sofar.itemAlreadyAdded)
                                    logger.notice("Version v" + context.versionString +
                                                  " already attached to submission " +
                                                  sofar.draft->submissionId + "; continuing to submit.");
                                report(4, "Submitting to Apple…");
                            }
                        },
                        stop);
                const std::string submissionId = steps.draft->submissionId;
                outcome.reusedExistingDraft = steps.draft->reused;
                outcome.success = true;
                outcome.reviewSubmissionId = submissionId;
                // Set because submit() returned without throwing, not read back from App Store
                // Connect; the contexts show this value until something newer replaces it.
                outcome.stateAfter = "WAITING_FOR_REVIEW";
                outcome.message =
                    (outcome.reusedExistingDraft ? "Re-used existing draft and submitted v" : "Submitted v") +
                    context.versionString + " for review.";
            } catch (...) {
                outcome.message = errorDescription(std::current_exception(), "Submit failed.");
                logger.error("Submit for review failed: " + outcome.message);
                // Takes back whatever was set before the exception, so a failed outcome never
                // carries a submission id or a state.
                outcome.success = false;
                outcome.reviewSubmissionId.reset();
                outcome.stateAfter.reset();
                outcome.reusedExistingDraft = false;
                if (!preflightRan)
                    outcome.selfHealReport.clear();
            }
            return outcome;
        },
        [this, done, versionId = context.versionId](SubmitForReviewOutcome outcome) {
            // The stepper, the sidebar hint and a reopened sheet see the version waiting for review now,
            // not after the next pull.
            if (outcome.success && outcome.stateAfter)
                adoptSubmittedState(versionId, *outcome.stateAfter);
            // Comes after the state is adopted, so whoever reacts to the status finds the contexts
            // already changed, and before done, which is given the outcome by move.
            part_.setStatus(outcome.success ? OperationStatus::completedWith(outcome.message)
                                            : OperationStatus::failedWith(outcome.message));
            if (done)
                done(std::move(outcome));
        },
        [this, done](std::exception_ptr error) {
            // Reached only by errors raised outside the worker's try block, hence the empty
            // report.
            const auto message = errorDescription(error, "Submit failed.");
            part_.setStatus(OperationStatus::failedWith(message));
            if (done)
                done({false, std::nullopt, std::nullopt, message, false, ""});
        },
        [this](int completed, int total, const std::string& message) {
            part_.setStatus(OperationStatus::pushing(completed, total, message));
        });
    return true;
}

}  // namespace vantrel::app
