/*
 * Announces rank changes as desktop notifications once a keyword refresh completes. A check reads
 * the store on the pool, drops the alerts whose keys the settings already hold, asks whether
 * notifications are available and posts the rest one by one, each reply starting the next. Checks
 * do not overlap: a request made during one is remembered, and endCheck, where each finished check
 * arrives, then starts another.
 */
#include "Vantrel/ASO/RankAlertNotifier.hpp"

#include <utility>

#include <QPointer>
#include <QStringList>

#include "Core/Tracking/KeywordSnapshot.hpp"
#include "Core/Tracking/TrackedKeyword.hpp"

namespace vantrel::app {

namespace {

using Severity = RankVelocityDetector::Severity;

const Clock& systemClock() {
    // Static, so the returned reference stays valid for the whole run of the program.
    static const SystemClock clock;
    return clock;
}

// These words become part of the stored alert keys, so changing one makes alerts announced earlier
// look new.
QString severityName(Severity severity) {
    switch (severity) {
        case Severity::warning:
            return QStringLiteral("warning");
        case Severity::win:
            return QStringLiteral("win");
        case Severity::neutral:
            break;
    }
    return QStringLiteral("neutral");
}

// Runs on a pool thread and works only on its arguments. The detector compares each app's
// histories over the notifier's window, ending at now.
std::vector<RankAlertNotifier::AppAlert> detectAlerts(CoreStore& store, TimePoint now) {
    std::vector<RankAlertNotifier::AppAlert> result;
    std::vector<ManagedApp> apps;
    try {
        apps = store.apps();
    } catch (const std::exception&) {
        return result;  // an unreadable store has nothing to announce
    }
    for (const auto& app : apps) {
        std::vector<RankVelocityDetector::KeywordHistory> histories;
        try {
            for (const auto& keyword : TrackedKeyword::forApp(store, app.id))
                histories.push_back({keyword.term, KeywordSnapshot::forKeyword(store, keyword.id)});
        } catch (const std::exception&) {
            // Skips the whole app, even if some of its keywords were read, and goes on with the
            // next one.
            continue;
        }
        const QString name = QString::fromStdString(app.displayName);
        for (auto& alert : RankVelocityDetector::detectAll(histories, RankAlertNotifier::window, now))
            result.push_back({std::move(alert), name});
    }
    return result;
}

}  // namespace

RankAlertNotifier::RankAlertNotifier(Setup setup, QObject* parent)
    : QObject(parent), setup_(std::move(setup)), operation_(this, setup_.pool) {}

RankAlertNotifier::~RankAlertNotifier() {
    stop();
}

// Identifies an alert across runs of the program, as "warning|term|summary". The summary is part
// of it, so the same keyword is announced again once its summary text differs.
QString RankAlertNotifier::alertKey(const RankVelocityDetector::Alert& alert) {
    return severityName(alert.severity) + QLatin1Char('|') + QString::fromStdString(alert.keywordTerm) +
           QLatin1Char('|') + QString::fromStdString(alert.summary);
}

QString RankAlertNotifier::severityMark(Severity severity) {
    switch (severity) {
        case Severity::warning:
            return QStringLiteral("\u26A0\uFE0F");
        case Severity::win:
            return QString::fromUtf8("\U0001F4C8");
        case Severity::neutral:
            break;
    }
    return QStringLiteral("\u2139\uFE0F");
}

DesktopNotifications::Notification RankAlertNotifier::notification(const AppAlert& alert) {
    DesktopNotifications::Notification result;
    result.title = severityMark(alert.alert.severity) + QLatin1Char(' ') + alert.appName +
                   QStringLiteral(" \u00B7 ") + QString::fromStdString(alert.alert.keywordTerm);
    result.body = QString::fromStdString(alert.alert.summary) + QLatin1Char('\n') +
                  QString::fromStdString(alert.alert.detail);
    result.urgency = DesktopNotifications::Urgency::normal;
    result.soundName = QStringLiteral("message-new-instant");
    return result;
}

void RankAlertNotifier::start() {
    // A second connection would request two checks for each completed refresh.
    if (observer_)
        return;
    observer_ = connect(setup_.changes, &StoreChanges::keywordRefreshCompleted, this,
                        &RankAlertNotifier::requestCheck);
}

void RankAlertNotifier::stop() {
    if (observer_)
        disconnect(observer_);
    // Emptied so that a later start connects again. Only the signal is cut here; a check already
    // under way is not ended.
    observer_ = {};
}

void RankAlertNotifier::requestCheck() {
    if (checking_) {
        // A flag, not a count: three requests during one check lead to a single further check,
        // which reads the store afresh.
        checkAgain_ = true;
        return;
    }
    checkForAlerts();
}

void RankAlertNotifier::checkForAlerts() {
    checking_ = true;
    // The clock is read here, on the calling thread, and the worker gets the time and the store as
    // captures, so it does not touch the notifier. A failed check ends without announcing
    // anything.
    operation_.start<std::vector<AppAlert>>(
        [store = setup_.store, time = (setup_.clock ? *setup_.clock : systemClock()).now()](
            std::stop_token, const ProgressFunction&) { return detectAlerts(*store, time); },
        [this](std::vector<AppAlert> alerts) { alertsDetected(std::move(alerts)); },
        [this](std::exception_ptr) { endCheck(); });
}

void RankAlertNotifier::alertsDetected(std::vector<AppAlert> alerts) {
    if (alerts.empty()) {
        endCheck();
        return;
    }
    const QString key = QString::fromLatin1(dedupeStoreKey);
    const QStringList stored = setup_.settings->stringListValue(key).value_or(QStringList{});
    // Starts from the stored keys, so the list written back later keeps the old ones beside the
    // new.
    announced_ = QSet<QString>(stored.begin(), stored.end());
    toPost_.clear();
    for (auto& alert : alerts)
        if (!announced_.contains(alertKey(alert.alert)))
            toPost_.push_back(std::move(alert));
    if (toPost_.empty()) {
        endCheck();
        return;
    }
    // The answer may come after the notifier is gone; the guarded pointer is then null and the
    // reply is dropped.
    QPointer<RankAlertNotifier> self(this);
    setup_.notifications->checkAvailable([self](bool available) {
        if (!self)
            return;
        // No key is recorded on this path, so the same alerts can be offered by a later check.
        if (!available) {
            self->endCheck();
            return;
        }
        self->nextPost_ = 0;
        self->postNext();
    });
}

void RankAlertNotifier::postNext() {
    // Reached after the last reply. The keys are written once for the whole batch, and sorted
    // because a QSet has no fixed order.
    if (nextPost_ == toPost_.size()) {
        QStringList keys(announced_.begin(), announced_.end());
        keys.sort();
        setup_.settings->setValue(QString::fromLatin1(dedupeStoreKey), keys);
        endCheck();
        return;
    }
    const AppAlert& alert = toPost_[nextPost_];
    QPointer<RankAlertNotifier> self(this);
    // The key is computed now and held by the callback, so the reply does not depend on the
    // reference into toPost_, which endCheck clears.
    setup_.notifications->show(notification(alert), [self, key = alertKey(alert.alert)](auto) {
        if (!self)
            return;
        // Refused or not, it was offered once.
        self->announced_.insert(key);
        // Advanced only after the reply, so one notification at a time is waiting for its answer.
        ++self->nextPost_;
        self->postNext();
    });
}

void RankAlertNotifier::endCheck() {
    toPost_.clear();
    announced_.clear();
    checking_ = false;
    if (!checkAgain_)
        return;
    // Cleared before the new check starts; left set, it would make each check start another
    // without end.
    checkAgain_ = false;
    checkForAlerts();
}

}  // namespace vantrel::app
