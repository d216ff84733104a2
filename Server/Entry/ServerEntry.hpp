// Server/Entry/ServerEntry.hpp
//
// The program's two modes, chosen once from the whole argument list: worker mode when an argument is
// exactly "--run-job" and another follows it (the job id is the one after the first such argument),
// server mode otherwise. All other arguments are ignored; the exit status is always 0. A worker first
// removes the staged key folders that killed workers left behind.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vantrel::mcp {

// The job id of worker mode, or absent for server mode.
std::optional<std::string> workerJobID(const std::vector<std::string>& arguments);

// Runs the mode the arguments select; returns the exit status (0).
int runEntry(const std::vector<std::string>& arguments);

}  // namespace vantrel::mcp
