/*
 * Answers three kinds of tool call about background jobs from the records in a JobStore: one job
 * in full, a list of jobs in brief, and a request to cancel. Each tool pairs a descriptor, which
 * publishes its name and argument schema, with a run that checks the given JSON against the same
 * argument list, so the two stay in step. A run turns the JobStatus values it gets into JSON
 * through one of two encoders and wraps the printed text in a ToolOutcome. Apart from the argument
 * lists, which are built once, nothing is kept here between calls.
 */
#include "Server/Tools/JobTools.hpp"

#include "Server/ToolSupport/ToolArguments.hpp"

namespace vantrel::mcp {

namespace {

// Built on the first call and kept for the life of the process, so the returned reference stays
// valid. An edit to an argument here changes the published schema and the parsing together.
const ArgumentList& jobStatusArguments() {
    static const ArgumentList list{
        ToolArgument::string("jobId",
                             "Job id returned by an async tool (e.g. vantrel_build_and_ship). Required.")
            .required(),
    };
    return list;
}

const ArgumentList& listJobsArguments() {
    static const ArgumentList list{ToolArgument::integer("limit", "Max jobs to return. Default 25.")};
    return list;
}

// The one list of the three marked refusingUndeclared; its tool is also the one of the three that
// changes a stored job.
const ArgumentList& cancelJobArguments() {
    static const ArgumentList list =
        ArgumentList{ToolArgument::string("jobId", "Job id to cancel. Required.").required()}
            .refusingUndeclared();
    return list;
}

}  // namespace

// The full view, used for the status answer and for the answer to a cancellation. The keys up to
// cancelRequested are written whatever the job's state; the later ones depend on what the job has
// recorded so far, so a reader must expect them to be missing.
JSON encodeStatus(const JobStatus& status) {
    JSON out = JSON::object();
    out["jobId"] = status.id;
    out["tool"] = status.tool;
    out["state"] = std::string(rawValue(status.state));
    out["createdAt"] = status.createdAt;
    out["updatedAt"] = status.updatedAt;
    out["cancelRequested"] = status.cancelRequested;
    putIfPresent(out, "stage", status.stage);
    // Within progress, total is optional too: a job that has done 3 steps of an unknown number
    // gives completed 3 and its message, without a total.
    if (status.progress) {
        JSON progress =
            JSON{{"completed", status.progress->completed}, {"message", status.progress->message}};
        putIfPresent(progress, "total", status.progress->total);
        out["progress"] = std::move(progress);
    }
    // An empty log is left out rather than sent as an empty array. Entries keep the order in which
    // the status holds them.
    if (!status.log.empty()) {
        JSON log = JSON::array();
        for (const auto& entry : status.log) {
            log.push_back(JSON{{"ts", entry.timestamp},
                               {"level", std::string(rawValue(entry.level))},
                               {"msg", entry.message}});
        }
        out["log"] = std::move(log);
    }
    putIfPresent(out, "result", status.result);
    putIfPresent(out, "error", status.error);
    putIfPresent(out, "workerPid", status.workerPid);
    putIfPresent(out, "startedAt", status.startedAt);
    putIfPresent(out, "finishedAt", status.finishedAt);
    return out;
}

// The short view leaves out log, result and error, and reduces progress to its message. A failed
// job shows here by its state alone; its error text needs the full view.
JSON encodeStatusBrief(const JobStatus& status) {
    JSON out = JSON::object();
    out["jobId"] = status.id;
    out["tool"] = status.tool;
    out["state"] = std::string(rawValue(status.state));
    out["createdAt"] = status.createdAt;
    out["updatedAt"] = status.updatedAt;
    putIfPresent(out, "stage", status.stage);
    if (status.progress)
        out["progressMessage"] = status.progress->message;
    // The full view writes this flag as true or false, while here a missing key stands for false.
    if (status.cancelRequested)
        out["cancelRequested"] = true;
    return out;
}

ToolDescriptor JobStatusTool::descriptor() {
    return ToolDescriptor{"vantrel_job_status",
                          "Poll the status of an async-job tool call (today:\n"
                          "vantrel_build_and_ship). Returns the current state\n"
                          "(queued, running, succeeded, failed, cancelled),\n"
                          "the live progress message + stage, the last ~50\n"
                          "log entries, and (when terminal) the full result\n"
                          "payload or error text. Idempotent and cheap — call\n"
                          "every 20-60s while the job is running.\n"
                          "\n"
                          "State transitions:\n"
                          "  · queued → running → succeeded | failed\n"
                          "  · queued | running → cancelled  (if cancel\n"
                          "    request observed by the worker)",
                          JSONValue(jobStatusArguments().schema())};
}

ToolOutcome JobStatusTool::run(const JSONValue& given, const JobStore& store) {
    const ToolArguments arguments(jobStatusArguments(), given);
    const std::string jobID = requireString(arguments, "jobId");
    const auto status = store.loadStatus(jobID);
    if (!status) {
        return ToolOutcome::error("No job with id '" + argumentExcerpt(jobID) +
                                  "' on disk. Use vantrel_list_jobs to see recent ids.");
    }
    return ToolOutcome::success(prettyJSON(encodeStatus(*status)));
}

ToolDescriptor ListJobsTool::descriptor() {
    return ToolDescriptor{"vantrel_list_jobs",
                          "List recent async jobs on disk, newest first.\n"
                          "Useful for \"where did I leave off?\" — works even\n"
                          "in a fresh chat session after the original one\n"
                          "that started the job has been closed. Returns\n"
                          "a compact view (id, tool, state, last stage)\n"
                          "without log tail / result text; call\n"
                          "vantrel_job_status for the full record.",
                          JSONValue(listJobsArguments().schema())};
}

ToolOutcome ListJobsTool::run(const JSONValue& given, const JobStore& store) {
    const ToolArguments arguments(listJobsArguments(), given);
    const std::int64_t limit = optionalInt(arguments, "limit").value_or(25);
    const auto statuses = store.list(limit);
    // With no jobs the answer is still a success: an empty jobs array, without the count key that
    // the other branch adds.
    if (statuses.empty())
        return ToolOutcome::success(prettyJSON(JSON{{"jobs", JSON::array()}}));
    JSON jobs = JSON::array();
    for (const auto& status : statuses)
        jobs.push_back(encodeStatusBrief(status));
    // The count is read from statuses, because jobs has already been moved from when the second
    // pair is built.
    return ToolOutcome::success(prettyJSON(JSON{{"jobs", std::move(jobs)}, {"count", statuses.size()}}));
}

ToolDescriptor CancelJobTool::descriptor() {
    return ToolDescriptor{"vantrel_cancel_job",
                          "Request cancellation of a queued or running job.\n"
                          "Flips a flag in the job's status file; the worker\n"
                          "checks the flag between phases and transitions to\n"
                          "state=cancelled when it sees the request. Phases\n"
                          "that are already in flight (e.g. an active altool\n"
                          "upload) keep running until they complete or fail\n"
                          "— there's no force-kill. Use the workerPid from\n"
                          "vantrel_job_status if you need to escalate\n"
                          "manually.\n"
                          "\n"
                          "Idempotent. Terminal jobs (succeeded / failed /\n"
                          "already cancelled) are no-ops.",
                          JSONValue(cancelJobArguments().schema())};
}

ToolOutcome CancelJobTool::run(const JSONValue& given, JobStore store) {
    const ToolArguments arguments(cancelJobArguments(), given);
    const std::string jobID = requireString(arguments, "jobId");
    // Checked ahead of the try block, so an unknown id gets its own message rather than the
    // general one below.
    if (!store.loadStatus(jobID))
        return ToolOutcome::error("No job with id '" + argumentExcerpt(jobID) + "' on disk.");
    // A success means that the request was recorded, not that the job has stopped, so the returned
    // state may still be running. The job can change between the check above and this call; an
    // exception from requestCancel becomes an error outcome with its text.
    try {
        return ToolOutcome::success(prettyJSON(encodeStatus(store.requestCancel(jobID))));
    } catch (const std::exception& error) {
        return ToolOutcome::error(std::string("Could not request cancel: ") + error.what());
    }
}

}  // namespace vantrel::mcp
