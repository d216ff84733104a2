#include "Vantrel/Shell/TerminationSignals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

#include <QSocketNotifier>

namespace vantrel::app {

namespace {

// The write end the handlers use; -1 while no object lives.
std::atomic<int> signalPipe{-1};

void onSignal(int number) {
    const int saved = errno;
    const int fd = signalPipe.load();
    const unsigned char byte = static_cast<unsigned char>(number);
    if (fd >= 0 && ::write(fd, &byte, 1) < 0) {
        // a full pipe already holds a quit
    }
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
    for (std::size_t k = 0; k < handled.size(); ++k)
        ::sigaction(handled[k], &previous_[k], nullptr);
    signalPipe.store(-1);
    delete notifier_;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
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
