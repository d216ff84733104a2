/*
 * Reads whether the selected version's build, export compliance and review information are ready,
 * and joins that with the metadata facts to decide if it can be submitted. Readings come from a
 * task started by refreshBuildStatus() or along with a metadata pull; both use fetchBuildStatus()
 * and end in setBuildStatus(), which emits changed() for what differs. generation_ ties an answer
 * to the latest request, rerun_ queues a run behind a superseded one, and waiters_ holds the
 * callbacks until a refresh settles.
 */
#include "Vantrel/Release/ReleaseReadiness.hpp"

#include <QPointer>

#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Core/Foundation/ErrorText.hpp"
#include "Core/Foundation/Text.hpp"
#include "Core/Records/BuildRecords.hpp"
#include "Vantrel/Metadata/MetadataAvailability.hpp"

namespace vantrel::app {

using text::trimmedWhiteSpace;

ReleaseReadiness::ReleaseReadiness(std::shared_ptr<MetadataControllerInterface> metadata, Services services,
                                   QObject* parent)
    : ReleaseReadinessInterface(parent),
      services_(std::move(services)),
      part_(*this, std::move(metadata), services_.pool, "ReleaseReadiness") {
    connect(&this->metadata(), &MetadataControllerInterface::selectedVersionStale, this,
            [this](bool switched) {
                // A refresh leaves the old values standing until its answer, so another version's
                // values are cleared first; without a switch they stay visible meanwhile.
                if (switched)
                    setBuildStatus({});
                refreshBuildStatus();
            });
    connect(services_.changes, &StoreChanges::buildAttached, this, [this](const BuildAttachment& attached) {
        // The current App Store ID: one healed after start-up still matches.
        const std::string current = trimmedWhiteSpace(this->metadata().app().appStoreId);
        if (!current.empty() && attached.appStoreId == current)
            refreshBuildStatus();
    });
    const QPointer<ReleaseReadiness> self(this);
    const Logger logger = part_.logger();
    // The reader works on copies and static functions and touches no member; self is dereferenced
    // in the returned function alone, which does nothing once this object is gone. A failed check
    // becomes a status, so it does not throw into the pull.
    this->metadata().readAlongPulls(
        [self, logger](const ASCClientProtocol& client, const std::string& appStoreId,
                       const PlatformContext& context, std::stop_token stop) -> std::function<void()> {
            BuildStatus status;
            try {
                status = fetchBuildStatus(client, appStoreId, context, stop);
            } catch (...) {
                status = failedCheck(std::current_exception(), logger);
            }
            return [self, status] {
                if (self)
                    self->adoptPulledStatus(status);
            };
        });
}

ReleaseReadiness::~ReleaseReadiness() {
    // The metadata session is shared and may outlive this object, so the hook is taken out first.
    // The wait is needed because the runner's callbacks capture a plain `this`.
    metadata().readAlongPulls({});
    part_.stopAndWait();
}

void ReleaseReadiness::stop(std::function<void()> ended) {
    part_.stop(std::move(ended));
}

MetadataFacts ReleaseReadiness::facts() const {
    MetadataFacts facts = metadata().facts();
    facts.buildReady = ready_;
    facts.buildCheckFailure = checkFailure_;
    return facts;
}

bool ReleaseReadiness::canSubmitForReview() const {
    return MetadataAvailability::canSubmitForReview(facts());
}

std::optional<QString> ReleaseReadiness::submitDisabledReason() const {
    if (const auto reason = MetadataAvailability::submitDisabledReason(facts()))
        return QString::fromStdString(*reason);
    return std::nullopt;
}

template <class T>
void ReleaseReadiness::assign(T& field, T value) {
    if (field == value)
        return;
    field = std::move(value);
    Q_EMIT changed();
}

// Each field that differs emits changed() by itself, so one reading can emit up to four times,
// with a slot running between two assignments.
void ReleaseReadiness::setBuildStatus(BuildStatus status) {
    assign(ready_, status.ready);
    assign(complianceAnswered_, status.compliance);
    assign(reviewInfo_, std::move(status.review));
    assign(checkFailure_, std::move(status.failure));
}

ReleaseReadiness::BuildStatus ReleaseReadiness::failedCheck(std::exception_ptr error, const Logger& logger) {
    BuildStatus status;
    status.failure = errorDescription(error, "The build check failed.");
    logger.notice("refreshEditableBuildStatus failed: " + *status.failure);
    return status;
}

void ReleaseReadiness::adoptPulledStatus(BuildStatus status) {
    // Makes a running refresh's generation stale, so its later answer cannot overwrite what the
    // pull read.
    ++generation_;
    setBuildStatus(std::move(status));
}

ReleaseReadiness::BuildStatus ReleaseReadiness::fetchBuildStatus(const ASCClientProtocol& client,
                                                                 const std::string& appStoreId,
                                                                 const PlatformContext& context,
                                                                 std::stop_token stop) {
    const auto builds = client.getRecentBuilds(appStoreId, std::string(rawValue(context.platform)),
                                               context.versionString, 10, stop);
    BuildStatus status;
    const BuildAttributes* newestValid = nullptr;
    // Takes the first VALID build as the newest, which relies on the client listing newest first.
    // PROCESSING, VALID, VALID picks the second; with no VALID build, ready is false and
    // compliance stays empty, meaning unknown rather than unanswered.
    for (const auto& build : builds) {
        if (build.attributes.processingState == "VALID") {
            newestValid = &build.attributes;
            break;
        }
    }
    status.ready = newestValid != nullptr;
    if (newestValid)
        status.compliance = newestValid->usesNonExemptEncryption.has_value();
    // An empty review means not read, as for a version that is not editable; an editable version
    // without a review detail still gets a value, built from nullopt.
    if (context.isEditable()) {
        const auto detail = client.getAppStoreReviewDetail(context.versionId, stop);
        status.review = ReviewInfoReadiness(detail ? std::optional(detail->attributes) : std::nullopt);
    }
    return status;
}

void ReleaseReadiness::refreshEditableBuildStatus(QObject* context, std::function<void()> done) {
    const QPointer<QObject> guard(context);
    // A QPointer is null both for no context and for a destroyed one; the flag keeps them apart,
    // so done runs without a context but is dropped when its context died.
    const bool guarded = context != nullptr;
    refreshBuildStatus([guard, guarded, done = std::move(done)] {
        if (done && (!guarded || guard))
            done();
    });
}

void ReleaseReadiness::refreshBuildStatus(std::function<void()> done) {
    if (done)
        waiters_.push_back(std::move(done));
    const std::uint64_t generation = ++generation_;
    const auto finish = [this] {
        // The list is emptied before the calls, since a waiter may ask for a refresh and add to
        // waiters_ during the loop.
        auto waiters = std::move(waiters_);
        waiters_.clear();
        for (auto& waiter : waiters)
            waiter();
    };
    const ManagedApp& app = metadata().app();
    const std::string appStoreId = trimmedWhiteSpace(app.appStoreId);
    const auto& selected = metadata().selectedContext();
    if (part_.stopped() || !selected || appStoreId.empty()) {
        assign(ready_, std::optional<bool>{});
        if (!part_.isRunning())
            finish();
        return;
    }
    if (part_.isRunning()) {
        // The running refresh is superseded: its answer is dropped and this one runs after it.
        part_.runner().requestStop();
        rerun_ = true;
        return;
    }
    const PlatformContext context = *selected;
    const auto clients = services_.ascClients;
    const std::string ns = ASCCredentialsLoader::appNameSpace(app.id);
    // Example: refresh 2 arrives while refresh 1 runs. Generation 1 no longer equals 2, so the
    // first answer is dropped; rerun_ then starts generation 3 without a new waiter, and both
    // callers are answered when that settles. The isRunning() test covers a generation raised
    // without a rerun, as by a pull, where the waiters would otherwise stay uncalled.
    const auto settle = [this, generation, finish] {
        if (rerun_) {
            rerun_ = false;
            refreshBuildStatus();
            return;
        }
        if (generation == generation_ || !part_.isRunning())
            finish();
    };
    part_.runner().start<BuildStatus>(
        [clients, ns, appStoreId, context](std::stop_token stop, const ProgressFunction&) {
            return fetchBuildStatus(*clients(ns), appStoreId, context, stop);
        },
        [this, generation, settle](BuildStatus status) {
            if (generation == generation_)
                setBuildStatus(std::move(status));
            settle();
        },
        [this, generation, settle](std::exception_ptr error) {
            if (generation == generation_)
                setBuildStatus(failedCheck(error, part_.logger()));
            settle();
        });
}

}  // namespace vantrel::app
