// The metadata controller's release operations: the version bump with its project sync, and the
// submission for review with its pre-flight self-heal.
#include <algorithm>

#include "Core/Build/XcodeVersionBumper.hpp"
#include "Core/Build/XcodeVersionError.hpp"
#include "Core/Client/ASCError.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Records/BuildRecords.hpp"
#include "Vantrel/Metadata/MetadataController.hpp"

namespace vantrel::app {

using text::joined;
using text::trimmedHorizontal;
using text::trimmedWhiteSpace;

namespace {

// Shortens an id for messages. Since the start position is 0, an id with fewer than eight
// characters comes back whole and an empty one stays empty, so callers need no length check.
std::string first8(const std::string& id) {
    return id.substr(0, 8);
}

// Falls back to the shortened id when the build carries no version, so the report lines of the
// pre-flight can still point at one build.
std::string buildNumber(const ASCResource<BuildAttributes>& build) {
    return build.attributes.version ? *build.attributes.version : first8(build.id);
}

}  // namespace

// MARK: - Version bump

std::string MetadataController::syncXcodeMarketingVersion(const std::optional<std::filesystem::path>& project,
                                                          const std::string& version,
                                                          const ProcessRunner& runner, std::stop_token stop) {
    // A missing project is a normal case: the caller gets a tip to append to its success message,
    // and nothing in Xcode is touched.
    if (!project)
        return "ℹ️ Tip: pick the Xcode project in Ship → Pick…, and the next bump will also update "
               "MARKETING_VERSION for you.";
    try {
        // The success text quotes the value returned by the bumper, not the requested one, so it
        // reports what the bumper says it wrote.
        const auto written = XcodeVersionBumper(runner).setMarketingVersion(version, *project, stop);
        return "✓ Updated Xcode project's MARKETING_VERSION to " + written + ".";
    } catch (const XcodeVersionError& error) {
        // Failures become a note instead of an exception. By the time bumpVersion calls this, the
        // version already exists on ASC, and throwing would make the whole bump look failed. An
        // empty description is replaced with "unknown error".
        const std::string description = error.errorDescription();
        return "⚠️ Couldn't sync Xcode project: " +
               (description.empty() ? std::string("unknown error") : description) +
               ". Set Version manually in Xcode before Build & Upload.";
    } catch (const std::exception& error) {
        return std::string("⚠️ Couldn't sync Xcode project: ") + error.what() +
               ". Set Version manually before Build & Upload.";
    }
}

// Returns false only when the controller is stopped or busy. A refused request still returns true,
// because it was handled and its reason was set as the status. Callers must therefore read the
// outcome passed to done, not the return value, to learn whether a version was created. An empty
// done is allowed throughout.
bool MetadataController::bumpVersion(const std::string& requested,
                                     std::function<void(BumpVersionOutcome)> done) {
    const std::string appStoreId = trimmedWhiteSpace(app_.appStoreId);
    const std::string version = trimmedWhiteSpace(requested);
    // Captures by reference, which is fine only because it is called before this function returns.
    // The background callbacks below must not use it.
    const auto refuse = [&](const std::string& message) {
        setStatus(OperationStatus::failedWith(message));
        if (done)
            done({false, std::nullopt, version, message});
    };
    // Checked before any status change, so a second request can't overwrite the progress text of
    // the operation already running. That is why this branch calls done directly instead of going
    // through refuse.
    if (stopped_ || isBusy() || operation_->isRunning()) {
        if (done)
            done({false, std::nullopt, version, anotherOperationIsRunning});
        return false;
    }
    if (appStoreId.empty()) {
        refuse("App Store ID is empty.");
        return true;
    }
    if (version.empty()) {
        refuse("New version string can't be empty.");
        return true;
    }
    // The selected context supplies the platform for the new version, so this test has to come
    // before the dereference further down.
    if (!selectedContext_) {
        refuse("No platform selected — pull first.");
        return true;
    }
    if (const auto reason = MetadataAvailability::bumpDisabledReason(facts())) {
        refuse(*reason);
        return true;
    }
    // Copied out now because the pull after the bump rebuilds the picture of contexts, and the
    // later steps still need the platform the user started from.
    const ASCPlatform platform = selectedContext_->platform;
    const std::string label(displayName(platform));
    setStatus(OperationStatus::pushing(0, 2, "Creating " + label + " v" + version + " on ASC…"));

    // Carries both results of the background step to the completion callback: the id from ASC and
    // the note on the Xcode sync.
    struct Created {
        std::string id;
        std::string note;
    };
    const auto clients = services_.ascClients;
    const auto locate = services_.projectFor;
    // Held as a raw pointer and used later on the background operation, so an injected runner has
    // to outlive that operation.
    const ProcessRunner* runner = services_.processRunner ? services_.processRunner : &defaultProcessRunner();
    const std::string ns = nameSpace();
    // The background step works on this copy of the app, so it doesn't read the member while the
    // controller is in use elsewhere.
    const ManagedApp app = app_;
    operation_->start<Created>(
        [=](std::stop_token stop, const ProgressFunction&) {
            const auto client = clients(ns);
            // The remote version is created before the local project is looked up or edited. If
            // creation throws, the project's MARKETING_VERSION stays as it was.
            const auto created =
                client->createAppStoreVersion(appStoreId, std::string(rawValue(platform)), version, stop);
            std::optional<std::filesystem::path> project;
            if (locate)
                project = locate(app);
            return Created{created.id, syncXcodeMarketingVersion(project, version, *runner, stop)};
        },
        [this, platform, label, version, done](Created created) {
            setStatus(OperationStatus::pushing(1, 2, "Refreshing contexts…"));
            // Completion is reported from the pull's own callback, because the new version can be
            // selected only once the refreshed contexts are in place.
            startPull(PullKind::afterBump, [this, platform, label, version, created, done] {
                // Read first, since the status set at the end replaces it. A failed refresh
                // doesn't turn the bump into a failure: the version exists, so the outcome stays
                // successful and the refresh error is added to the message.
                const std::optional<std::string> refreshFailure =
                    status_.kind == OperationStatus::Kind::failed ? std::optional(status_.message)
                                                                  : std::nullopt;
                // Looks first for an editable context with the same platform and the exact version
                // string. Only this match sets isNewVersion, which controls the sentence about
                // editing the new version.
                std::optional<PlatformContext> chosen;
                bool isNewVersion = false;
                for (const auto& context : availableContexts_) {
                    if (context.platform == platform && context.isEditable() &&
                        context.versionString == version) {
                        chosen = context;
                        isNewVersion = true;
                        break;
                    }
                }
                // Fallback when the new version isn't listed. For example, after a bump to 2.1
                // where the pull shows only an editable 2.0, 2.0 is selected and the message says
                // 2.1 was created without claiming it is being edited. With no editable context
                // for the platform, the selection is left alone.
                if (!chosen) {
                    for (const auto& context : availableContexts_)
                        if (context.platform == platform && context.isEditable()) {
                            chosen = context;
                            break;
                        }
                }
                if (chosen)
                    selectContext(*chosen);
                std::string message =
                    "Created " + label + " v" + version + " (id " + first8(created.id) + ").";
                // Claims only the selection it made.
                if (isNewVersion)
                    message += " You're now editing this version — run Build & Upload + Submit when ready.";
                if (!created.note.empty())
                    message += "\n" + created.note;
                if (refreshFailure)
                    message += "\nRefreshing the contexts failed: " + *refreshFailure;
                // Set after the pull has finished and before done runs, so the final text replaces
                // the pull's status and a callback that reads the status sees the finished state.
                setStatus(OperationStatus::completedWith(message));
                if (done)
                    done({true, created.id, version, message});
            });
        },
        [this, version, done](std::exception_ptr error) {
            // Reached when the background step throws, as when version creation fails. Ordinary
            // Xcode sync errors don't arrive here because they were already turned into a note.
            const auto message = errorText(error, "Bump failed.");
            setStatus(OperationStatus::failedWith(message));
            if (done)
                done({false, std::nullopt, version, message});
        });
    return true;
}

// MARK: - Submission for review

bool MetadataController::hasNonBlankText(const std::optional<std::string>& text) {
    // Treats an absent value and a value made only of white space, such as "  ", as equally
    // missing.
    return text && !trimmedWhiteSpace(*text).empty();
}

// Fills blank support and marketing URLs from one source localization. Request failures are caught
// here and never stop the submission. Support URL results go into the report, while a failed
// marketing URL copy is only logged.
void MetadataController::checkLocaleURLs(const ASCClientProtocol& client, const std::string& versionId,
                                         const std::string& sourceLocale, std::vector<std::string>& report,
                                         const Logger& logger, std::stop_token stop) {
    std::vector<ASCResource<AppStoreVersionLocalizationAttributes>> localizations;
    try {
        localizations = client.getAppStoreVersionLocalizations(versionId, stop);
    } catch (...) {
        report.push_back("⚠️ Could not list localizations to check URLs: " +
                         errorText(std::current_exception(), ""));
        return;
    }
    // Points into localizations, as do the two lists below, so that vector must not be changed
    // while they are in use.
    const ASCResource<AppStoreVersionLocalizationAttributes>* source = nullptr;
    for (const auto& localization : localizations)
        if (localization.attributes.locale == sourceLocale) {
            source = &localization;
            break;
        }
    // Used only when no localization has the source locale. The first one with a support URL then
    // serves as the source for both URLs, even if its marketing URL is blank.
    if (!source)
        for (const auto& localization : localizations)
            if (hasNonBlankText(localization.attributes.supportUrl)) {
                source = &localization;
                break;
            }
    const std::optional<std::string> sourceSupport = source ? source->attributes.supportUrl : std::nullopt;
    const std::optional<std::string> sourceMarketing =
        source ? source->attributes.marketingUrl : std::nullopt;
    std::vector<const ASCResource<AppStoreVersionLocalizationAttributes>*> missingSupport, missingMarketing;
    for (const auto& localization : localizations) {
        // The source may land in these lists too, but it is never copied onto itself: if its own
        // URL is blank, the copy for that URL doesn't take place.
        if (!hasNonBlankText(localization.attributes.supportUrl))
            missingSupport.push_back(&localization);
        if (!hasNonBlankText(localization.attributes.marketingUrl))
            missingMarketing.push_back(&localization);
    }
    if (!missingSupport.empty()) {
        // With nothing to copy, the locales are gathered into one line. Sorting gives a steady
        // order whatever order ASC returned, so "fr, de" is reported as "de, fr".
        if (!hasNonBlankText(sourceSupport)) {
            std::vector<std::string> codes;
            for (const auto* localization : missingSupport)
                codes.push_back(localization->attributes.locale);
            std::sort(codes.begin(), codes.end());
            report.push_back(
                "✗ Support URL missing in " + joined(codes, ", ") + " AND in source (" + sourceLocale +
                ") — add one on ASC web → App Information → URLs (this populates source so we can "
                "copy it next time).");
        } else {
            for (const auto* localization : missingSupport) {
                // The try sits inside the loop so that a failure on one locale still lets the rest
                // be updated.
                try {
                    // The URL arguments are told apart by position: the support URL goes in the
                    // slot just before the marketing URL, which the call further down fills
                    // instead. Swapping them would write one URL into the other's field.
                    client.updateAppStoreVersionLocalization(localization->id, std::nullopt, std::nullopt,
                                                             std::nullopt, std::nullopt, sourceSupport,
                                                             std::nullopt, stop);
                    report.push_back("✓ Copied Support URL from " + source->attributes.locale + " to " +
                                     localization->attributes.locale + ".");
                } catch (...) {
                    report.push_back("✗ Could not set Support URL on " + localization->attributes.locale +
                                     ": " + errorText(std::current_exception(), ""));
                }
            }
        }
    }
    // A blank marketing URL in the source ends the work silently, with no report line, unlike a
    // missing support URL.
    if (!hasNonBlankText(sourceMarketing))
        return;
    for (const auto* localization : missingMarketing) {
        try {
            client.updateAppStoreVersionLocalization(localization->id, std::nullopt, std::nullopt,
                                                     std::nullopt, std::nullopt, std::nullopt,
                                                     sourceMarketing, stop);
            report.push_back("✓ Copied Marketing URL from " + source->attributes.locale + " to " +
                             localization->attributes.locale + ".");
        } catch (...) {
            logger.notice("Could not set Marketing URL on " + localization->attributes.locale + ": " +
                          errorText(std::current_exception(), ""));
        }
    }
}

// Picks a build, declares its compliance, attaches it, waits for the flag to show up and then
// fills locale URLs. Failed client requests become lines of the returned text, and submitForReview
// goes on to submit whatever that text says. If listing fails or no build is VALID, it returns
// early and the later steps are skipped.
std::string MetadataController::preflightSelfHeal(
    const ASCClientProtocol& client, const PlatformContext& context, const std::string& appStoreId,
    const std::string& sourceLocale, const Sleeper& sleeper, const Logger& logger,
    const std::function<void(const std::string&)>& progress, std::stop_token stop) {
    std::vector<std::string> report;
    const auto say = [&](const std::string& text) {
        if (progress)
            progress(text);
    };
    const std::string platformRaw(rawValue(context.platform));
    const std::string platformName(displayName(context.platform));
    const std::string& version = context.versionString;
    say("Pre-flight: listing recent builds…");
    std::vector<ASCResource<BuildAttributes>> builds;
    try {
        builds = client.getRecentBuilds(appStoreId, platformRaw, version, 20, stop);
    } catch (...) {
        return "Self-heal: could not list builds: " + errorText(std::current_exception(), "");
    }
    // Both lists hold pointers into builds and keep its order, so builds must stay unmodified.
    // States other than these two are put in neither list.
    std::vector<const ASCResource<BuildAttributes>*> valid, processing;
    for (const auto& build : builds) {
        if (build.attributes.processingState == "VALID")
            valid.push_back(&build);
        else if (build.attributes.processingState == "PROCESSING")
            processing.push_back(&build);
    }
    // The first entry is taken as the newest. With #42 PROCESSING and #41 VALID, the report warns
    // about #42 and the code below continues with #41.
    if (!builds.empty() && builds.front().attributes.processingState == "PROCESSING") {
        const std::string number = builds.front().attributes.version.value_or("?");
        report.push_back(
            "⚠️ Newest " + platformName + " build (#" + number + " for v" + version +
            ") is still PROCESSING on Apple's side. Wait for it to finish, or proceed with the older "
            "VALID build below.");
        logger.notice("Self-heal: newest build #" + number + " is still PROCESSING.");
    }
    if (valid.empty()) {
        if (!processing.empty() && processing.front()->attributes.version)
            report.push_back("✗ No VALID " + platformName + " build available yet for v" + version +
                             " — Apple is still processing #" + *processing.front()->attributes.version +
                             ". Submit will fail.");
        else
            report.push_back(
                "✗ No " + platformName + " build with marketing version v" + version +
                " found.\n\nMost likely fix: in Xcode → Targets → General, set **Version** to " + version +
                ", increment **Build** number, then run **Ship → Build & Upload** again. The build's "
                "CFBundleShortVersionString must match v" +
                version + " for ASC to allow attach.");
        return joined(report, "\n");
    }
    // Takes the first VALID build in listing order. It is safe to dereference because the empty
    // case has returned above.
    const auto& chosen = *valid.front();
    const std::string number = buildNumber(chosen);
    report.push_back("Selected build #" + number + " (" + first8(chosen.id) + ") for submission.");
    // Tests whether the flag is present, not whether it is true. A build that already declares
    // true or false is left as it is, and only an undeclared one is set to exempt.
    if (!chosen.attributes.usesNonExemptEncryption) {
        say("Pre-flight: setting compliance on build #" + number + "…");
        try {
            client.setBuildEncryptionExempt(chosen.id, stop);
            report.push_back("✓ Set usesNonExemptEncryption=false on build #" + number + ".");
        } catch (...) {
            report.push_back("✗ Could not PATCH compliance: " + errorText(std::current_exception(), ""));
        }
    } else {
        report.push_back("✓ Build #" + number + " already has compliance declared.");
    }
    // Tried even when the compliance request failed, so the report shows the result of both steps.
    say("Pre-flight: attaching build #" + number + " to v" + version + "…");
    try {
        client.attachBuildToAppStoreVersion(context.versionId, chosen.id, stop);
        report.push_back("✓ Attached build #" + number + " to AppStoreVersion v" + version + ".");
    } catch (...) {
        report.push_back("✗ Could not attach build: " + errorText(std::current_exception(), ""));
    }
    say("Pre-flight: waiting for ASC propagation…");
    bool propagated = false;
    // Waits before each query, with growing gaps: 3 + 5 + 7 + 10 + 15 = 40 seconds at most, which
    // is the figure quoted in the timeout message. If the waits change, that text must change too.
    // The first query that shows the flag ends the loop.
    for (const double wait : {3.0, 5.0, 7.0, 10.0, 15.0}) {
        // Stands outside the try on purpose of control flow: an exception from the sleep leaves
        // the pre-flight altogether, whereas a failed query is only logged and the next wait
        // follows.
        sleeper.sleep(wait, stop);
        try {
            const auto recent = client.getRecentBuilds(appStoreId, platformRaw, version, 5, stop);
            // The build must match by id and have the flag declared, with either value. Another
            // build that has the flag doesn't count.
            propagated = std::any_of(recent.begin(), recent.end(), [&](const auto& build) {
                return build.id == chosen.id && build.attributes.usesNonExemptEncryption.has_value();
            });
        } catch (...) {
            logger.notice("Verify-poll iteration failed: " + errorText(std::current_exception(), "") +
                          " — keeping poll loop alive.");
        }
        if (propagated) {
            report.push_back("✓ Verify: compliance flag propagated.");
            break;
        }
    }
    // Running out of time is a warning only. The URL check still runs and the submission is still
    // tried.
    if (!propagated)
        report.push_back(
            "⚠️ Verify: compliance flag still nil after 40s of polling. ASC may eventually catch up; "
            "if Submit fails, retry in a minute.");
    say("Pre-flight: checking per-locale URLs…");
    checkLocaleURLs(client, context.versionId, sourceLocale, report, logger, stop);
    return joined(report, "\n");
}

// Follows the same return rule as bumpVersion: false means another operation holds the controller,
// and true means the request was handled, even if it failed at once. Validation failures reach
// both the status and done, while the busy case leaves the status untouched.
bool MetadataController::submitForReview(std::function<void(SubmitForReviewOutcome)> done) {
    const auto fail = [&](const std::string& message) {
        setStatus(OperationStatus::failedWith(message));
        if (done)
            done({false, std::nullopt, std::nullopt, message, false, ""});
    };
    if (stopped_ || isBusy() || operation_->isRunning()) {
        if (done)
            done({false, std::nullopt, std::nullopt, anotherOperationIsRunning, false, ""});
        return false;
    }
    const std::string appStoreId = trimmedHorizontal(app_.appStoreId);
    if (appStoreId.empty()) {
        fail("App Store ID is empty.");
        return true;
    }
    if (!selectedContext_) {
        fail("No context selected — click Pull first.");
        return true;
    }
    // A copy, so that choosing another context while the operation runs can't change which version
    // is submitted.
    const PlatformContext context = *selectedContext_;
    setStatus(OperationStatus::pushing(0, 4, "Pre-flight: checking build attachment…"));

    const auto clients = services_.ascClients;
    // The shared pointer is captured by value below, which keeps the sleeper alive for as long as
    // the background step needs it.
    const auto sleeper = services_.sleeper ? services_.sleeper : std::make_shared<const RealSleeper>();
    const std::string ns = nameSpace();
    const std::string source = sourceLocale();
    const Logger logger = logger_;
    // A QPointer becomes null when its object is destroyed. The background step can therefore hold
    // a reference to the controller for progress updates without keeping it alive.
    const QPointer<MetadataController> self(this);
    const QPointer<QObject> receiver(this);
    operation_->start<SubmitForReviewOutcome>(
        [=](std::stop_token stop, const ProgressFunction&) {
            const auto report = [&](int completed, const std::string& text) {
                // Progress goes through deliverTo because the status belongs to the controller and
                // not to the background step. The text is captured by value so the delivered call
                // doesn't depend on the caller's string, and self is tested again when the call
                // runs.
                BackgroundOperation::deliverTo(receiver, [self, completed, text] {
                    if (self)
                        self->setStatus(OperationStatus::pushing(completed, 4, text));
                });
            };
            SubmitForReviewOutcome outcome;
            // Separates a failure inside the pre-flight from a later one. If creating or
            // submitting the review fails, the finished report is kept in the outcome so its
            // findings can still be read.
            bool preflightRan = false;
            try {
                const auto client = clients(ns);
                outcome.selfHealReport = preflightSelfHeal(
                    *client, context, appStoreId, source, *sleeper, logger,
                    [&](const std::string& text) { report(0, text); }, stop);
                preflightRan = true;
                const std::string platform(rawValue(context.platform));
                std::string submissionId;
                // An existing draft is looked for first and a new submission is created only when
                // there is none. Both branches report step 2, and the pre-flight's own messages
                // all stay at step 0.
                if (const auto draft = client->getDraftReviewSubmission(appStoreId, platform, stop)) {
                    submissionId = draft->id;
                    outcome.reusedExistingDraft = true;
                    report(2, "Reusing existing draft " + first8(submissionId));
                } else {
                    submissionId = client->createReviewSubmission(appStoreId, platform, stop).id;
                    report(2, "Created submission " + first8(submissionId));
                }
                report(3, "Attaching version v" + context.versionString + "…");
                // A reused draft may already contain this version, in which case adding it again
                // fails as a duplicate. That one error is logged and accepted, and the rest are
                // rethrown unchanged to the outer handler, so the submit call isn't reached.
                try {
                    client->addReviewSubmissionItem(submissionId, context.versionId, stop);
                } catch (const std::exception& error) {
                    if (!MetadataStore::isDuplicateAttributeError(error))
                        throw;
                    logger.notice("Version v" + context.versionString + " already attached to submission " +
                                  submissionId + "; continuing to submit.");
                }
                report(4, "Submitting to Apple…");
                // Comes last because the submission must already hold the version. The success
                // fields are filled only after this call returns without throwing.
                client->submitReviewSubmission(submissionId, stop);
                outcome.success = true;
                outcome.reviewSubmissionId = submissionId;
                // Set here as a fixed text after the submit call succeeds, not read back from ASC.
                outcome.stateAfter = "WAITING_FOR_REVIEW";
                outcome.message =
                    (outcome.reusedExistingDraft ? "Re-used existing draft and submitted v" : "Submitted v") +
                    context.versionString + " for review.";
            } catch (...) {
                // Errors are turned into a normal outcome here instead of leaving the lambda, so
                // the pre-flight report travels with the failure. The fields filled along the way
                // are reset: after a draft was reused and the submit then failed,
                // reusedExistingDraft goes back to false.
                outcome.message = errorText(std::current_exception(), "Submit failed.");
                logger.error("Submit for review failed: " + outcome.message);
                outcome.success = false;
                outcome.reviewSubmissionId.reset();
                outcome.stateAfter.reset();
                outcome.reusedExistingDraft = false;
                if (!preflightRan)
                    outcome.selfHealReport.clear();
            }
            return outcome;
        },
        [this, done](SubmitForReviewOutcome outcome) {
            // The status is set before done because the outcome is moved into the callback, and
            // its message must not be read after that. This branch handles failed submissions too,
            // told apart by the success flag.
            setStatus(outcome.success ? OperationStatus::completedWith(outcome.message)
                                      : OperationStatus::failedWith(outcome.message));
            if (done)
                done(std::move(outcome));
        },
        [this, done](std::exception_ptr error) {
            // Covers an error that escapes the background step despite its own handler. No outcome
            // exists then, so one is built with an empty report.
            const auto message = errorText(error, "Submit failed.");
            setStatus(OperationStatus::failedWith(message));
            if (done)
                done({false, std::nullopt, std::nullopt, message, false, ""});
        });
    return true;
}

}  // namespace vantrel::app
