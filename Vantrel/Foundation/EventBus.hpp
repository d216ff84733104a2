// Vantrel/Foundation/EventBus.hpp
//
// The process-wide carrier of in-process notifications: a name (NotificationNames) and a map of user
// info, delivered to every connected receiver. The data store's change callback reaches it as
// storeChanged, queued onto the GUI thread, so receivers may re-read the store at once.
//
// Thread-safety: post on the GUI thread; storeChangedFromAnyThread from any thread.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace vantrel::app {

class EventBus : public QObject {
    Q_OBJECT
public:
    static EventBus& instance();

    void post(const QString& name, const QVariantMap& userInfo = {});
    // Queues storeChanged(model) onto the bus's thread.
    void storeChangedFromAnyThread(const QString& model);

signals:
    void posted(const QString& name, const QVariantMap& userInfo);
    void storeChanged(const QString& model);

private:
    EventBus() = default;
};

}  // namespace vantrel::app
