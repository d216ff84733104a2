#include "Vantrel/Foundation/MinuteRefresh.hpp"

#include <QEvent>

namespace vantrel::app {

MinuteRefresh::MinuteRefresh(QObject& screen, std::function<void()> refresh, Scheduler* scheduler)
    : QObject(&screen),
      refresh_(std::move(refresh)),
      minutes_(new MinuteTicker(scheduler ? *scheduler : QtScheduler::shared(), this)) {
    connect(minutes_, &MinuteTicker::ticked, this, [this] { refresh_(); });
    screen.installEventFilter(this);
}

bool MinuteRefresh::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        // A screen shown again after a while reads its times at once, not a minute later.
        minutes_->setRunning(true);
        refresh_();
    } else if (event->type() == QEvent::Hide) {
        minutes_->setRunning(false);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vantrel::app
