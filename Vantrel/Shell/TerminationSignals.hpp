// Vantrel/Shell/TerminationSignals.hpp
//
// Turns SIGTERM, SIGINT and SIGHUP into a normal quit. While the object lives, the handler of each
// only writes the signal's number into a pipe (all a handler may safely do); the event loop reads it
// through a socket notifier and emits `received`, on which the program leaves its event loop as on
// its Quit command, so the running work is stopped and what it staged is removed. The first signal
// gives the three back their default action, so a second one ends the process at once, however long
// the quit waits. The dispositions the process had come back when the object goes.
//
// Errors: the constructor throws std::system_error when the pipe cannot be made.
//
// Thread-safety: one object per process, made and destroyed on the GUI thread; the signal may come on
// any thread.
#pragma once

#include <signal.h>

#include <array>

#include <QObject>

class QSocketNotifier;

namespace vantrel::app {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    static constexpr std::array<int, 3> handled{SIGTERM, SIGINT, SIGHUP};

    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

signals:
    void received(int signal);

private:
    void readPending();
    void restorePreviousDispositions();

    std::array<int, 2> pipe_{-1, -1};
    QSocketNotifier* notifier_ = nullptr;
    std::array<struct sigaction, handled.size()> previous_{};
};

}  // namespace vantrel::app
