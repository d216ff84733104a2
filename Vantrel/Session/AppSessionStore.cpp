/*
 * Builds one session per app ID on first request, and on a prune moves the sessions of absent apps
 * aside until their parts have stopped. The parts that run work are turned into stop calls, whose
 * callbacks are counted down before the session is released. The build and TestFlight parts have
 * no stop, so nothing waits for them.
 */
#include "Vantrel/Session/AppSessionStore.hpp"

#include <vector>

#include <QCoreApplication>
#include <QMetaObject>

namespace vantrel::app {

namespace {

using Stop = std::function<void(std::function<void()> ended)>;

// The stops of the session's parts that run work, in the order they are asked.
std::vector<Stop> stopsOf(const AppSession& session) {
    std::vector<Stop> stops;
    const auto add = [&stops](const auto& part) {
        if (part)
            stops.push_back([part](std::function<void()> ended) { part->stop(std::move(ended)); });
    };
    add(session.metadata);
    add(session.readiness);
    add(session.reviewSubmission);
    add(session.screenshots);
    add(session.bump);
    add(session.revenue);
    add(session.aso);
    add(session.competitors);
    add(session.reviews);
    return stops;
}

}  // namespace

AppSessionStore::AppSessionStore(AppSessionFactory* factory) : factory_(factory) {}

AppSessionStore::~AppSessionStore() = default;

std::shared_ptr<AppSession> AppSessionStore::session(const ManagedApp& app) {
    // A new ID gets an empty slot here, which the null test then fills. Later calls return the
    // stored session, whatever else in `app` has changed.
    auto& slot = sessions_[app.id];
    if (!slot) {
        slot = std::make_shared<AppSession>();
        slot->appID = app.id;
        if (factory_)
            makeParts(*slot, app);
    }
    return slot;
}

void AppSessionStore::makeParts(AppSession& session, const ManagedApp& app) {
    AppSessionFactory& factory = *factory_;
    session.metadata = factory.makeMetadata(app);
    // The metadata controller comes first because these four parts are built over it; without it
    // they stay null, while the parts below are still made.
    if (session.metadata) {
        session.readiness = factory.makeReleaseReadiness(session.metadata);
        session.reviewSubmission = factory.makeReviewSubmission(session.metadata);
        session.screenshots = factory.makeScreenshots(session.metadata);
        session.bump = factory.makeVersionBump(session.metadata);
    }
    session.revenue = factory.makeRevenue(app);
    session.build = factory.makeBuild(app);
    session.testFlight = factory.makeTestFlight(app);
    if (session.revenue)
        session.revenue->restoreFromSessionCache();
    session.aso = factory.makeASOWorkspace(app);
    if (session.aso && session.metadata)
        followPulls(*session.metadata, *session.aso);
    session.competitors = factory.makeCompetitors(app);
    session.reviews = factory.makeReviews(app);
}

void AppSessionStore::followPulls(MetadataControllerInterface& metadata, ASOWorkspaceModel& aso) {
    // Hands over the current status once, since the connection reports only later changes. With
    // `aso` as its context, the connection ends when either object is destroyed, so the captured
    // references are not used after that.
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
        // Taken out before the erase, so the session outlives its map entry while its parts are
        // being stopped.
        std::shared_ptr<AppSession> dropped = std::move(it->second);
        it = sessions_.erase(it);
        keepUntilStopped(std::move(dropped));
    }
}

void AppSessionStore::keepUntilStopped(std::shared_ptr<AppSession> dropped) {
    const std::vector<Stop> stops = stopsOf(*dropped);
    // With nothing to wait for, the session is released on return.
    if (stops.empty())
        return;
    // Read before the move below empties `dropped`.
    const AppSession* key = dropped.get();
    stopping_->emplace(key, std::move(dropped));
    // Weak, so a callback that arrives after the store is gone finds no list and does nothing.
    std::weak_ptr<Stopping> stopping = stopping_;
    // Holds the full count before the first stop is asked, so a part that ends at once cannot
    // release the session early. With three stops it goes 3, 2, 1, 0, and only the third callback
    // posts the release; each part must therefore call back exactly once.
    auto pending = std::make_shared<std::size_t>(stops.size());
    const auto ended = [stopping, key, pending] {
        if (--*pending > 0)
            return;
        // Released on a later turn of the event loop, outside the part's own call.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [stopping, key] {
                if (auto list = stopping.lock())
                    list->erase(key);
            },
            Qt::QueuedConnection);
    };
    for (const Stop& stop : stops)
        stop(ended);
}

}  // namespace vantrel::app
