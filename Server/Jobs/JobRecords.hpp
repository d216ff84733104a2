// Server/Jobs/JobRecords.hpp
//
// The records of a background job; their JSON form is the format of the job files. Times are texts
// (ISO 8601, UTC, whole seconds, "Z") and compare chronologically as plain strings. Optional members
// are written only when they hold a value. Reading is strict: a missing or null required member, a
// value of the wrong type, an unknown state or level, or a workerPid outside the 32-bit range throws
// JSONDecodeError for the whole record; unknown keys are ignored.
//
// Thread-safety: plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Foundation/JSON.hpp"

namespace vantrel::mcp {

enum class JobState { queued, running, succeeded, failed, cancelled };

std::string_view rawValue(JobState state);
std::optional<JobState> jobStateFromRaw(std::string_view raw);

struct JobProgress {
    std::int64_t completed = 0;
    std::optional<std::int64_t> total;
    std::string message;
    friend bool operator==(const JobProgress&, const JobProgress&) = default;
};

struct JobLogEntry {
    enum class Level { info, warn, error };
    std::string timestamp;
    Level level = Level::info;
    std::string message;
    friend bool operator==(const JobLogEntry&, const JobLogEntry&) = default;
};

std::string_view rawValue(JobLogEntry::Level level);
std::optional<JobLogEntry::Level> jobLogLevelFromRaw(std::string_view raw);

struct JobSpec {
    std::string id;
    std::string tool;
    std::string argumentsJSON;  // compact JSON text of the call's arguments object
    std::string createdAt;
};

struct JobStatus {
    std::string id;
    std::string tool;
    JobState state = JobState::queued;
    std::optional<std::string> stage;
    std::optional<JobProgress> progress;
    std::vector<JobLogEntry> log;
    std::optional<std::string> result;
    std::optional<std::string> error;
    bool cancelRequested = false;
    std::optional<std::int32_t> workerPid;
    // The worker's start time (ProcessTable::startTime), so that a reused pid is not taken for it.
    std::optional<std::int64_t> workerStartTime;
    std::string createdAt;
    std::optional<std::string> startedAt;
    std::string updatedAt;
    std::optional<std::string> finishedAt;

    bool isTerminal() const noexcept {
        return state == JobState::succeeded || state == JobState::failed || state == JobState::cancelled;
    }
};

JSON toJSON(const JobProgress& progress);
JSON toJSON(const JobLogEntry& entry);
JSON toJSON(const JobSpec& spec);
JSON toJSON(const JobStatus& status);

void from_json(const JSONReader& reader, JobProgress& out);
void from_json(const JSONReader& reader, JobLogEntry& out);
void from_json(const JSONReader& reader, JobSpec& out);
void from_json(const JSONReader& reader, JobStatus& out);

}  // namespace vantrel::mcp
