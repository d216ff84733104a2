#include "Jobs/JobLauncher.hpp"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>

#include "Foundation/Crypto.hpp"
#include "Foundation/Files.hpp"

namespace vantrel::mcp {

namespace {

constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";

std::uint64_t randomWord() {
    const std::string bytes = crypto::randomBytes(sizeof(std::uint64_t));
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data(), sizeof word);
    return word;
}

// What the grandchild reports back through the error pipe before it execs.
struct StartFailure {
    int step;  // 1 log file, 2 /dev/null, 3 exec
    int error;
};

[[noreturn]] void reportAndExit(int pipeFD, int step) {
    const StartFailure failure{step, errno};
    [[maybe_unused]] const auto written = ::write(pipeFD, &failure, sizeof failure);
    ::_exit(127);
}

}  // namespace

std::string shortJobID() {
    // Rejects the uneven top of the 64-bit range so every character is equally likely.
    constexpr std::uint64_t kChoices = kAlphabet.size();
    constexpr std::uint64_t kLimit =
        std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % kChoices;
    std::string id;
    while (id.size() < 12) {
        const std::uint64_t word = randomWord();
        if (word >= kLimit)
            continue;
        id.push_back(kAlphabet[word % kChoices]);
    }
    return id;
}

std::string jsonEncode(const JSONValue& value) {
    return value.compactText();
}

std::filesystem::path currentExecutablePath() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || path.empty())
        return "/proc/self/exe";
    return path;
}

void spawnDetachedWorker(const std::string& jobID, const JobStore& store,
                         const std::filesystem::path& executable) {
    if (!isGeneratedJobID(jobID))
        throw WorkerStartError("could not start the job worker: invalid job id");
    const auto logPath = store.workerLogPath(jobID);
    try {
        files::createFolders(store.directory(), 0700);
    } catch (const std::exception& error) {
        throw WorkerStartError(std::string("could not start the job worker: ") + error.what());
    }

    // Everything the children touch is prepared before fork: only async-signal-safe calls follow.
    const std::string program = executable.string();
    const std::string logFile = logPath.string();
    std::string flag = "--run-job";
    std::string id = jobID;
    std::array<char*, 4> argv{program.empty() ? nullptr : const_cast<char*>(program.c_str()), flag.data(),
                              id.data(), nullptr};
    if (argv[0] == nullptr)
        throw WorkerStartError("could not start the job worker: no program path");

    int pipeFDs[2];
    if (::pipe2(pipeFDs, O_CLOEXEC) != 0) {
        throw WorkerStartError(std::string("could not start the job worker: ") + std::strerror(errno));
    }
    const pid_t child = ::fork();
    if (child < 0) {
        const int saved = errno;
        ::close(pipeFDs[0]);
        ::close(pipeFDs[1]);
        throw WorkerStartError(std::string("could not start the job worker: ") + std::strerror(saved));
    }
    if (child == 0) {
        // First child: a new session, then a grandchild that the init process adopts, so the server
        // never keeps a zombie and the worker survives the server.
        ::close(pipeFDs[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild < 0)
            reportAndExit(pipeFDs[1], 3);
        if (grandchild > 0)
            ::_exit(0);

        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGHUP, &ignore, nullptr);
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &standard, nullptr);
        sigset_t none;
        ::sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);

        const int errorFD = ::fcntl(pipeFDs[1], F_DUPFD_CLOEXEC, 3);
        if (errorFD < 0)
            ::_exit(127);
        const int nullFD = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (nullFD < 0)
            reportAndExit(errorFD, 2);
        const int logFD =
            ::open(logFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (logFD < 0)
            reportAndExit(errorFD, 1);
        if (::dup2(nullFD, STDIN_FILENO) < 0 || ::dup2(nullFD, STDOUT_FILENO) < 0 ||
            ::dup2(logFD, STDERR_FILENO) < 0) {
            reportAndExit(errorFD, 2);
        }
        // No descriptor of the server but the three above reaches the worker.
        if (errorFD > 3)
            ::syscall(SYS_close_range, 3U, static_cast<unsigned>(errorFD - 1), 0U);
        ::syscall(SYS_close_range, static_cast<unsigned>(errorFD + 1), ~0U, 0U);
        ::execv(argv[0], argv.data());
        reportAndExit(errorFD, 3);
    }

    ::close(pipeFDs[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    StartFailure failure{};
    ssize_t got;
    do {
        got = ::read(pipeFDs[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    ::close(pipeFDs[0]);
    if (got == static_cast<ssize_t>(sizeof failure)) {
        const char* what = failure.step == 1   ? "cannot open the worker log"
                           : failure.step == 2 ? "cannot redirect output"
                                               : "cannot run the program";
        throw WorkerStartError(std::string("could not start the job worker: ") + what + ": " +
                               std::strerror(failure.error));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw WorkerStartError("could not start the job worker: the launcher process failed");
    }
}

}  // namespace vantrel::mcp
