/*
 * Runs a check as a chain of callbacks: check() collects the targets, checkNext() starts one
 * request, and appDone() or appFailed() moves nextTarget_ on and calls checkNext() again, until
 * finishCheck() and endCheck() close the run. The targets, the changes and the first failure
 * belong to the run in progress, and checking_ keeps a second run from overwriting them. The timer
 * loop hangs on the same chain: endCheck() arms the next timer, so a new way out of a check has to
 * pass through it.
 */
#include "Vantrel/Release/ReviewStateMonitor.hpp"

#include <algorithm>
#include <set>

#include <QTimeZone>
#include <QUuid>

#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Vantrel/Metadata/PlatformContexts.hpp"

namespace vantrel::app {

namespace {

using Versions = std::vector<ASCResource<AppStoreVersionAttributes>>;

const Clock& systemClock() {
    static const SystemClock clock;
    return clock;
}

QDateTime toDateTime(TimePoint time) {
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count(),
        QTimeZone::utc());
}

// Capping comes before narrowing, so a huge stored value cannot wrap. At the cap, scheduleLoop()
// computes 35,000 * 60,000 = 2,100,000,000 ms, just below the int limit of 2,147,483,647.
int capped(qint64 minutes) {
    return static_cast<int>(std::min(minutes, ReviewStateMonitor::maximumIntervalMinutes));
}

}  // namespace

ReviewStateMonitor::ReviewStateMonitor(Setup setup, QObject* parent)
    : ReviewStateMonitoring(parent),
      setup_(std::move(setup)),
      logger_(std::string(kLogSubsystem), "ReviewMonitor"),
      notifier_(*setup_.settings, *setup_.notifications, this),
      operation_(this, setup_.pool) {
    // Seeded from the settings so that checkIfDue() counts from the stored time; without one, its
    // first call is due at once.
    lastCheckAt_ = setup_.settings->dateValue(QString::fromLatin1(ReviewMonitorKeys::lastCheckAt));
    connect(setup_.notifications, &DesktopNotifications::activated, this,
            &ReviewStateMonitor::openFromNotification);
}

ReviewStateMonitor::~ReviewStateMonitor() = default;

bool ReviewStateMonitor::isEnabled(const AppSettings& settings) {
    return settings.boolValue(QString::fromLatin1(ReviewMonitorKeys::enabled), true);
}

int ReviewStateMonitor::loopIntervalMinutes(std::optional<qint64> stored) {
    const qint64 minutes = stored.value_or(0);
    if (minutes <= 0)
        return 30;
    // A stored 3 gives 5, 12 stays 12 and 50,000 gives 35,000.
    return capped(std::max<qint64>(minutes, 5));
}

int ReviewStateMonitor::foregroundIntervalMinutes(std::optional<qint64> stored) {
    const qint64 minutes = stored.value_or(0);
    return minutes <= 0 ? 30 : capped(minutes);
}

TimePoint ReviewStateMonitor::now() const {
    return (setup_.clock ? *setup_.clock : systemClock()).now();
}

void ReviewStateMonitor::start() {
    // Each pass schedules its successor, so a second start would leave two loops running side by
    // side.
    if (started_)
        return;
    started_ = true;
    setup_.scheduler->after(firstCheckDelayMilliseconds, this, [this] { loopPass(); });
}

void ReviewStateMonitor::loopPass() {
    if (isEnabled(*setup_.settings) && !checking_) {
        // Must be set before check(): with no targets, check() reaches endCheck() before it
        // returns, and a flag set afterwards would be missed and stop the loop.
        loopAwaitsCheck_ = true;
        check(QStringLiteral("timer"));  // its end schedules the next pass, maybe before it returns
        return;
    }
    // A disabled monitor or a check already running costs this pass only; the loop goes on and
    // looks again after the interval.
    scheduleLoop();
}

void ReviewStateMonitor::scheduleLoop() {
    const int minutes = loopIntervalMinutes(
        setup_.settings->intValue(QString::fromLatin1(ReviewMonitorKeys::intervalMinutes)));
    setup_.scheduler->after(minutes * 60'000, this, [this] { loopPass(); });
}

void ReviewStateMonitor::checkIfDue() {
    if (!isEnabled(*setup_.settings))
        return;
    const int minutes = foregroundIntervalMinutes(
        setup_.settings->intValue(QString::fromLatin1(ReviewMonitorKeys::intervalMinutes)));
    const QDateTime current = toDateTime(now());
    // With 30 minutes, 1,799 seconds since the last check is too early and 1,800 is due.
    if (lastCheckAt_ && lastCheckAt_->secsTo(current) < qint64(minutes) * 60)
        return;
    check(QStringLiteral("foreground"));
}

void ReviewStateMonitor::check(const QString& source) {
    if (checking_)
        return;
    setChecking(true);
    std::vector<ManagedApp> apps;
    try {
        apps = setup_.store->apps();
    } catch (const std::exception&) {
        // An unreadable store has no app to check.
    }
    targets_ = ReviewTransitions::targets(apps);
    // Skips finishCheck(), which would record a new check time although no app was asked.
    if (targets_.empty()) {
        endCheck();
        return;
    }
    logger_.notice("Review check (" + source.toStdString() + ") for " + std::to_string(targets_.size()) +
                   " app(s)");
    nextTarget_ = 0;
    changes_.clear();
    firstFailure_.reset();
    checkNext();
}

void ReviewStateMonitor::checkNext() {
    if (nextTarget_ == targets_.size()) {
        finishCheck();
        return;
    }
    const auto& target = targets_[nextTarget_];
    const std::string nameSpace = ASCCredentialsLoader::appNameSpace(target.id);
    // The worker gets copies and leaves the members alone; the two handlers read
    // targets_[nextTarget_], which still names the app just asked because the index moves only in
    // appDone() and appFailed().
    operation_.start<Versions>(
        [clients = setup_.clients, nameSpace, appStoreId = target.appStoreId](std::stop_token stop,
                                                                              const ProgressFunction&) {
            return clients(nameSpace)->getRecentAppStoreVersions(appStoreId, stop);
        },
        [this](Versions versions) {
            // An empty version list counts as no change and never reaches transitions(), so the
            // stored contexts are not compared with nothing.
            const auto live = makeContexts(versions);
            appDone(live.empty() ? std::vector<ReviewTransitions::Change>{}
                                 : ReviewTransitions::transitions(targets_[nextTarget_], live));
        },
        [this](std::exception_ptr error) { appFailed(BackgroundOperation::describe(error)); });
}

void ReviewStateMonitor::appDone(std::vector<ReviewTransitions::Change> changes) {
    changes_.insert(changes_.end(), std::make_move_iterator(changes.begin()),
                    std::make_move_iterator(changes.end()));
    ++nextTarget_;
    checkNext();
}

void ReviewStateMonitor::appFailed(const QString& message) {
    const auto& name = targets_[nextTarget_].name;
    if (!firstFailure_)
        firstFailure_ = QString::fromStdString(name) + QStringLiteral(": ") + message;
    logger_.error("Review check failed for " + name + ": " + message.toStdString());
    ++nextTarget_;
    checkNext();
}

void ReviewStateMonitor::finishCheck() {
    if (lastError_ != firstFailure_) {
        lastError_ = firstFailure_;
        Q_EMIT lastErrorChanged();
    }
    const QDateTime at = toDateTime(now());
    setup_.settings->setValue(QString::fromLatin1(ReviewMonitorKeys::lastCheckAt), at);
    if (lastCheckAt_ != at) {
        lastCheckAt_ = at;
        Q_EMIT lastCheckAtChanged();
    }
    // The set folds several changes of one app into one id: three changes over two apps announce
    // two ids.
    std::set<std::string> changed;
    for (const auto& change : changes_)
        changed.insert(change.appID);
    // The check's writes of the contexts files are announced here, once; see StoreChanges.
    setup_.changes->announceContextsPersisted(changed);
    logger_.notice("Review check done — " + std::to_string(changes_.size()) + " transition(s)" +
                   (firstFailure_ ? ", with errors" : ""));
    if (changes_.empty()) {
        endCheck();
        return;
    }
    notifier_.notify(changes_, [this] { endCheck(); });
}

void ReviewStateMonitor::endCheck() {
    // Cleared before checkFinished, so a slot may start a new check from there. If that check ends
    // at once, it takes the loop flag itself, and still only one timer is armed.
    setChecking(false);
    Q_EMIT checkFinished();
    if (loopAwaitsCheck_) {
        loopAwaitsCheck_ = false;
        scheduleLoop();
    }
}

void ReviewStateMonitor::setChecking(bool checking) {
    if (checking_ == checking)
        return;
    checking_ = checking;
    Q_EMIT isCheckingChanged(checking);
}

void ReviewStateMonitor::openFromNotification(const QString& appID) {
    if (setup_.openMainWindow)
        setup_.openMainWindow();
    // Text that is no UUID parses to a null id; the window has been opened by then, and no app is
    // selected.
    const QUuid id = QUuid::fromString(appID);
    if (!id.isNull())
        Q_EMIT setup_.requests->selectAppRequested(id.toString(QUuid::WithoutBraces).toStdString());
}

}  // namespace vantrel::app
