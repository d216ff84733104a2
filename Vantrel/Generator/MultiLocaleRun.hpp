// Vantrel/Generator/MultiLocaleRun.hpp
//
// The line a slide's runs across its locales report on, the render into every locale and Export All
// (one at a time), and the user's way to stop the one under way. A run says when it starts (with how
// to stop it) and when it ends; between the two the user may cancel it once: the status then reads
// "Cancelling…" until the run, which checks isCancelRequested, has ended. Setting an equal status
// notifies nobody.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>

#include <QObject>

#include "Vantrel/Generator/MultiLocaleStatus.hpp"

namespace vantrel::app {

class MultiLocaleRun : public QObject {
    Q_OBJECT
public:
    const MultiLocaleStatus& status() const { return status_; }
    void setStatus(MultiLocaleStatus status);

    // Before the run's first status.
    void begin(std::function<void()> stop);
    // Before the run's last status; true when the user asked it to stop.
    bool end();

    // Asks the run under way to stop. Nothing else stops.
    void cancel();
    // True while a run is under way, reports running and nobody has asked it to stop.
    bool canCancel() const;
    bool isCancelRequested() const { return cancelRequested_; }

signals:
    void statusChanged();

private:
    MultiLocaleStatus status_;
    std::function<void()> stop_;
    bool cancelRequested_ = false;
};

}  // namespace vantrel::app
