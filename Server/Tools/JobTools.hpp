// Server/Tools/JobTools.hpp
//
// The three tools over background jobs: one job's full status, the newest jobs in brief, and a
// cancellation request. They work on the job files of the default store alone and need no App Store
// Connect client. Ids that are not in the generated form name no job.
#pragma once

#include "Server/Foundation/JSONValue.hpp"
#include "Server/Jobs/JobRecords.hpp"
#include "Server/Jobs/JobStore.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

JSON encodeStatus(const JobStatus& status);
JSON encodeStatusBrief(const JobStatus& status);

class JobStatusTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const JSONValue& arguments, const JobStore& store = JobStore::defaultStore());
};

class ListJobsTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const JSONValue& arguments, const JobStore& store = JobStore::defaultStore());
};

class CancelJobTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const JSONValue& arguments, JobStore store = JobStore::defaultStore());
};

}  // namespace vantrel::mcp
