// Server/Registry/ToolCatalogue.hpp
//
// The catalogue of the server's tools: the one ordered list of their entries, in the order
// "tools/list" announces them, and the job kinds of the tools that run as background jobs. A tool is
// listed and callable once its entry is here; the entry point gives the job kinds to the job worker.
#pragma once

#include <vector>

#include "Server/Jobs/JobRunner.hpp"
#include "Server/Registry/ToolRegistry.hpp"

namespace vantrel::mcp {

std::vector<ToolEntry> builtTools();

// One per tool that launches background jobs.
std::vector<JobKind> builtJobKinds();

}  // namespace vantrel::mcp
