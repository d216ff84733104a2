// Core/Build/ToolPaths.hpp
//
// Where the build services find their tools. Xcode's tools are started through the launcher at
// $VANTREL_XCRUN, "/usr/bin/xcrun" by default; git directly from $VANTREL_GIT when set, otherwise
// through that launcher when it is executable, otherwise as "/usr/bin/git". Read on every call.
//
// Thread-safety: free functions reading the environment.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vantrel::tools {

std::string xcrunPath();

struct Invocation {
    std::string executable;
    std::vector<std::string> leadingArguments;  // "git" when started through the launcher
};
Invocation gitInvocation();

// True when `path` names a regular file this process may execute.
bool isExecutableFile(const std::filesystem::path& path);

}  // namespace vantrel::tools
