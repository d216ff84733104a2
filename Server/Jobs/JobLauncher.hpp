// Server/Jobs/JobLauncher.hpp
//
// How a tool starts a background job: a fresh job id, the call's arguments as compact JSON, and a
// detached worker process. The worker is this same program run with "--run-job" and the id, started
// through Core's detached launcher so that it outlives the server: its own session, hang-up ignored,
// standard input and output on /dev/null, standard error appended to the job's worker log.
// A worker that cannot be started is reported to the launcher as an error, never left "queued" in
// silence.
//
// Thread-safety: free functions; spawnDetachedWorker may be called from any thread.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "Server/Foundation/JSONValue.hpp"
#include "Server/Jobs/JobStore.hpp"

namespace vantrel::mcp {

class WorkerStartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// 12 characters, each uniformly one of a-z0-9, from the secure random source.
std::string shortJobID();

// Compact JSON text of the value; throws JSONEncodeError.
std::string jsonEncode(const JSONValue& value);

// The running program, from /proc/self/exe.
std::filesystem::path currentExecutablePath();

// Starts `executable` "--run-job" jobID detached, its standard error appended to the job's worker log
// in `store` (created 0600). Returns once the worker process exists and has started the program;
// throws WorkerStartError when it cannot be started (bad id, missing program, no log file).
void spawnDetachedWorker(const std::string& jobID, const JobStore& store = JobStore::defaultStore(),
                         const std::filesystem::path& executable = currentExecutablePath());

}  // namespace vantrel::mcp
