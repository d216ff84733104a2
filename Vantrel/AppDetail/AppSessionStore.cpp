/*
 * Builds one session per app id on first request, from whichever factories were supplied, and
 * keeps it in a map that prune() later trims to the ids still wanted. The metadata controller is
 * made first, because four other parts are built over it and the ASO workspace follows its status.
 * A pruned session leaves the map at once, but one with controllers to stop moves to a second list
 * until they have reported back.
 */
#include "Vantrel/AppDetail/AppSessionStore.hpp"

#include <QCoreApplication>
#include <QMetaObject>

namespace vantrel::app {

AppSessionStore::AppSessionStore(MetadataFactory makeMetadata, RevenueFactory makeRevenue, ASOFactory makeASO,
                                 CompetitorsFactory makeCompetitors, BuildFactory makeBuild,
                                 ReviewsFactory makeReviews, TestFlightFactory makeTestFlight,
                                 ReviewSubmissionFactory makeReviewSubmission,
                                 ScreenshotsFactory makeScreenshots,
                                 ReleaseReadinessFactory makeReleaseReadiness,
                                 VersionBumpFactory makeVersionBump)
    : makeMetadata_(std::move(makeMetadata)),
      makeRevenue_(std::move(makeRevenue)),
      makeASO_(std::move(makeASO)),
      makeCompetitors_(std::move(makeCompetitors)),
      makeBuild_(std::move(makeBuild)),
      makeReviews_(std::move(makeReviews)),
      makeTestFlight_(std::move(makeTestFlight)),
      makeReviewSubmission_(std::move(makeReviewSubmission)),
      makeScreenshots_(std::move(makeScreenshots)),
      makeReleaseReadiness_(std::move(makeReleaseReadiness)),
      makeVersionBump_(std::move(makeVersionBump)) {}

AppSessionStore::~AppSessionStore() = default;

std::shared_ptr<AppSession> AppSessionStore::session(const ManagedApp& app) {
    // For a new id this inserts an empty slot, which the block below fills; a known id gets its
    // session back without a look at the rest of the record.
    auto& slot = sessions_[app.id];
    if (!slot) {
        slot = std::make_shared<AppSession>();
        slot->appID = app.id;
        if (makeMetadata_)
            slot->metadata = makeMetadata_(app);
        if (slot->metadata && makeReleaseReadiness_)
            slot->readiness = makeReleaseReadiness_(slot->metadata);
        if (slot->metadata && makeReviewSubmission_)
            slot->reviewSubmission = makeReviewSubmission_(slot->metadata);
        if (slot->metadata && makeScreenshots_)
            slot->screenshots = makeScreenshots_(slot->metadata);
        if (slot->metadata && makeVersionBump_)
            slot->bump = makeVersionBump_(slot->metadata);
        if (makeRevenue_)
            slot->revenue = makeRevenue_(app);
        if (makeBuild_)
            slot->build = makeBuild_(app);
        if (makeTestFlight_)
            slot->testFlight = makeTestFlight_(app);
        if (slot->revenue)
            slot->revenue->restoreFromSessionCache();
        if (makeASO_)
            slot->aso = makeASO_(app);
        if (slot->aso && slot->metadata)
            followPulls(*slot->metadata, *slot->aso);
        if (makeCompetitors_)
            slot->competitors = makeCompetitors_(app);
        if (makeReviews_)
            slot->reviews = makeReviews_(app);
    }
    return slot;
}

// The status is handed over once by hand, since the signal reports only later changes. Qt drops
// the connection when either the sender or the context object goes, so the captured references are
// not used after that.
void AppSessionStore::followPulls(MetadataControllerInterface& metadata, ASOWorkspaceModel& aso) {
    aso.metadataStatusChanged(metadata.status());
    QObject::connect(&metadata, &MetadataControllerInterface::changed, &aso,
                     [&metadata, &aso] { aso.metadataStatusChanged(metadata.status()); });
}

void AppSessionStore::prune(const std::set<std::string>& keeping) {
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if (keeping.count(it->first)) {
            ++it;
            continue;
        }
        // Taken out before the erase, which destroys the map's own pointer; erase() returns the
        // next entry. With a, b and c stored and a and c kept, only b gets here.
        std::shared_ptr<AppSession> dropped = std::move(it->second);
        it = sessions_.erase(it);
        keepUntilStopped(std::move(dropped));
    }
}

void AppSessionStore::keepUntilStopped(std::shared_ptr<AppSession> dropped) {
    const int controllers = (dropped->metadata ? 1 : 0) + (dropped->readiness ? 1 : 0) +
                            (dropped->reviewSubmission ? 1 : 0) + (dropped->screenshots ? 1 : 0) +
                            (dropped->bump ? 1 : 0) + (dropped->revenue ? 1 : 0) + (dropped->aso ? 1 : 0) +
                            (dropped->competitors ? 1 : 0) + (dropped->reviews ? 1 : 0);
    // With no controller to report back, nothing would ever take the session off the list, so it
    // is not put there.
    if (controllers == 0)
        return;
    const AppSession* key = dropped.get();
    // Copied now, because the move into the list below empties `dropped`.
    auto metadata = dropped->metadata;
    auto readiness = dropped->readiness;
    auto reviewSubmission = dropped->reviewSubmission;
    auto screenshots = dropped->screenshots;
    auto bump = dropped->bump;
    auto revenue = dropped->revenue;
    auto aso = dropped->aso;
    auto competitors = dropped->competitors;
    auto reviews = dropped->reviews;
    stopping_->emplace(key, std::move(dropped));
    // Weak, so a release that runs after the store is gone finds no list and does nothing.
    std::weak_ptr<Stopping> stopping = stopping_;
    // The copies of `ended` share this count, which is complete before the first stop(), so a
    // controller that reports at once cannot release the session early. With metadata and reviews
    // it starts at 2: the first report leaves 1, the second reaches 0 and queues the release. This
    // relies on one report per controller.
    auto pending = std::make_shared<int>(controllers);
    const auto ended = [stopping, key, pending] {
        if (--*pending > 0)
            return;
        // Released on a later turn of the event loop, outside the controller's own call.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [stopping, key] {
                if (auto list = stopping.lock())
                    list->erase(key);
            },
            Qt::QueuedConnection);
    };
    if (metadata)
        metadata->stop(ended);
    if (readiness)
        readiness->stop(ended);
    if (reviewSubmission)
        reviewSubmission->stop(ended);
    if (screenshots)
        screenshots->stop(ended);
    if (bump)
        bump->stop(ended);
    if (revenue)
        revenue->stop(ended);
    if (aso)
        aso->stop(ended);
    if (competitors)
        competitors->stop(ended);
    if (reviews)
        reviews->stop(ended);
}

}  // namespace vantrel::app
