// Server/Tools/BumpXcodeVersionTool.hpp
//
// "vantrel_bump_xcode_version": sets the marketing version and/or raises the build number of an app's
// local Xcode project with XcodeVersionBumper (agvtool through the configured xcrun in the project's
// folder, the project file when agvtool is not set up), finding the project through the app's saved
// Build & Ship configuration, and reports both values before and after as xcodebuild's build
// settings show them ("-workspace" for a workspace). The settings are read from every line xcodebuild
// prints, so a long report cannot push them out of view. Every tool output line goes to the server log
// as "[agvtool] <line>". No undo: a failed later step leaves the earlier ones applied.
//
// Errors: ToolError::badArgument with the texts the user reads (the version tool's failures in its
// own words); the runner's ProcessLaunchError when xcrun cannot be started (it names the path and the
// reason); App Store Connect errors of resolving the app unchanged.
#pragma once

#include "Core/Build/MCPBuildConfigStore.hpp"
#include "Core/Client/ASCClientProtocol.hpp"
#include "Core/Foundation/ProcessRunner.hpp"
#include "Server/Foundation/JSONValue.hpp"
#include "Server/ToolContract/Tool.hpp"

namespace vantrel::mcp {

class BumpXcodeVersionTool {
public:
    static ToolDescriptor descriptor();
    static ToolOutcome run(const ASCClientProtocol& client, const JSONValue& arguments,
                           const MCPBuildConfigStore& store = MCPBuildConfigStore(),
                           const ProcessRunner& runner = defaultProcessRunner());
};

}  // namespace vantrel::mcp
