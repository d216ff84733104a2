#include "Vantrel/Platform/SessionBusActivation.hpp"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QTimer>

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
    // Waited for with a timer of our own: a blocking call once waited for good when its reply or the
    // bus library's timeout never came.
    QDBusPendingCallWatcher answer(connection_.asyncCall(request, answerTimeoutMs));
    QEventLoop wait;
    QObject::connect(&answer, &QDBusPendingCallWatcher::finished, &wait, &QEventLoop::quit);
    QTimer::singleShot(answerTimeoutMs, &wait, &QEventLoop::quit);
    if (!answer.isFinished())
        wait.exec();
    return answer.isFinished() && answer.reply().type() == QDBusMessage::ReplyMessage;
}

void SessionBusActivation::Show() {
    if (show_)
        show_();
}

}  // namespace vantrel::app
