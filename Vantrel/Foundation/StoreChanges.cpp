#include "Vantrel/Foundation/StoreChanges.hpp"

#include <algorithm>
#include <mutex>
#include <string_view>

#include <QMetaObject>

namespace vantrel::app {

namespace {

bool names(const ChangedModels& models, std::string_view model) {
    return std::find(models.begin(), models.end(), model) != models.end();
}

}  // namespace

// The store's callbacks run on its writers' threads and may outlive this object by a moment: each
// posts through the relay, which the destructor empties first.
struct StoreChanges::Relay {
    std::mutex mutex;
    StoreChanges* target = nullptr;
};

StoreChanges::StoreChanges(std::shared_ptr<CoreStore> store, QObject* parent)
    : QObject(parent), store_(std::move(store)), relay_(std::make_shared<Relay>()) {
    relay_->target = this;
    if (!store_)
        return;
    token_ = store_->changes().connect([relay = relay_](const ChangedModels& models) {
        std::lock_guard guard(relay->mutex);
        if (auto* target = relay->target)
            QMetaObject::invokeMethod(
                target, [target, models] { target->committed(models); }, Qt::QueuedConnection);
    });
}

StoreChanges::~StoreChanges() {
    if (store_)
        store_->changes().disconnect(token_);
    std::lock_guard guard(relay_->mutex);
    relay_->target = nullptr;
}

void StoreChanges::committed(const ChangedModels& models) {
    if (names(models, CoreSchema::managedWorkspace))
        Q_EMIT workspacesChanged();
    if (names(models, CoreSchema::managedApp))
        Q_EMIT appsChanged();
    if (names(models, CoreSchema::trackedKeyword))
        Q_EMIT keywordsChanged(KeywordChange::keywords);
    else if (names(models, CoreSchema::keywordSnapshot))
        Q_EMIT keywordsChanged(KeywordChange::snapshotsOnly);
    if (names(models, CoreSchema::pushHistoryEntry))
        Q_EMIT pushHistoryChanged();
    if (names(models, CoreSchema::cachedReview))
        Q_EMIT reviewsChanged();
}

}  // namespace vantrel::app
