// Vantrel/ASO/RankAlertNotifier.hpp
//
// Announces each large move of an app's search rank once, as a desktop notification. While started it
// answers every StoreChanges::keywordRefreshCompleted with a check: on the task pool, every app's
// tracked keywords (store order) go through the rank velocity detector over the last seven days; back
// on the GUI thread the alerts already announced are dropped, and when any is left and a notification
// server answers, each is shown in turn and its key joins the announced set, which is then written
// whole under "Pondrel.ASO.notifiedAlertKeys.v1". Without a server nothing is shown or stored, so the
// alerts stay new for the next check. A notification the server refused counts as announced.
//
// An alert's key is its severity's name, its term and its summary joined by "|", unescaped; the app is
// not part of it, so one alert in two apps is shown twice and stored once. The set is never trimmed.
//
// Checks run one at a time: a notification during a check makes one more check after it, and several
// make that one. stop() ends the listening; a check under way runs to its end.
//
// The notification: "<mark> <app> · <term>", the summary and the detail on two lines, urgency normal,
// the sound "message-new-instant" and no app id, so a click only raises Vantrel.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>

#include "Core/Foundation/Time.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Core/Tracking/RankVelocityDetector.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"
#include "Vantrel/Foundation/DesktopNotifications.hpp"
#include "Vantrel/Foundation/LaunchService.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"

namespace vantrel::app {

class RankAlertNotifier final : public QObject, public PausingService {
    Q_OBJECT
public:
    struct Setup {
        std::shared_ptr<CoreStore> store{};
        DesktopNotifications* notifications = nullptr;
        AppSettings* settings = nullptr;
        TaskPool& pool;
        const Clock* clock = nullptr;  // none: the system clock
        StoreChanges* changes = nullptr;
    };

    // One alert of one app.
    struct AppAlert {
        RankVelocityDetector::Alert alert;
        QString appName;
    };

    static constexpr const char* dedupeStoreKey = "Pondrel.ASO.notifiedAlertKeys.v1";
    static constexpr double window = 604'800;  // seconds

    explicit RankAlertNotifier(Setup setup, QObject* parent = nullptr);
    ~RankAlertNotifier() override;

    static QString alertKey(const RankVelocityDetector::Alert& alert);
    static QString severityMark(RankVelocityDetector::Severity severity);
    static DesktopNotifications::Notification notification(const AppAlert& alert);

    bool isStarted() const { return static_cast<bool>(observer_); }
    bool isChecking() const { return checking_; }

    void start() override;
    void stop() override;

private:
    void requestCheck();
    void checkForAlerts();
    void alertsDetected(std::vector<AppAlert> alerts);
    void postNext();
    void endCheck();

    Setup setup_;
    BackgroundOperation operation_;
    QMetaObject::Connection observer_;
    bool checking_ = false;
    bool checkAgain_ = false;
    // The check under way: what is left to show and the set it will write.
    std::vector<AppAlert> toPost_;
    std::size_t nextPost_ = 0;
    QSet<QString> announced_;
};

}  // namespace vantrel::app
