// Vantrel/Foundation/UsageSignalWriter.hpp
//
// Appends usage signals to a JSON-lines file on a thread of its own, in the order they were given:
// {"appID":…,"name":…,"parameters":{…},"time":"<ISO 8601 UTC, milliseconds>"}. The file is created 0600;
// when a line would take it past `rotateAt` bytes it is renamed to "<file>.1" (replacing an older one)
// and a new file begun.
//
// Errors: a line that cannot be written is dropped and logged once per writer; nothing is thrown.
//
// Thread-safety: write from any thread; the destructor (or stop) writes what is queued, then ends.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "Core/Foundation/Time.hpp"

namespace vantrel::app {

class UsageSignalWriter {
public:
    static constexpr std::uintmax_t defaultRotateAt = 1024 * 1024;
    using Now = std::function<TimePoint()>;

    UsageSignalWriter(std::filesystem::path file, std::string appID,
                      std::uintmax_t rotateAt = defaultRotateAt, Now now = {});
    ~UsageSignalWriter();
    UsageSignalWriter(const UsageSignalWriter&) = delete;
    UsageSignalWriter& operator=(const UsageSignalWriter&) = delete;

    static std::filesystem::path defaultFile();  // paths::appDataFolder()/"usage-signals.jsonl"

    void write(const std::string& name, const std::map<std::string, std::string>& parameters);
    // Returns once every line given so far is written.
    void flush();
    void stop();

private:
    void loop();
    void append(const std::string& line);

    std::filesystem::path file_;
    std::string appID_;
    std::uintmax_t rotateAt_;
    Now now_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable drained_;
    std::deque<std::string> queue_;
    bool writing_ = false;
    bool stopping_ = false;
    bool reportedFailure_ = false;
    std::thread thread_;
};

}  // namespace vantrel::app
