// Vantrel/Shell/Views/GuardedApplication.hpp
//
// The program's QApplication, delivering every event through its EventGuard: no exception a handler
// lets out ends the program; it is logged and reported (setReport) and the event loop goes on.
//
// Thread-safety: as QApplication; notify runs on every thread that delivers events.
#pragma once

#include <QApplication>

#include "Vantrel/Shell/EventGuard.hpp"

namespace vantrel::app {

class GuardedApplication final : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv);

    // Shows a failure to the user; set once the window to show it on exists.
    void setReport(EventGuard::Report report) { guard_.setReport(std::move(report)); }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    EventGuard guard_;
};

}  // namespace vantrel::app
