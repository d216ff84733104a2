#include "Vantrel/Shell/TerminationSignals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>

#include <QSocketNotifier>

namespace vantrel::app {

namespace {

// The write end the handlers use; -1 while no object lives.
std::atomic<int> signalPipe{-1};
// Handlers between their first and last step, which the destructor waits out before it closes the pipe.
std::atomic<int> handlersRunning{0};

void setDispositions(const struct sigaction& action) {
    for (const int number : TerminationSignals::handled)
        ::sigaction(number, &action, nullptr);
}

void onSignal(int number) {
    const int saved = errno;
    handlersRunning.fetch_add(1);
    const int fd = signalPipe.load();
    if (fd >= 0) {
        // The quit this starts may wait for work; nobody reads the pipe then, so a second signal ends
        // the process.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        setDispositions(fallback);
        const unsigned char byte = static_cast<unsigned char>(number);
        if (::write(fd, &byte, 1) < 0) {
            // a full pipe already holds a quit
        }
    }
    handlersRunning.fetch_sub(1);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (::pipe2(pipe_.data(), O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::system_error(errno, std::generic_category(), "signal pipe");
    signalPipe.store(pipe_[1]);
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t k = 0; k < handled.size(); ++k)
        ::sigaction(handled[k], &action, &previous_[k]);
}

TerminationSignals::~TerminationSignals() {
    restorePreviousDispositions();
    signalPipe.store(-1);
    // A handler that began on another thread before the restore may still write to the pipe or reset
    // the dispositions; once it is done, nothing uses the pipe and the old dispositions are put back.
    while (handlersRunning.load() != 0)
        std::this_thread::yield();
    restorePreviousDispositions();
    delete notifier_;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void TerminationSignals::restorePreviousDispositions() {
    for (std::size_t k = 0; k < handled.size(); ++k)
        ::sigaction(handled[k], &previous_[k], nullptr);
}

void TerminationSignals::readPending() {
    unsigned char bytes[16];
    for (;;) {
        const auto got = ::read(pipe_[0], bytes, sizeof bytes);
        if (got <= 0)
            return;
        for (ssize_t k = 0; k < got; ++k)
            Q_EMIT received(bytes[k]);
    }
}

}  // namespace vantrel::app
