/*
 * Starts a program through two forks and learns over a pipe whether the exec worked. The caller
 * prepares the strings and the pipe, the first child only opens a session and forks again, and the
 * grandchild sets up signals and descriptors before it execs. A failed step sends its number and
 * errno through the pipe, which the caller turns into an exception; a successful exec closes the
 * pipe and the caller reads end of file.
 */
#include "Core/Foundation/DetachedLauncher.hpp"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace vantrel {

namespace {

std::string describe(DetachedLaunchError::Step step, int error) {
    const char* what = step == DetachedLaunchError::Step::process    ? "cannot create the process"
                       : step == DetachedLaunchError::Step::errorLog ? "cannot open the error log"
                       : step == DetachedLaunchError::Step::redirect ? "cannot redirect output"
                                                                     : "cannot run the program";
    return std::string(what) + ": " + std::strerror(error);
}

// What the grandchild reports back through the error pipe before it execs.
struct StartFailure {
    DetachedLaunchError::Step step;
    int error;
};

[[noreturn]] void reportAndExit(int pipeFD, DetachedLaunchError::Step step) {
    // errno is captured before the write, which could change it. The record is far smaller than
    // PIPE_BUF, so it arrives whole or not at all.
    const StartFailure failure{step, errno};
    [[maybe_unused]] const auto written = ::write(pipeFD, &failure, sizeof failure);
    ::_exit(127);
}

}  // namespace

DetachedLaunchError::DetachedLaunchError(Step step, int error)
    : std::runtime_error(describe(step, error)), step_(step), error_(error) {}

void PosixDetachedLauncher::launch(const std::filesystem::path& program,
                                   const std::vector<std::string>& arguments,
                                   const std::optional<std::filesystem::path>& errorLog) const {
    if (program.empty())
        throw DetachedLaunchError(DetachedLaunchError::Step::exec, ENOENT);

    // Everything the children touch is prepared before fork: only async-signal-safe calls follow.
    const std::string path = program.string();
    // An empty string stands for no log file from here on, so the grandchild needs no optional.
    const std::string logFile = errorLog ? errorLog->string() : std::string();
    std::vector<std::string> words(arguments);
    // The entries point into path and words, so both must stay unchanged until the exec. Two
    // arguments give four entries: the path, the two words and the closing null that execv needs.
    std::vector<char*> argv;
    argv.reserve(words.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int pipeFDs[2];
    // Close-on-exec is what makes success visible: the exec closes the last write end without a
    // byte sent.
    if (::pipe2(pipeFDs, O_CLOEXEC) != 0)
        throw DetachedLaunchError(DetachedLaunchError::Step::process, errno);
    const pid_t child = ::fork();
    if (child < 0) {
        // The two closes may overwrite errno.
        const int saved = errno;
        ::close(pipeFDs[0]);
        ::close(pipeFDs[1]);
        throw DetachedLaunchError(DetachedLaunchError::Step::process, saved);
    }
    if (child == 0) {
        // First child: a new session, then a grandchild that the init process adopts, so this process
        // never keeps a zombie and the program survives it.
        ::close(pipeFDs[0]);
        ::setsid();
        // The grandchild is not the session leader, so it cannot gain a controlling terminal by
        // opening one.
        const pid_t grandchild = ::fork();
        if (grandchild < 0)
            reportAndExit(pipeFDs[1], DetachedLaunchError::Step::process);
        if (grandchild > 0)
            ::_exit(0);

        // Ignored signals and the signal mask survive an exec, so both are set here rather than
        // left as this process had them.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGHUP, &ignore, nullptr);
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &standard, nullptr);
        ::sigaction(SIGCHLD, &standard, nullptr);
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);

        // Moves the report pipe to 3 or above, so that the dup2 calls onto 0, 1 and 2 cannot
        // overwrite it.
        const int errorFD = ::fcntl(pipeFDs[1], F_DUPFD_CLOEXEC, 3);
        if (errorFD < 0)
            ::_exit(127);
        const int nullFD = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (nullFD < 0)
            reportAndExit(errorFD, DetachedLaunchError::Step::redirect);
        int logFD = nullFD;
        if (!logFile.empty()) {
            logFD = ::open(logFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (logFD < 0)
                reportAndExit(errorFD, DetachedLaunchError::Step::errorLog);
        }
        // The copies made by dup2 do not carry close-on-exec, so they stay open in the program
        // while the originals close.
        if (::dup2(nullFD, STDIN_FILENO) < 0 || ::dup2(nullFD, STDOUT_FILENO) < 0 ||
            ::dup2(logFD, STDERR_FILENO) < 0) {
            reportAndExit(errorFD, DetachedLaunchError::Step::redirect);
        }
        // No descriptor of this process but the three above reaches the program.
        if (errorFD > 3)
            ::syscall(SYS_close_range, 3U, static_cast<unsigned>(errorFD - 1), 0U);
        ::syscall(SYS_close_range, static_cast<unsigned>(errorFD + 1), ~0U, 0U);
        ::execv(argv[0], argv.data());
        // Reached only when execv fails, since a successful one does not return.
        reportAndExit(errorFD, DetachedLaunchError::Step::exec);
    }

    ::close(pipeFDs[1]);
    int status = 0;
    // Reaps the first child, which exits right after its own fork, so this wait does not last as
    // long as the program.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    StartFailure failure{};
    ssize_t got;
    do {
        // Blocks until the grandchild reports or its write end closes. This process closed its own
        // write end above; with that still open, end of file would never come.
        got = ::read(pipeFDs[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    ::close(pipeFDs[0]);
    if (got == static_cast<ssize_t>(sizeof failure))
        throw DetachedLaunchError(failure.step, failure.error);
    // The first child ended badly without sending a report, for example killed by a signal, so
    // there is no errno to pass on and ECHILD takes its place.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw DetachedLaunchError(DetachedLaunchError::Step::process, ECHILD);
}

const DetachedLauncher& defaultDetachedLauncher() {
    static const PosixDetachedLauncher launcher;
    return launcher;
}

}  // namespace vantrel
