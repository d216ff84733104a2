#include "Vantrel/AppDetail/AppSessionStore.hpp"

#include <QCoreApplication>
#include <QMetaObject>

namespace vantrel::app {

AppSessionStore::AppSessionStore(MetadataFactory makeMetadata) : makeMetadata_(std::move(makeMetadata)) {}

AppSessionStore::~AppSessionStore() = default;

std::shared_ptr<AppSession> AppSessionStore::session(const ManagedApp& app) {
    auto& slot = sessions_[app.id];
    if (!slot) {
        slot = std::make_shared<AppSession>();
        slot->appID = app.id;
        if (makeMetadata_)
            slot->metadata = makeMetadata_(app);
    }
    return slot;
}

void AppSessionStore::prune(const std::set<std::string>& keeping) {
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if (keeping.count(it->first)) {
            ++it;
            continue;
        }
        std::shared_ptr<AppSession> dropped = std::move(it->second);
        it = sessions_.erase(it);
        if (!dropped->metadata)
            continue;
        const AppSession* key = dropped.get();
        auto controller = dropped->metadata;
        stopping_->emplace(key, std::move(dropped));
        std::weak_ptr<Stopping> stopping = stopping_;
        controller->stop([stopping, key] {
            // Released on a later turn of the event loop, outside the controller's own call.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [stopping, key] {
                    if (auto list = stopping.lock())
                        list->erase(key);
                },
                Qt::QueuedConnection);
        });
    }
}

}  // namespace vantrel::app
