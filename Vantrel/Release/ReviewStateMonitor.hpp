// Vantrel/Release/ReviewStateMonitor.hpp
//
// The application's one background watcher of App Review. A check reads the apps from the data store,
// then, one app after the other, loads the app's App Store Connect client (the app's namespace,
// falling back to the global key, through the application's one client factory) and lists its recent App
// Store versions on a worker; back on the GUI thread it makes the platform contexts, compares them with the
// stored ones and stores them (ReviewTransitions). After the last app it sets lastError (the first failure)
// and lastCheckAt (also kept under "ReviewMonitor.lastCheckAt"), announces the contexts it stored once for
// the whole check (StoreChanges::contextsPersisted, with the ids of the apps the check's changes are of,
// possibly none) and hands the changes to the ReviewNotifier; the check ends once that has answered. A check
// with no app that has an App Store ID ends at once and leaves everything as it was. Failures are per app:
// logged, the first one kept, the app's stored contexts left as they were.
//
// start() runs the loop once: 20 s, then a check while enabled, then the interval, again and again.
// The loop waits 30 minutes for an interval below 1, 5 for 1 to 5, else the interval; the foreground
// trigger (checkIfDue) has no floor of 5. Both cap the interval at 35,000 minutes, as a timer counts
// int milliseconds. "ReviewMonitor.enabled" counts as on unless it reads as false.
//
// A click on one of the program's notifications opens the main window and, when it carries an app
// id (a UUID), asks for that app (ScreenRequests::selectAppRequested).
//
// Destroying the monitor stops a running request and waits for it.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Core/Stores/KeychainStore.hpp"
#include "Vantrel/Foundation/ASCClientFactory.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"
#include "Vantrel/Foundation/DesktopNotifications.hpp"
#include "Vantrel/Foundation/LaunchService.hpp"
#include "Vantrel/Foundation/Scheduler.hpp"
#include "Vantrel/Foundation/ScreenRequests.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"
#include "Vantrel/Release/ReviewNotifier.hpp"
#include "Vantrel/Release/ReviewStateMonitoring.hpp"
#include "Vantrel/Release/ReviewTransitions.hpp"

namespace vantrel::app {

class ReviewStateMonitor final : public ReviewStateMonitoring, public MonitoringService {
public:
    struct Setup {
        std::shared_ptr<CoreStore> store{};
        AppSettings* settings = nullptr;
        Scheduler* scheduler = nullptr;
        DesktopNotifications* notifications = nullptr;
        StoredKeyClients clients{};  // the application's one factory over the keyring
        TaskPool& pool;
        const Clock* clock = nullptr;  // none: the system clock
        std::function<void()> openMainWindow{};
        StoreChanges* changes = nullptr;
        ScreenRequests* requests = nullptr;
    };

    static constexpr int firstCheckDelayMilliseconds = 20'000;
    static constexpr qint64 maximumIntervalMinutes = 35'000;

    explicit ReviewStateMonitor(Setup setup, QObject* parent = nullptr);
    ~ReviewStateMonitor() override;

    static bool isEnabled(const AppSettings& settings);
    static int loopIntervalMinutes(std::optional<qint64> stored);
    static int foregroundIntervalMinutes(std::optional<qint64> stored);

    bool isChecking() const override { return checking_; }
    std::optional<QDateTime> lastCheckAt() const override { return lastCheckAt_; }
    std::optional<QString> lastError() const override { return lastError_; }
    void check(const QString& source) override;

    void start() override;
    void checkIfDue() override;

private:
    void loopPass();
    void scheduleLoop();
    void checkNext();
    void appDone(std::vector<ReviewTransitions::Change> changes);
    void appFailed(const QString& message);
    void finishCheck();
    void endCheck();
    void setChecking(bool checking);
    void openFromNotification(const QString& appID);
    TimePoint now() const;

    Setup setup_;
    Logger logger_;
    ReviewNotifier notifier_;
    BackgroundOperation operation_;
    bool checking_ = false;
    bool started_ = false;
    bool loopAwaitsCheck_ = false;
    std::optional<QDateTime> lastCheckAt_;
    std::optional<QString> lastError_;
    std::vector<ReviewTransitions::Target> targets_;
    std::size_t nextTarget_ = 0;
    std::vector<ReviewTransitions::Change> changes_;
    std::optional<QString> firstFailure_;
};

}  // namespace vantrel::app
