// Server/Tools/BuildAndDistributeDirectTool.hpp
//
// "vantrel_build_and_distribute_direct": builds the desktop application for distribution outside the
// App Store by running the project's own scripts with /bin/bash — scripts/release.sh (archive, disk
// image, signing, notarisation, update signature; it writes dist/release-manifest.json) and, when a
// feed entry is wanted, scripts/append-appcast.sh — and reports the manifest. It needs no App Store
// Connect client and runs within the call.
//
// The project is the one named by VANTREL_PROJECT_ROOT; "project_root" may only name that same folder
// (compared by real path), so a caller cannot have the server run scripts from anywhere else.
// "version", "release_notes_path" and "download_url" that begin with "-" or hold control characters
// are refused before anything runs, as they reach the scripts as arguments. The scripts get PATH with
// the usual tool folders in front of the server's own entries, never an empty entry (which would
// mean the working folder).
//
// Errors: ToolError::badArgument with the texts the user reads (a failed script: its name, exit
// status and the tails of both streams); the runner's ProcessLaunchError; JSONDecodeError for a
// manifest that is not JSON. Nothing is rolled back.
#pragma once

#include <string>

#include "Core/Foundation/ProcessRunner.hpp"
#include "Server/Foundation/JSONValue.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

class BuildAndDistributeDirectTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const JSONValue& arguments, const ProcessRunner& runner = defaultProcessRunner());

    // The last `lines` pieces of the text split at line feeds (empty ones kept), or the text itself.
    static std::string tail(const std::string& text, std::size_t lines);
    // The scripts' PATH for the server's own one.
    static std::string scriptPath(const std::string& serverPath);
};

}  // namespace vantrel::mcp
