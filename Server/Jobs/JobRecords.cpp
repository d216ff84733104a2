/*
 * Converts the job records to and from JSON and maps the state and level enums to the words stored
 * in the files. Each enum has one table that serves both directions, so a word written by toJSON
 * is one that from_json can read back. The JobStatus overloads build on those for progress and log
 * entries. Members are assigned one at a time while reading, so a record whose reading throws may
 * be half filled and has to be discarded.
 */
#include "Server/Jobs/JobRecords.hpp"

#include <array>
#include <utility>

namespace vantrel::mcp {

namespace {

// The words are part of the file format: after a change to one, files holding the old word no
// longer decode. A new state needs a row here, because rawValue would otherwise write it as
// "queued" and it would read back as a queued job.
constexpr std::array<std::pair<JobState, std::string_view>, 5> kStates{{
    {JobState::queued, "queued"},
    {JobState::running, "running"},
    {JobState::succeeded, "succeeded"},
    {JobState::failed, "failed"},
    {JobState::cancelled, "cancelled"},
}};

constexpr std::array<std::pair<JobLogEntry::Level, std::string_view>, 3> kLevels{{
    {JobLogEntry::Level::info, "info"},
    {JobLogEntry::Level::warn, "warn"},
    {JobLogEntry::Level::error, "error"},
}};

}  // namespace

std::string_view rawValue(JobState state) {
    for (const auto& [value, raw] : kStates) {
        if (value == state)
            return raw;
    }
    // Reached only for a value without a row in kStates; it keeps the function total without
    // throwing.
    return "queued";
}

// The match is exact and case-sensitive: "running" gives JobState::running, while "Running" or an
// empty text gives nullopt, and the caller decides whether that is an error.
std::optional<JobState> jobStateFromRaw(std::string_view raw) {
    for (const auto& [value, text] : kStates) {
        if (text == raw)
            return value;
    }
    return std::nullopt;
}

std::string_view rawValue(JobLogEntry::Level level) {
    for (const auto& [value, raw] : kLevels) {
        if (value == level)
            return raw;
    }
    return "info";
}

// As with the states, an unlisted word is not mapped to a default level; from_json turns the
// nullopt into a decode failure.
std::optional<JobLogEntry::Level> jobLogLevelFromRaw(std::string_view raw) {
    for (const auto& [value, text] : kLevels) {
        if (text == raw)
            return value;
    }
    return std::nullopt;
}

JSON toJSON(const JobProgress& progress) {
    JSON out = JSON::object();
    out["completed"] = progress.completed;
    putIfPresent(out, "total", progress.total);
    out["message"] = progress.message;
    return out;
}

JSON toJSON(const JobLogEntry& entry) {
    return JSON{{"timestamp", entry.timestamp},
                {"level", std::string(rawValue(entry.level))},
                {"message", entry.message}};
}

JSON toJSON(const JobSpec& spec) {
    return JSON{{"id", spec.id},
                {"tool", spec.tool},
                {"argumentsJSON", spec.argumentsJSON},
                {"createdAt", spec.createdAt}};
}

JSON toJSON(const JobStatus& status) {
    JSON out = JSON::object();
    out["id"] = status.id;
    out["tool"] = status.tool;
    out["state"] = std::string(rawValue(status.state));
    putIfPresent(out, "stage", status.stage);
    if (status.progress)
        out["progress"] = toJSON(*status.progress);
    // Built even when there are no entries, so an empty log is written as an empty array;
    // from_json requires the key.
    JSON log = JSON::array();
    for (const auto& entry : status.log)
        log.push_back(toJSON(entry));
    out["log"] = std::move(log);
    putIfPresent(out, "result", status.result);
    putIfPresent(out, "error", status.error);
    out["cancelRequested"] = status.cancelRequested;
    putIfPresent(out, "workerPid", status.workerPid);
    putIfPresent(out, "workerStartTime", status.workerStartTime);
    out["createdAt"] = status.createdAt;
    putIfPresent(out, "startedAt", status.startedAt);
    out["updatedAt"] = status.updatedAt;
    putIfPresent(out, "finishedAt", status.finishedAt);
    return out;
}

void from_json(const JSONReader& reader, JobProgress& out) {
    out.completed = reader.get<std::int64_t>("completed");
    out.total = reader.getOptional<std::int64_t>("total");
    out.message = reader.get<std::string>("message");
}

void from_json(const JSONReader& reader, JobLogEntry& out) {
    out.timestamp = reader.get<std::string>("timestamp");
    const auto level = reader.required("level");
    const auto parsed = jobLogLevelFromRaw(level.string());
    // fail is called on the reader of the "level" value, and it has to throw, since parsed is
    // dereferenced right after.
    if (!parsed)
        level.fail("unknown log level");
    out.level = *parsed;
    out.message = reader.get<std::string>("message");
}

// argumentsJSON stays unparsed text here, so a spec with malformed arguments still loads;
// JobRunner::runDetached parses it and fails the job with its own message.
void from_json(const JSONReader& reader, JobSpec& out) {
    out.id = reader.get<std::string>("id");
    out.tool = reader.get<std::string>("tool");
    out.argumentsJSON = reader.get<std::string>("argumentsJSON");
    out.createdAt = reader.get<std::string>("createdAt");
}

void from_json(const JSONReader& reader, JobStatus& out) {
    out.id = reader.get<std::string>("id");
    out.tool = reader.get<std::string>("tool");
    const auto state = reader.required("state");
    const auto parsed = jobStateFromRaw(state.string());
    if (!parsed)
        state.fail("unknown job state");
    out.state = *parsed;
    out.stage = reader.getOptional<std::string>("stage");
    out.progress = reader.getOptional<JobProgress>("progress");
    // One undecodable entry rejects the whole status, which JobStore::readStatus then treats like
    // a missing file.
    out.log = reader.get<std::vector<JobLogEntry>>("log");
    out.result = reader.getOptional<std::string>("result");
    out.error = reader.getOptional<std::string>("error");
    out.cancelRequested = reader.get<bool>("cancelRequested");
    out.workerPid = reader.getOptional<std::int32_t>("workerPid");
    // Read independently of workerPid: a record with a pid but no start time is valid, and
    // JobStore then judges the worker by its pid alone.
    out.workerStartTime = reader.getOptional<std::int64_t>("workerStartTime");
    out.createdAt = reader.get<std::string>("createdAt");
    out.startedAt = reader.getOptional<std::string>("startedAt");
    out.updatedAt = reader.get<std::string>("updatedAt");
    out.finishedAt = reader.getOptional<std::string>("finishedAt");
}

}  // namespace vantrel::mcp
