#include "Vantrel/Foundation/EventBus.hpp"

#include <QMetaObject>

namespace vantrel::app {

EventBus& EventBus::instance() {
    static EventBus* bus = new EventBus;  // lives as long as the process; receivers may outlive main
    return *bus;
}

void EventBus::post(const QString& name, const QVariantMap& userInfo) {
    Q_EMIT posted(name, userInfo);
}

void EventBus::storeChangedFromAnyThread(const QString& model) {
    QMetaObject::invokeMethod(
        this, [this, model] { Q_EMIT storeChanged(model); }, Qt::QueuedConnection);
}

}  // namespace vantrel::app
