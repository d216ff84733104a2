/*
 * Sends notifications over D-Bus and reports clicks on them. checkAvailable asks the server for
 * its capabilities and keeps in readsMarkup_ whether bodies need escaping; show makes that call
 * first if no answer is known yet, then sendNotify sends. The ids that come back go into shown_,
 * where actionInvoked looks up the app for a click. Each call's reply arrives later through a
 * watcher.
 */
#include "Vantrel/Platform/FreedesktopNotifications.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace vantrel::app {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

QString escapedMarkup(QString text) {
    // The ampersand has to go first. Replaced last, it would also hit the one in a fresh &lt; and
    // turn it into &amp;lt;.
    return text.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
}

}  // namespace

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection connection, int timeoutMilliseconds,
                                                   QObject* parent)
    : DesktopNotifications(parent), connection_(std::move(connection)), timeout_(timeoutMilliseconds) {
    if (!connection_.isConnected())
        return;
    // The slot is matched by this text at run time, so its name and argument types must stay in
    // step with the declaration.
    connection_.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                        SLOT(actionInvoked(uint, QString)));
}

void FreedesktopNotifications::checkAvailable(std::function<void(bool)> done) {
    if (!connection_.isConnected()) {
        // Queued, so that done runs after this call has returned, as it does when a server
        // replies.
        QMetaObject::invokeMethod(
            this, [done = std::move(done)] { done(false); }, Qt::QueuedConnection);
        return;
    }
    const auto call =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call, timeout_), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, done = std::move(done)](QDBusPendingCallWatcher* finished) {
                // Deleted later because the watcher is still emitting its signal here.
                finished->deleteLater();
                const QDBusPendingReply<QStringList> reply = *finished;
                // Also true for a timeout or a missing server. readsMarkup_ then stays unset, so
                // the next show asks again.
                if (reply.isError()) {
                    done(false);
                    return;
                }
                readsMarkup_ = reply.value().contains(QStringLiteral("body-markup"));
                done(true);
            });
}

void FreedesktopNotifications::show(const Notification& notification,
                                    std::function<void(std::optional<Id>)> done) {
    // Tests whether an answer is known, not what it was: a server without markup gives false, yet
    // it is there and can be sent to.
    if (readsMarkup_) {
        sendNotify(notification, std::move(done));
        return;
    }
    checkAvailable([this, notification, done = std::move(done)](bool available) mutable {
        if (available)
            sendNotify(notification, std::move(done));
        else
            done(std::nullopt);
    });
}

void FreedesktopNotifications::sendNotify(const Notification& notification,
                                          std::function<void(std::optional<Id>)> done) {
    // The urgency hint must travel as a D-Bus byte; a plain int would go out as another type.
    QVariantMap hints{
        {QStringLiteral("urgency"), QVariant::fromValue(static_cast<uchar>(notification.urgency))}};
    if (!notification.soundName.isEmpty())
        hints.insert(QStringLiteral("sound-name"), notification.soundName);
    auto call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // Notify takes its arguments by position and exact type, hence uint(0), which replaces no
    // earlier notification, and int(-1), which leaves the lifetime to the server. Actions come in
    // pairs of key and label, and the key "default" is the one actionInvoked accepts. Only the
    // body is escaped, not the title.
    call << QStringLiteral("Vantrel") << uint(0) << QString() << notification.title
         << (readsMarkup_.value_or(false) ? escapedMarkup(notification.body) : notification.body)
         << QStringList{QStringLiteral("default"), QStringLiteral("Open in Vantrel")} << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call, timeout_), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, appID = notification.appID, done = std::move(done)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    done(std::nullopt);
                    return;
                }
                // If the server hands out an id again, the newer notification's app takes its
                // place.
                shown_[reply.value()] = appID;
                done(reply.value());
            });
}

void FreedesktopNotifications::actionInvoked(uint id, const QString& actionKey) {
    if (actionKey != QLatin1String("default"))
        return;
    const auto found = shown_.find(id);
    if (found == shown_.end())
        return;
    // A copy, so the value holds even if a connected slot leads to changes in shown_. The entry
    // stays, so another click on the same id is signalled again.
    const QString appID = found->second;
    Q_EMIT activated(appID);
}

}  // namespace vantrel::app
