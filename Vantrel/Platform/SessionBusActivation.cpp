#include "Vantrel/Platform/SessionBusActivation.hpp"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace vantrel::app {

namespace {

constexpr int answerTimeoutMs = 5000;

QString text(const char* value) {
    return QString::fromLatin1(value);
}

}  // namespace

SessionBusActivation::SessionBusActivation(QDBusConnection connection, QObject* parent)
    : QObject(parent), connection_(std::move(connection)) {}

SessionBusActivation::~SessionBusActivation() {
    if (!listening_)
        return;
    connection_.unregisterObject(text(objectPath));
    connection_.unregisterService(text(serviceName));
}

bool SessionBusActivation::listen(std::function<void()> show) {
    if (!connection_.isConnected())
        return false;
    show_ = std::move(show);
    if (!connection_.registerObject(text(objectPath), this, QDBusConnection::ExportScriptableSlots))
        return false;
    // Never queued behind another owner: the name belongs to the instance that holds the lock.
    if (!connection_.registerService(text(serviceName))) {
        connection_.unregisterObject(text(objectPath));
        return false;
    }
    listening_ = true;
    return true;
}

bool SessionBusActivation::askRunningToShow() {
    if (!connection_.isConnected())
        return false;
    const auto request = QDBusMessage::createMethodCall(text(serviceName), text(objectPath),
                                                        text(serviceName), QStringLiteral("Show"));
    const auto answer = connection_.call(request, QDBus::BlockWithGui, answerTimeoutMs);
    return answer.type() == QDBusMessage::ReplyMessage;
}

void SessionBusActivation::Show() {
    if (show_)
        show_();
}

}  // namespace vantrel::app
