// Server/Jobs/JobRunner.hpp
//
// The detached worker's run of one job (the program started with "--run-job" and an id). It marks the
// job running, reads its spec and arguments, builds the App Store Connect client, runs the job kind
// named by the spec's tool with a progress emitter, and records the outcome in the status file. It
// never throws: every failure ends as a state and a text in the status file, or, when not even the
// status file can be updated, as a line on standard error (the worker log).
//
// A job kind signals a stop on request by throwing JobCancelledError. The environment's stop token
// (set by a signal to the worker) is handed to the kind; a run that fails or throws once it is set is
// recorded cancelled.
//
// Thread-safety: runs on the worker's main thread.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "Server/Credentials/ClientMaker.hpp"
#include "Server/Foundation/JSONValue.hpp"
#include "Server/Jobs/JobStore.hpp"
#include "Server/Jobs/ProgressEmitter.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

// Thrown by a job pipeline that saw the cancel flag at a stage boundary.
class JobCancelledError : public std::exception {
public:
    const char* what() const noexcept override { return "Job cancelled."; }
};

struct JobKind {
    std::string tool;  // the spec's tool name this kind runs
    std::function<ToolOutcome(const std::shared_ptr<ASCClient>& client, const JSONValue& arguments,
                              ProgressEmitter& progress, JobStore& store, const std::string& jobID,
                              std::stop_token stop)>
        run;
};

class JobRunner {
public:
    struct Environment {
        JobStore store;
        ClientMaker makeClient;
        std::vector<JobKind> kinds;
        std::stop_token stop;  // requested when the worker is told to end
    };
    // The default store and the process's credentials, running the given kinds.
    static Environment defaultEnvironment(std::vector<JobKind> kinds);

    static void runDetached(const std::string& jobID, Environment environment);
};

}  // namespace vantrel::mcp
