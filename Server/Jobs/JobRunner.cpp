/*
 * Runs one job inside the worker process, from marking it running to recording how it ended. The
 * pid and start time go into the status file first, so that readers can notice a dead worker from
 * then on; spec, arguments and client follow, and a failure in one of them ends the job as failed.
 * The matching kind then runs, and its outcome or exception is sorted into succeeded, failed or
 * cancelled. Changes go through JobStore::update, which also stamps updatedAt and finishedAt, so
 * no step here sets those.
 */
#include "Server/Jobs/JobRunner.hpp"

#include <unistd.h>

#include <optional>

#include "Server/Credentials/CredentialsResolver.hpp"
#include "Server/Foundation/ServerLog.hpp"

namespace vantrel::mcp {

namespace {

std::string errorText(const std::exception& error) {
    return error.what();
}

}  // namespace

// The empty stop token can never report a stop, so a caller that wants signals to end the job must
// assign its own token to the result.
JobRunner::Environment JobRunner::defaultEnvironment(std::vector<JobKind> kinds) {
    return Environment{
        JobStore::defaultStore(), [] { return CredentialsResolver().makeClient(); }, std::move(kinds), {}};
}

// environment is taken by value and store refers into it, so the store lives until the run
// returns, as do the lambdas and the emitter that use it.
void JobRunner::runDetached(const std::string& jobID, Environment environment) {
    JobStore& store = environment.store;
    const auto pid = static_cast<std::int32_t>(::getpid());
    // Taken from the same process table that JobStore::workerIsGone consults, so the two start
    // times are comparable.
    const auto startTime = store.processes().startTime(pid);
    log("worker started for job=" + jobID + ", pid=" + std::to_string(pid));

    try {
        store.update(jobID, [&](JobStatus& status) {
            status.state = JobState::running;
            status.workerPid = pid;
            status.workerStartTime = startTime;
            status.startedAt = store.now();
            status.log.push_back(
                {store.now(), JobLogEntry::Level::info, "Worker started (pid " + std::to_string(pid) + ")."});
        });
    } catch (const std::exception& error) {
        // Without an updatable status there is nowhere to record a result, so the job is not run
        // at all.
        log("job=" + jobID + " has no status on disk: " + errorText(error) + ". Exiting.");
        return;
    }

    // For failures before the kind runs. Errors of the update itself are swallowed, because there
    // is no other place to report them and nothing may escape runDetached.
    const auto fail = [&](const std::string& text) {
        try {
            store.update(jobID, [&](JobStatus& status) {
                status.state = JobState::failed;
                status.error = text;
            });
        } catch (const std::exception&) {
        }
    };

    JobSpec spec;
    try {
        spec = store.loadSpec(jobID);
    } catch (const std::exception& error) {
        fail("Could not read job spec: " + errorText(error));
        return;
    }
    JSONValue arguments;
    try {
        arguments = JSONValue::parse(spec.argumentsJSON);
    } catch (const std::exception& error) {
        fail("Job spec has invalid arguments JSON: " + errorText(error));
        return;
    }
    std::shared_ptr<ASCClient> client;
    try {
        client = environment.makeClient().client;
    } catch (const std::exception& error) {
        fail("Could not create ASC client: " + errorText(error));
        return;
    }
    ProgressEmitter progress(store, jobID);

    // Like fail, but for any change: an update that throws is dropped, so the run still goes on to
    // its log line and returns normally.
    const auto record = [&](const std::function<void(JobStatus&)>& change) {
        try {
            store.update(jobID, change);
        } catch (const std::exception&) {
        }
    };
    // An error outcome is a failure the tool reported by returning; exceptions are handled further
    // down. The stage is cleared in both cases because a finished job is in no stage.
    const auto recordOutcome = [&](const ToolOutcome& outcome) {
        if (!outcome.isError()) {
            record([&](JobStatus& status) {
                status.state = JobState::succeeded;
                status.stage.reset();
                status.result = outcome.text;
                status.log.push_back({store.now(), JobLogEntry::Level::info, "Job completed successfully."});
            });
            log("job=" + jobID + " succeeded");
        } else {
            record([&](JobStatus& status) {
                status.state = JobState::failed;
                status.stage.reset();
                status.error = outcome.text;
                status.log.push_back(
                    {store.now(), JobLogEntry::Level::error, "Tool reported failure: " + outcome.text});
            });
            log("job=" + jobID + " failed with tool error: " + outcome.text);
        }
    };

    // The loop does not stop at a match, so if two kinds name the same tool the last one is used.
    // The pointer refers into environment.kinds, which must not change during the run.
    const JobKind* kind = nullptr;
    for (const auto& candidate : environment.kinds) {
        if (candidate.tool == spec.tool)
            kind = &candidate;
    }
    if (kind == nullptr) {
        recordOutcome(ToolOutcome::error("JobRunner has no async dispatch for tool '" + spec.tool +
                                         "'. Add a case to JobRunner.runDetached."));
        return;
    }
    const auto recordCancelled = [&](const std::string& line) {
        record([&](JobStatus& status) {
            status.state = JobState::cancelled;
            status.stage.reset();
            status.error = "Job cancelled.";
            status.log.push_back({store.now(), JobLogEntry::Level::info, line});
        });
    };
    // After the try exactly one of outcome and failure is set, which the checks below rely on.
    std::optional<ToolOutcome> outcome;
    std::exception_ptr failure;
    try {
        outcome = kind->run(client, arguments, progress, store, jobID, environment.stop);
    } catch (...) {
        failure = std::current_exception();
    }
    // failure is tested first because outcome is empty when the kind threw. A kind that succeeds
    // despite a stop request falls through and is recorded as succeeded, so finished work keeps
    // its result.
    if (environment.stop.stop_requested() && (failure || outcome->isError())) {
        recordCancelled("Worker stopped by a signal and exited.");
        log("job=" + jobID + " stopped by a signal");
        return;
    }
    if (!failure) {
        recordOutcome(*outcome);
        return;
    }
    // Rethrown to sort it by type. JobCancelledError derives from std::exception and must be
    // caught first, or a requested cancel would be recorded as a failure.
    try {
        std::rethrow_exception(failure);
    } catch (const JobCancelledError&) {
        recordCancelled("Worker observed cancel request and exited.");
        log("job=" + jobID + " cancelled");
    } catch (const std::exception& error) {
        const std::string text = errorText(error);
        record([&](JobStatus& status) {
            status.state = JobState::failed;
            status.stage.reset();
            status.error = text;
            status.log.push_back({store.now(), JobLogEntry::Level::error, "Worker threw: " + text});
        });
        log("job=" + jobID + " failed: " + text);
    } catch (...) {
        // Catches thrown values that are not std::exception and so carry no text; without it they
        // would leave runDetached.
        record([&](JobStatus& status) {
            status.state = JobState::failed;
            status.stage.reset();
            status.error = "unknown failure";
        });
        log("job=" + jobID + " failed: unknown failure");
    }
}

}  // namespace vantrel::mcp
