/*
 * Filters review-state changes down to those not yet told and shows them one at a time as desktop
 * notifications. notify() loads the stored keys, forgets those of restarted cycles, collects what
 * is new into a Run and asks whether a server is there; showNext() then works through the Run,
 * each answer starting the next call. The stored list is written up to twice, after forgetting and
 * after the last answer.
 */
#include "Vantrel/Release/ReviewNotifier.hpp"

#include <QPointer>

#include "Vantrel/Release/ReviewNotificationTexts.hpp"
#include "Vantrel/Release/ReviewStateMonitoring.hpp"

namespace vantrel::app {

// State of one notify() call, held by shared_ptr because the chained callbacks outlive the
// function that started them.
struct ReviewNotifier::Run {
    QStringList keys;  // oldest first
    std::vector<ReviewTransitions::Change> pending;
    std::size_t next = 0;
    std::function<void()> done;
};

ReviewNotifier::ReviewNotifier(AppSettings& settings, DesktopNotifications& notifications, QObject* parent)
    : QObject(parent),
      settings_(settings),
      notifications_(notifications),
      logger_(std::string(kLogSubsystem), "ReviewMonitor") {}

DesktopNotifications::Notification ReviewNotifier::notification(const ReviewTransitions::Change& change) {
    const bool rejected = ReviewNotificationTexts::isRejection(change.newState);
    return {QString::fromStdString(ReviewNotificationTexts::title(change)),
            QString::fromStdString(ReviewNotificationTexts::body(change)),
            rejected ? DesktopNotifications::Urgency::critical : DesktopNotifications::Urgency::normal,
            rejected ? QStringLiteral("dialog-warning") : QStringLiteral("message-new-instant"),
            QString::fromStdString(change.appID)};
}

namespace {

// Drops the keys of every version whose review cycle starts anew; true when one was dropped.
bool forgetEndedCycles(QStringList& keys, const std::vector<ReviewTransitions::Change>& changes) {
    const auto before = keys.size();
    for (const auto& change : changes) {
        if (!ReviewTransitions::startsReviewCycle(change))
            continue;
        const std::string version = ReviewNotificationTexts::versionKey(change);
        keys.removeIf([&](const QString& key) {
            return ReviewNotificationTexts::isOfVersion(key.toStdString(), version);
        });
    }
    // Keys are only removed here, so a differing size is enough to tell that something changed.
    return keys.size() != before;
}

}  // namespace

void ReviewNotifier::notify(const std::vector<ReviewTransitions::Change>& changes,
                            std::function<void()> done) {
    auto run = std::make_shared<Run>();
    const QString storeKey = QString::fromLatin1(ReviewMonitorKeys::notifiedTransitions);
    run->keys = settings_.stringListValue(storeKey).value_or(QStringList{});
    // Written at once, shown or not: the cycle is over even when this run cannot tell the next one.
    if (forgetEndedCycles(run->keys, changes))
        settings_.setValue(storeKey, run->keys);
    run->done = std::move(done);
    // Kept apart from run->keys: seen also holds transitions still waiting, so a change listed
    // twice in one call is shown once, while run->keys takes a key only after its show() has
    // answered.
    QStringList seen = run->keys;
    for (const auto& change : changes) {
        const QString key = QString::fromStdString(ReviewNotificationTexts::transitionKey(change));
        if (seen.contains(key))
            continue;
        seen.push_back(key);
        run->pending.push_back(change);
    }
    if (run->pending.empty()) {
        // done is called without a test here and at the other ends of a run, so callers must pass
        // a callable function.
        run->done();
        return;
    }
    QPointer<ReviewNotifier> self(this);
    notifications_.checkAvailable([self, run](bool available) {
        if (!self)
            return;
        const auto count = std::to_string(run->pending.size());
        if (!available) {
            self->logger_.notice("No notification server — " + count + " transition(s) not shown");
            run->done();
            return;
        }
        self->logger_.notice("Posting " + count + " review notification(s)");
        self->showNext(run);
    });
}

void ReviewNotifier::showNext(const std::shared_ptr<Run>& run) {
    if (run->next == run->pending.size()) {
        QStringList kept = run->keys;
        // Keys are appended at the end, so the oldest are cut from the front: with 503 keys,
        // mid(3) keeps the last 500.
        if (kept.size() > keptKeys)
            kept = kept.mid(kept.size() - keptKeys);
        settings_.setValue(QString::fromLatin1(ReviewMonitorKeys::notifiedTransitions), kept);
        run->done();
        return;
    }
    const auto& change = run->pending[run->next];
    QPointer<ReviewNotifier> self(this);
    // The key is computed now and captured by value, and the captured run keeps the pending list
    // alive until the server answers.
    notifications_.show(notification(change),
                        [self, run, key = ReviewNotificationTexts::transitionKey(change)](
                            std::optional<DesktopNotifications::Id>) {
                            if (!self)
                                return;
                            // Recorded even when the server refused it: a transition is offered once.
                            run->keys.push_back(QString::fromStdString(key));
                            // Advancing before the next call is what ends the chain: with two
                            // pending changes next goes 0, 1, 2, and at 2 showNext() writes the
                            // keys and calls done.
                            ++run->next;
                            self->showNext(run);
                        });
}

}  // namespace vantrel::app
