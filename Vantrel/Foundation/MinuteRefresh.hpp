// Vantrel/Foundation/MinuteRefresh.hpp
//
// Keeps the relative times of one screen true while it is on screen ("5 minutes ago"): `refresh` runs
// when the screen is shown, then once a minute (MinuteTicker over the Scheduler seam) until it is
// hidden, so the screen reads those texts anew against its clock, in place. While the screen is hidden
// nothing is scheduled. It watches its screen's show and hide events and is the screen's child, so it
// goes with it; make it before the screen is first shown. A hide never calls `refresh`.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>

#include <QObject>

#include "Vantrel/Foundation/MinuteTicker.hpp"

namespace vantrel::app {

class MinuteRefresh : public QObject {
    Q_OBJECT
public:
    // `scheduler` none: the application's timers.
    MinuteRefresh(QObject& screen, std::function<void()> refresh, Scheduler* scheduler = nullptr);

    bool isRunning() const { return minutes_->isRunning(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> refresh_;
    MinuteTicker* minutes_;
};

}  // namespace vantrel::app
