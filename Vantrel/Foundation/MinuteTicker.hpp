// Vantrel/Foundation/MinuteTicker.hpp
//
// The beat of texts that say how long ago something was ("8 seconds ago"): while running, ticked() is
// signalled once a minute through the Scheduler seam, so a screen that shows such a text re-reads the
// clock and the text stays true. A screen runs it while it is shown.
//
// Thread-safety: GUI thread only.
#pragma once

#include <optional>

#include <QObject>

#include "Vantrel/Foundation/Scheduler.hpp"

namespace vantrel::app {

class MinuteTicker : public QObject {
    Q_OBJECT
public:
    static constexpr int intervalMilliseconds = 60'000;

    explicit MinuteTicker(Scheduler& scheduler, QObject* parent = nullptr);
    ~MinuteTicker() override;

    // Starting counts the minute from now; stopping drops the minute under way.
    void setRunning(bool running);
    bool isRunning() const { return pending_.has_value(); }

signals:
    void ticked();

private:
    void scheduleNext();

    Scheduler& scheduler_;
    std::optional<Scheduler::Token> pending_;
};

}  // namespace vantrel::app
