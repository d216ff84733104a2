// Vantrel/Foundation/StoreChanges.hpp
//
// The news of what the application keeps, one typed signal per kind of stored thing, so each screen
// re-reads only what it shows.
//
// The data store's writes come from whichever thread made them and are emitted here on this object's
// thread (the GUI thread), queued, once per committed write batch: a transaction that stores many
// keywords is one keywordsChanged, a removed app one appsChanged. A batch that changed several kinds
// emits each of their signals once. The kinds a screen of one app shows (keywords, push history,
// reviews) carry the apps whose rows the batch changed, so each app's screens re-read only for
// their own app; a batch whose apps the store could not tell says every app.
//
// The other signals are announced, on the GUI thread, by the one part that makes the change, through
// this object's announce functions: the credentials by the key forms once a key is stored or removed;
// the contexts files by the review-state check, once per check with the apps whose state moved (the
// metadata session's own writes of its app's file are not announced: that session already shows what
// it wrote); the generated screenshots by the generator's exports; a stored background keyword
// refresh by the refresh daemon; a build attached to an App Store version by the build's processing
// watch. Every signal is emitted by this object alone (they are private signals).
//
// The program makes one over its data store and hands it down; made without a store it only carries
// what is announced on it.
//
// Thread-safety: GUI thread, except that the store may be written from any thread.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include <QObject>

#include "Core/Stores/CoreStore.hpp"

namespace vantrel::app {

// What a batch changed of the tracked keywords: keywords themselves (added, edited or removed, their
// snapshots with them), or only snapshots of them.
enum class KeywordChange { keywords, snapshotsOnly };

// A build attached to an App Store version of an app.
struct BuildAttachment {
    std::string appStoreId;
    std::string versionId;
    std::string platform;
};

class StoreChanges : public QObject {
    Q_OBJECT
public:
    explicit StoreChanges(std::shared_ptr<CoreStore> store = nullptr, QObject* parent = nullptr);
    ~StoreChanges() override;

    // Emits what one committed batch of the store changed. The store's batches arrive here queued.
    void committed(const ChangeBatch& batch);

    // What changed outside the data store, told by the part that changed it.
    void announceCredentialsChanged();
    void announceContextsPersisted(const std::set<std::string>& changedAppIDs);
    void announceGeneratedScreenshots(const std::optional<std::string>& appID);
    void announceKeywordRefreshCompleted();
    void announceBuildAttached(const BuildAttachment& attachment);

signals:
    void appsChanged(QPrivateSignal);
    void workspacesChanged(QPrivateSignal);
    void keywordsChanged(vantrel::app::KeywordChange change, const vantrel::ChangedApps& apps,
                         QPrivateSignal);
    void pushHistoryChanged(const vantrel::ChangedApps& apps, QPrivateSignal);
    void reviewsChanged(const vantrel::ChangedApps& apps, QPrivateSignal);
    // An App Store Connect key, the global one or an app's own, was stored or removed.
    void credentialsChanged(QPrivateSignal);
    void contextsPersisted(const std::set<std::string>& changedAppIDs, QPrivateSignal);
    // The generator wrote screenshots into an app's folder; none: the folders of every app.
    void generatedScreenshotsChanged(const std::optional<std::string>& appID, QPrivateSignal);
    // The background refresh stored a new snapshot of one keyword.
    void keywordRefreshCompleted(QPrivateSignal);
    void buildAttached(const vantrel::app::BuildAttachment& attachment, QPrivateSignal);

private:
    struct Relay;

    std::shared_ptr<CoreStore> store_;
    std::shared_ptr<Relay> relay_;
    int token_ = 0;
};

}  // namespace vantrel::app
