#include "Vantrel/Foundation/AppsQuery.hpp"

#include <algorithm>
#include <tuple>

#include <QMetaObject>

#include "Core/Foundation/Log.hpp"

namespace vantrel::app {

namespace {

auto shown(const ManagedApp& app) {
    return std::tie(app.id, app.slug, app.displayName, app.bundleId, app.appStoreId, app.iconURL,
                    app.metadataFolderBookmark, app.sourceLocale, app.workspace);
}

bool sameApps(const std::vector<ManagedApp>& a, const std::vector<ManagedApp>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ManagedApp& x, const ManagedApp& y) { return shown(x) == shown(y); });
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
    reloadPending_ = false;
    std::vector<ManagedApp> fresh;
    try {
        fresh = store_->apps();
    } catch (const std::exception& error) {
        Logger(std::string(kLogSubsystem), "Bootstrap")
            .error("Could not read the apps: " + std::string(error.what()));
        return;
    }
    std::stable_sort(fresh.begin(), fresh.end(), [](const ManagedApp& a, const ManagedApp& b) {
        return std::tie(a.displayName, a.id) < std::tie(b.displayName, b.id);
    });
    if (sameApps(fresh, apps_))
        return;
    apps_ = std::move(fresh);
    Q_EMIT appsChanged();
}

}  // namespace vantrel::app
