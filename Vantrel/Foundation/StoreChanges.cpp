/*
 * Turns the store's committed batches into signals by kind of record, so receivers need not read
 * batches. A batch goes from the writer's thread through the relay and a queued call to committed,
 * which runs on this object's thread. The announce methods skip that path and signal directly, for
 * events their callers report.
 */
#include "Vantrel/Foundation/StoreChanges.hpp"

#include <mutex>

#include <QMetaObject>

namespace vantrel::app {

// The store's callbacks run on its writers' threads and may outlive this object by a moment: each
// posts through the relay, which the destructor empties first.
struct StoreChanges::Relay {
    std::mutex mutex;
    StoreChanges* target = nullptr;
};

StoreChanges::StoreChanges(std::shared_ptr<CoreStore> store, QObject* parent)
    : QObject(parent), store_(std::move(store)), relay_(std::make_shared<Relay>()) {
    relay_->target = this;
    // Without a store only the announce methods signal anything.
    if (!store_)
        return;
    // The callback holds the relay, not this object, so the mutex stays valid however late it
    // runs.
    token_ = store_->changes().connect([relay = relay_](const ChangeBatch& batch) {
        // Held while posting, so the destructor cannot finish between the check of target and the
        // use of it.
        std::lock_guard guard(relay->mutex);
        if (auto* target = relay->target)
            QMetaObject::invokeMethod(
                target, [target, batch] { target->committed(batch); }, Qt::QueuedConnection);
    });
}

StoreChanges::~StoreChanges() {
    if (store_)
        store_->changes().disconnect(token_);
    // Waits for a callback that is posting now; later ones find no target. Calls already queued
    // are dropped by Qt with their receiver.
    std::lock_guard guard(relay_->mutex);
    relay_->target = nullptr;
}

void StoreChanges::committed(const ChangeBatch& batch) {
    if (batch.changed(CoreSchema::managedWorkspace))
        Q_EMIT workspacesChanged(QPrivateSignal());
    if (batch.changed(CoreSchema::managedApp))
        Q_EMIT appsChanged(QPrivateSignal());
    // One signal per batch for both kinds: removing a keyword together with its snapshots gives
    // keywords, not snapshotsOnly as well, with the apps of both merged.
    if (batch.changed(CoreSchema::trackedKeyword)) {
        // The snapshots that went with a removed keyword are of its app.
        auto apps = batch.appsOf(CoreSchema::trackedKeyword);
        apps.add(batch.appsOf(CoreSchema::keywordSnapshot));
        Q_EMIT keywordsChanged(KeywordChange::keywords, apps, QPrivateSignal());
    } else if (batch.changed(CoreSchema::keywordSnapshot)) {
        Q_EMIT keywordsChanged(KeywordChange::snapshotsOnly, batch.appsOf(CoreSchema::keywordSnapshot),
                               QPrivateSignal());
    }
    if (batch.changed(CoreSchema::pushHistoryEntry))
        Q_EMIT pushHistoryChanged(batch.appsOf(CoreSchema::pushHistoryEntry), QPrivateSignal());
    if (batch.changed(CoreSchema::cachedReview))
        Q_EMIT reviewsChanged(batch.appsOf(CoreSchema::cachedReview), QPrivateSignal());
}

void StoreChanges::announceCredentialsChanged() {
    Q_EMIT credentialsChanged(QPrivateSignal());
}

void StoreChanges::announceContextsPersisted(const std::set<std::string>& changedAppIDs) {
    Q_EMIT contextsPersisted(changedAppIDs, QPrivateSignal());
}

void StoreChanges::announceGeneratedScreenshots(const std::optional<std::string>& appID) {
    Q_EMIT generatedScreenshotsChanged(appID, QPrivateSignal());
}

void StoreChanges::announceKeywordRefreshCompleted() {
    Q_EMIT keywordRefreshCompleted(QPrivateSignal());
}

void StoreChanges::announceBuildAttached(const BuildAttachment& attachment) {
    Q_EMIT buildAttached(attachment, QPrivateSignal());
}

}  // namespace vantrel::app
