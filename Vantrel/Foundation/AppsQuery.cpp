/*
 * Keeps a sorted copy of the stored apps and refreshes it when the store announces a change. An
 * announcement only queues a reload, and reloadPending_ marks that one is on its way. The reload
 * reads, sorts and compares, and replaces the copy only on a difference, so references into apps()
 * must not be kept across a reload.
 */
#include "Vantrel/Foundation/AppsQuery.hpp"

#include <algorithm>
#include <numeric>
#include <tuple>

#include <QMetaObject>

#include "Core/Foundation/Log.hpp"

namespace vantrel::app {

namespace {

// The fields that count as a change: an app that differs only in a field left out here keeps its
// old copy in apps_, without a signal.
auto shown(const ManagedApp& app) {
    return std::tie(app.id, app.slug, app.displayName, app.bundleId, app.appStoreId, app.iconURL,
                    app.metadataFolderBookmark, app.sourceLocale, app.workspace);
}

bool sameApps(const std::vector<ManagedApp>& a, const std::vector<ManagedApp>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ManagedApp& x, const ManagedApp& y) { return shown(x) == shown(y); });
}

// Sorts the places, not the apps: an app is large, so each is moved once, not log n times.
std::vector<ManagedApp> sortedByName(std::vector<ManagedApp> apps) {
    // For the names b, a, C the places start as 0, 1, 2 and sort to 2, 1, 0, since capitals
    // precede small letters in byte order.
    std::vector<std::size_t> order(apps.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(apps[a].displayName, apps[a].id) < std::tie(apps[b].displayName, apps[b].id);
    });
    std::vector<ManagedApp> sorted;
    sorted.reserve(apps.size());
    for (const std::size_t at : order)
        sorted.push_back(std::move(apps[at]));
    return sorted;
}

}  // namespace

AppsQuery::AppsQuery(std::shared_ptr<CoreStore> store, StoreChanges& changes, QObject* parent)
    : QObject(parent), store_(std::move(store)) {
    connect(&changes, &StoreChanges::appsChanged, this, &AppsQuery::reloadSoon);
    reload();
}

void AppsQuery::reloadSoon() {
    if (reloadPending_)
        return;
    reloadPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A direct reload() in the meantime clears the mark, which leaves this queued call
            // nothing to do.
            if (reloadPending_)
                reload();
        },
        Qt::QueuedConnection);
}

std::optional<ManagedApp> AppsQuery::app(const std::string& id) const {
    const auto found =
        std::find_if(apps_.begin(), apps_.end(), [&](const ManagedApp& app) { return app.id == id; });
    return found == apps_.end() ? std::nullopt : std::optional<ManagedApp>(*found);
}

void AppsQuery::reload() {
    // Cleared before the read, so that even after a failed one the next announcement can queue
    // another.
    reloadPending_ = false;
    std::vector<ManagedApp> fresh;
    try {
        fresh = store_->apps();
    } catch (const std::exception& error) {
        Logger(std::string(kLogSubsystem), "Bootstrap")
            .error("Could not read the apps: " + std::string(error.what()));
        return;
    }
    fresh = sortedByName(std::move(fresh));
    if (sameApps(fresh, apps_))
        return;
    apps_ = std::move(fresh);
    Q_EMIT appsChanged();
}

}  // namespace vantrel::app
