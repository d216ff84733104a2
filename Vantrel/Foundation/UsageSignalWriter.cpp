/*
 * Callers turn a signal into one line of text and queue it under a mutex; a single thread takes
 * lines from the front and appends them with the lock released, so a slow disk does not hold up
 * callers. wake_ tells that thread of new lines or of stopping, and drained_ tells flush that
 * nothing is queued or in progress. Stopping refuses new lines but still writes those already
 * queued.
 */
#include "Vantrel/Foundation/UsageSignalWriter.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Core/Foundation/Files.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/Paths.hpp"

namespace vantrel::app {

namespace fs = std::filesystem;

UsageSignalWriter::UsageSignalWriter(fs::path file, std::string appID, std::uintmax_t rotateAt, Now now)
    : file_(std::move(file)), appID_(std::move(appID)), rotateAt_(rotateAt), now_(std::move(now)) {
    if (!now_)
        now_ = [] { return std::chrono::system_clock::now(); };
    // Started last, once now_ has its default, because the thread uses the other members at once.
    thread_ = std::thread([this] { loop(); });
}

UsageSignalWriter::~UsageSignalWriter() {
    stop();
}

fs::path UsageSignalWriter::defaultFile() {
    return paths::appDataFolder() / "usage-signals.jsonl";
}

void UsageSignalWriter::write(const std::string& name, const std::map<std::string, std::string>& parameters) {
    JSON line = JSON::object();
    line["appID"] = appID_;
    line["name"] = name;
    line["parameters"] = JSON::object();
    for (const auto& [key, value] : parameters)
        line["parameters"][key] = value;
    line["time"] = iso8601Fractional(now_());
    std::lock_guard guard(lock_);
    if (stopping_)
        return;
    // The replace handler substitutes invalid UTF-8 instead of throwing, and a compact dump
    // escapes line breaks, so each entry stays one line of the file.
    queue_.push_back(line.dump(-1, ' ', false, JSON::error_handler_t::replace) + "\n");
    wake_.notify_one();
}

void UsageSignalWriter::flush() {
    std::unique_lock guard(lock_);
    // An empty queue is not enough: loop pops a line before writing it, and writing_ covers that
    // last one.
    drained_.wait(guard, [&] { return queue_.empty() && !writing_; });
}

void UsageSignalWriter::stop() {
    {
        std::lock_guard guard(lock_);
        if (stopping_ && !thread_.joinable())
            return;
        stopping_ = true;
        wake_.notify_one();
    }
    if (thread_.joinable())
        thread_.join();
}

void UsageSignalWriter::loop() {
    std::unique_lock guard(lock_);
    for (;;) {
        wake_.wait(guard, [&] { return stopping_ || !queue_.empty(); });
        // The queue is emptied before stopping_ is read, which is how lines queued before a stop
        // still get written.
        while (!queue_.empty()) {
            std::string line = std::move(queue_.front());
            queue_.pop_front();
            writing_ = true;
            guard.unlock();
            append(line);
            guard.lock();
            writing_ = false;
        }
        drained_.notify_all();
        if (stopping_)
            return;
    }
}

void UsageSignalWriter::append(const std::string& line) {
    std::string failure;
    try {
        files::createFolders(file_.parent_path(), 0700);
        std::error_code error;
        const auto size = fs::file_size(file_, error);
        // With rotateAt_ at 1000 and 950 bytes present, a 60-byte line rotates first while a
        // 50-byte line still fits. An empty file is not rotated, so a line longer than the limit
        // is still written.
        if (!error && size > 0 && size + line.size() > rotateAt_)
            fs::rename(file_, fs::path(file_.string() + ".1"), error);
        const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            failure = std::strerror(errno);
        } else {
            std::size_t done = 0;
            // A write may take only part of the line, so the rest is sent again from done.
            while (done < line.size()) {
                const ssize_t wrote = ::write(fd, line.data() + done, line.size() - done);
                if (wrote < 0 && errno == EINTR)
                    continue;
                if (wrote <= 0) {
                    failure = std::strerror(errno);
                    break;
                }
                done += static_cast<std::size_t>(wrote);
            }
            ::close(fd);
        }
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!failure.empty() && !reportedFailure_) {
        reportedFailure_ = true;
        Logger(std::string(kLogSubsystem), "UsageSignals").error("Could not write usage signals: " + failure);
    }
}

}  // namespace vantrel::app
