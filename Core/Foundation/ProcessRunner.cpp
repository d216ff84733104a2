#include "Core/Foundation/ProcessRunner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>

#include "Core/Foundation/Descriptor.hpp"
#include "Core/Foundation/Text.hpp"

extern char** environ;

namespace vantrel {

ProcessLaunchError::ProcessLaunchError(std::string executable, int error)
    : std::runtime_error("Could not start " + executable + ": " + std::strerror(error)),
      executable_(std::move(executable)),
      error_(error) {}

const std::vector<std::string>& secretEnvironmentVariables() {
    static const std::vector<std::string> names{"VANTREL_ASC_KEY_PEM", "VANTREL_ASC_KEY_PEM_PATH",
                                                "VANTREL_AI_PROXY_SECRET"};
    return names;
}

namespace {

// One stream's bytes: the unfinished line and the most recent bytes (the tail is cut from them).
class LineAccumulator {
public:
    static constexpr std::size_t maxTrail = 64000;
    static constexpr std::size_t maxLine = ProcessRunner::kMaxLineBytes;

    LineAccumulator(ProcessRunner::Stream stream, bool keepAll) : stream_(stream), keepAll_(keepAll) {}

    void append(std::string_view chunk, const ProcessRunner::LineHandler& onLine) {
        if (keepAll_)
            all_.append(chunk);
        appendTrail(chunk);
        std::size_t start = 0;
        while (true) {
            const auto feed = chunk.find('\n', start);
            if (feed == std::string_view::npos)
                break;
            const auto piece = chunk.substr(start, feed - start);
            if (pending_.empty()) {
                deliver(piece, onLine);
            } else {
                pending_.append(piece);
                deliver(pending_, onLine);
                pending_.clear();
            }
            start = feed + 1;
        }
        pending_.append(chunk.substr(start));
        // An endless line must not grow without bound: it goes out in pieces.
        while (pending_.size() > maxLine) {
            const auto cut = characterCut(pending_, maxLine);
            deliverPiece(std::string_view(pending_).substr(0, cut), onLine);
            pending_.erase(0, cut);
        }
    }

    void flush(const ProcessRunner::LineHandler& onLine) {
        if (!pending_.empty())
            deliver(pending_, onLine);
        pending_.clear();
    }

    // The last at most `maxBytes` bytes, starting on a character boundary.
    std::string tail(std::size_t maxBytes) const {
        std::string_view window = trail_;
        if (window.size() > maxBytes) {
            window.remove_prefix(window.size() - maxBytes);
            // A cut inside a character drops its continuation bytes, at most three.
            for (int k = 0;
                 k < 3 && !window.empty() && (static_cast<unsigned char>(window.front()) & 0xC0) == 0x80; ++k)
                window.remove_prefix(1);
        }
        return text::decodeUTF8Lossily(window);
    }

    std::string whole() const { return text::decodeUTF8Lossily(all_); }

private:
    void appendTrail(std::string_view chunk) {
        if (chunk.size() >= maxTrail) {
            trail_.assign(chunk.substr(chunk.size() - maxTrail));
            return;
        }
        trail_.append(chunk);
        // Compacted only when twice over, so a stream of small chunks does not move the buffer each time.
        if (trail_.size() > 2 * maxTrail)
            trail_.erase(0, trail_.size() - maxTrail);
    }

    // The longest prefix of at most `limit` bytes that does not end inside a character.
    static std::size_t characterCut(std::string_view bytes, std::size_t limit) {
        std::size_t cut = limit;
        while (cut > limit - 3 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        return (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80 ? limit : cut;
    }

    void deliver(std::string_view line, const ProcessRunner::LineHandler& onLine) {
        while (line.size() > maxLine) {
            const auto cut = characterCut(line, maxLine);
            deliverPiece(line.substr(0, cut), onLine);
            line.remove_prefix(cut);
        }
        deliverPiece(line, onLine);
    }

    void deliverPiece(std::string_view line, const ProcessRunner::LineHandler& onLine) {
        if (!onLine)
            return;
        if (text::isValidUTF8(line)) {
            onLine(line, stream_);
        } else {
            onLine(text::decodeUTF8Lossily(line), stream_);
        }
    }

    ProcessRunner::Stream stream_;
    bool keepAll_;
    std::string pending_;
    std::string trail_;
    std::string all_;
};

class Pipe {
public:
    Pipe() {
        if (::pipe2(fds_.data(), O_CLOEXEC) != 0)
            throw std::system_error(errno, std::generic_category(), "pipe");
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    int read() const { return fds_[0]; }
    int write() const { return fds_[1]; }
    void closeRead() { closeEnd(0); }
    void closeWrite() { closeEnd(1); }

private:
    void closeEnd(int end) {
        if (fds_[end] >= 0)
            ::close(fds_[end]);
        fds_[end] = -1;
    }
    std::array<int, 2> fds_{-1, -1};
};

// Readable once the child has exited; -1 where the system has no such descriptor.
int exitDescriptor(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

bool hasExited(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

void setNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
public:
    SpawnAttributes() { posix_spawnattr_init(&attributes_); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

std::vector<std::string> childEnvironment(const std::optional<ProcessRunner::Environment>& overrides) {
    std::map<std::string, std::string> merged;
    std::vector<std::string> order;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        const auto equals = text.find('=');
        if (equals == std::string_view::npos)
            continue;
        std::string name(text.substr(0, equals));
        if (merged.emplace(name, std::string(text.substr(equals + 1))).second)
            order.push_back(std::move(name));
    }
    if (overrides) {
        for (const auto& [name, value] : *overrides) {
            if (merged.insert_or_assign(name, value).second)
                order.push_back(name);
        }
    }
    const auto& secrets = secretEnvironmentVariables();
    std::vector<std::string> out;
    out.reserve(order.size());
    for (const auto& name : order) {
        if (std::find(secrets.begin(), secrets.end(), name) != secrets.end())
            continue;
        out.push_back(name + "=" + merged[name]);
    }
    return out;
}

// The sooner of two poll timeouts in milliseconds, -1 meaning none.
int earliestTimeout(int first, int second) {
    if (first < 0)
        return second;
    if (second < 0)
        return first;
    return std::min(first, second);
}

void check(int status, const char* what) {
    if (status != 0)
        throw std::system_error(status, std::generic_category(), what);
}

}  // namespace

std::string describeEnding(std::int32_t exitCode, std::int32_t terminationSignal) {
    if (terminationSignal == 0)
        return "exit " + std::to_string(exitCode);
    const auto number = std::to_string(terminationSignal);
    const char* abbreviation = ::sigabbrev_np(terminationSignal);
    if (!abbreviation)
        return "ended by signal " + number;
    return "ended by signal " + number + " (SIG" + abbreviation + ")";
}

std::string describeEnding(const ProcessRunner::Result& result) {
    return describeEnding(result.exitCode, result.terminationSignal);
}

std::string failureSentence(std::string_view what, std::int32_t exitCode, std::int32_t terminationSignal) {
    const auto ending = describeEnding(exitCode, terminationSignal);
    return std::string(what) + " failed" + (terminationSignal != 0 ? ": " + ending : " (" + ending + ")") +
           ".";
}

std::string withEnding(std::string text, const ProcessRunner::Result& result) {
    if (result.terminationSignal == 0)
        return text;
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    return text + describeEnding(result);
}

const ProcessRunner& defaultProcessRunner() {
    static const PosixProcessRunner runner;
    return runner;
}

ProcessRunner::Result PosixProcessRunner::run(const std::string& executable,
                                              const std::vector<std::string>& arguments,
                                              const std::optional<Environment>& environment,
                                              const std::optional<std::filesystem::path>& cwd,
                                              const LineHandler& onLine, std::stop_token stop,
                                              Capture capture) const {
    Pipe out;
    Pipe err;

    FileActions actions;
    check(posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0),
          "spawn actions");
    check(posix_spawn_file_actions_adddup2(actions.get(), out.write(), STDOUT_FILENO), "spawn actions");
    check(posix_spawn_file_actions_adddup2(actions.get(), err.write(), STDERR_FILENO), "spawn actions");
    // Descriptors opened elsewhere in this process without close-on-exec must not reach the tool.
    check(posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1), "spawn actions");
    if (cwd)
        check(posix_spawn_file_actions_addchdir_np(actions.get(), cwd->c_str()), "spawn actions");

    // The child starts with default signal dispositions and an empty mask, whatever this process set,
    // and leads a process group of its own, which a stop that outlasts the grace kills whole.
    SpawnAttributes attributes;
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    check(posix_spawnattr_setsigdefault(attributes.get(), &all), "spawn attributes");
    check(posix_spawnattr_setsigmask(attributes.get(), &none), "spawn attributes");
    check(posix_spawnattr_setpgroup(attributes.get(), 0), "spawn attributes");
    check(posix_spawnattr_setflags(attributes.get(),
                                   POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP),
          "spawn attributes");

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const auto environmentStrings = childEnvironment(environment);
    std::vector<char*> envp;
    envp.reserve(environmentStrings.size() + 1);
    for (const auto& entry : environmentStrings)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, executable.c_str(), actions.get(), attributes.get(), argv.data(), envp.data());
    if (spawned != 0)
        throw ProcessLaunchError(executable, spawned);
    out.closeWrite();
    err.closeWrite();

    // Written by a stop, which also ends the reading once the child has exited.
    const Descriptor wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    const Descriptor exitSignal(exitDescriptor(pid));
    // SIGTERM once on stop, to the tool's whole group; never after the child was reaped, when its pid
    // may belong to another process.
    std::mutex reapLock;
    bool reaped = false;
    bool signalled = false;
    std::stop_callback onStop(stop, [&] {
        {
            std::lock_guard guard(reapLock);
            if (!reaped && !signalled) {
                signalled = true;
                ::kill(-pid, SIGTERM);
            }
        }
        const std::uint64_t one = 1;
        if (::write(wake.get(), &one, sizeof one) < 0) {
            // the eventfd is full or gone; the exit still ends the reading
        }
    });

    const bool keepAll = capture == Capture::wholeStandardOutput;
    LineAccumulator outLines(Stream::standardOutput, keepAll);
    LineAccumulator errLines(Stream::standardError, false);
    setNonBlocking(out.read());
    setNonBlocking(err.read());
    enum Slot { outSlot, errSlot, exitSlot, wakeSlot };
    std::array<pollfd, 4> polls{pollfd{out.read(), POLLIN, 0}, pollfd{err.read(), POLLIN, 0},
                                pollfd{exitSignal.get(), POLLIN, 0}, pollfd{wake.get(), POLLIN, 0}};
    std::array<LineAccumulator*, 2> accumulators{&outLines, &errLines};
    std::vector<char> buffer(64 * 1024);
    const auto readOnce = [&](std::size_t slot, std::size_t limit) {
        const auto got = ::read(polls[slot].fd, buffer.data(), std::min(buffer.size(), limit));
        if (got > 0) {
            accumulators[slot]->append(std::string_view(buffer.data(), static_cast<std::size_t>(got)),
                                       onLine);
            return static_cast<std::size_t>(got);
        }
        if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            polls[slot].fd = -1;
        }
        return std::size_t{0};
    };

    // After a stop the child has the kill grace to end; then its whole group is killed. Gives the
    // milliseconds until that kill, or -1 when none is due.
    std::optional<std::chrono::steady_clock::time_point> killAt;
    bool killed = false;
    const auto killOnceGraceEnds = [&]() -> int {
        if (!stop.stop_requested() || killed)
            return -1;
        const auto now = std::chrono::steady_clock::now();
        if (!killAt)
            killAt = now + killGrace_;
        if (now < *killAt)
            return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*killAt - now).count());
        // Not reaped before this run reaps it, so the group is still the child's.
        ::kill(-pid, SIGKILL);
        killed = true;
        return -1;
    };
    // No exit descriptor on this system: look now and then.
    const int exitPollTimeout = exitSignal.get() < 0 ? 50 : -1;

    // Until both pipes end; but once the child has exited, a background child it left holding them
    // is waited for only a short grace, and not at all after a stop.
    bool exited = false;
    std::chrono::steady_clock::time_point graceEnd;
    while (polls[outSlot].fd >= 0 || polls[errSlot].fd >= 0) {
        int timeout = -1;
        if (exited) {
            const auto left = graceEnd - std::chrono::steady_clock::now();
            if (stop.stop_requested() || left <= std::chrono::steady_clock::duration::zero())
                break;
            timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
        } else {
            timeout = earliestTimeout(exitPollTimeout, killOnceGraceEnds());
        }
        if (::poll(polls.data(), polls.size(), timeout) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (const std::size_t slot : {outSlot, errSlot})
            if (polls[slot].fd >= 0 && polls[slot].revents != 0)
                readOnce(slot, buffer.size());
        if (!exited && (polls[exitSlot].revents != 0 || (exitSignal.get() < 0 && hasExited(pid)))) {
            exited = true;
            graceEnd = std::chrono::steady_clock::now() + kExitGrace;
            polls[exitSlot].fd = -1;
        }
        if (polls[wakeSlot].revents != 0)
            polls[wakeSlot].fd = -1;  // stop_requested() tells from now on
    }
    // What the pipes hold now is read; nothing more is waited for.
    for (const std::size_t slot : {outSlot, errSlot}) {
        int buffered = 0;
        if (polls[slot].fd < 0 || ::ioctl(polls[slot].fd, FIONREAD, &buffered) != 0)
            continue;
        for (auto left = static_cast<std::size_t>(std::max(buffered, 0)); left > 0 && polls[slot].fd >= 0;) {
            const auto got = readOnce(slot, left);
            if (got == 0)
                break;
            left -= got;
        }
    }
    out.closeRead();
    err.closeRead();

    // A child that closed its output may still run: it is waited for, and killed like above after a stop.
    while (!exited && !hasExited(pid)) {
        std::array<pollfd, 2> waits{pollfd{exitSignal.get(), POLLIN, 0},
                                    pollfd{polls[wakeSlot].fd, POLLIN, 0}};
        if (::poll(waits.data(), waits.size(), earliestTimeout(exitPollTimeout, killOnceGraceEnds())) < 0 &&
            errno != EINTR)
            break;  // the blocking wait below still ends with the child
        if (waits[1].revents != 0)
            polls[wakeSlot].fd = -1;
    }

    // Wait without reaping first, so the stop callback cannot signal a reused pid.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    int status = 0;
    {
        std::lock_guard guard(reapLock);
        // A leader that ended on SIGTERM leaves its children running; the unreaped leader still holds
        // the group's id, so after a stop the group is killed before the leader is reaped.
        if (signalled && !killed)
            ::kill(-pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        reaped = true;
    }

    outLines.flush(onLine);
    errLines.flush(onLine);

    const std::int32_t signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    const std::int32_t exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : (signal != 0 ? signal : status);
    Result result(exitCode, outLines.tail(kTailBytes), errLines.tail(kTailBytes), signal);
    if (keepAll)
        result.standardOutput = outLines.whole();
    return result;
}

}  // namespace vantrel
